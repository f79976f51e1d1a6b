// Where a window stands as the X server has it: its inside on the root
// window, the frame a window manager put around it, and its state.
#pragma once

#include <QMargins>
#include <QRect>
#include <QStringList>
#include <cstdint>

namespace nura::test {

// The window's inside (client area) in root coordinates; empty when the
// server has no such window.
QRect XClientRect(uint64_t window);
// The frame's extents around the inside (_NET_FRAME_EXTENTS), zero where no
// window manager set them.
QMargins XFrameExtents(uint64_t window);
// The frame's outer rectangle: the inside grown by its extents.
QRect XFrameRect(uint64_t window);
// The atoms of _NET_WM_STATE, without the "_NET_WM_STATE_" prefix.
QStringList XWindowStates(uint64_t window);
// The window that WM_TRANSIENT_FOR names; 0 for none.
uint64_t XTransientFor(uint64_t window);
// WM_CLASS as its two strings joined with "/".
QString XWindowClass(uint64_t window);
// Whether an icon of the window (_NET_WM_ICON) has a pixel of `rgb`.
bool XIconHasColour(uint64_t window, uint32_t rgb);
// The window that has the keyboard focus.
uint64_t XFocusWindow();

}  // namespace nura::test
