// The report engine's print dialog routed through the interaction seam, so that every print
// path of the library can be answered by a scripted double (say, sent to a file) in tests.
#pragma once

namespace host {

// Installs the hook; library start calls it, release takes it out again.
void installPrintDialogHook();
void removePrintDialogHook();

}  // namespace host
