// What runs while the library loads, what LibExit releases, and the unload.
#pragma once

namespace host {

// Module start-ups in their order, then the library's start-up routine.
void libraryLoad();
// The library's start-up routine: component pack start-up, the library-wide instances, the
// default short-date format.
void libraryStartup();
// LibExit: frees the library-wide instances in their order, then ends the component pack.
void releaseLibrary();
// At unload: releases what LibExit did not (reporting the missing LibExit), then the modules'
// clean-ups in reverse order.
void libraryUnload();

// Throws a clear error when the library is not loaded or already released.
void requireLoaded();

}  // namespace host
