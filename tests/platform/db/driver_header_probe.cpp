// Compiled only by the layering test, which expects the include below to fail: the dialect's
// tokenizer is private to the engine.
#include "tokenizer.h"
