// Baseline of the load benchmark: a shared library with nothing to start.
