// What runs while the library loads, what LibExit releases, and the unload.
#pragma once

#include <functional>

namespace host {

// Module start-ups in their order, then the library's start-up routine. A failure releases
// what was created and is kept: every entry then raises it (requireLoaded). Rethrows it.
void libraryLoad();
// The same with another start-up routine in place of libraryStartup (tests of failed starts).
void libraryLoad(const std::function<void()>& startup);
// The library's start-up routine: component pack start-up, the library-wide instances, the
// default short-date format.
void libraryStartup();
// LibExit: frees the library-wide instances in their order, then ends the component pack.
void releaseLibrary();
// At unload: releases what LibExit did not (reporting the missing LibExit), then the modules'
// clean-ups in reverse order.
void libraryUnload();

// Throws a clear error when the library's start-up failed, it is not loaded or already
// released.
void requireLoaded();

}  // namespace host
