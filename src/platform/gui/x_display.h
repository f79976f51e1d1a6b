// Whether the X server that DISPLAY names can be reached, asked before Qt
// is, since Qt's X platform ends the program when it cannot open it.
#pragma once

namespace nura {

// True when a connection to the X display of DISPLAY opens.
bool XDisplayOpens();

}  // namespace nura
