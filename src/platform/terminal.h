// The standard streams as the program finds them: whether standard error
// is a terminal and how wide it is, and the descriptors that were closed.
#pragma once

namespace nura {

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

// The width of the terminal on standard error in columns; 80 when unknown.
int StandardErrorColumns();

// Before anything is opened: a standard descriptor (0, 1 or 2) that the
// program was started without is taken by the null device, opened the
// other way round, so that it still fails as a closed one would and no
// file the program opens later gets its number (a file on descriptor 1
// would receive what is written to standard output).
void TakeClosedStandardDescriptors();

}  // namespace nura
