// A widget's placement as the plain values of platform/window_placement.h.
// Kept apart from the rest of the platform layer because it needs Qt
// Widgets, which the engine and the command families do not link.
#pragma once

#include <Qt>
#include <optional>

#include "platform/window_placement.h"

class QMargins;
class QPoint;
class QRect;
class QWidget;

namespace nura {

TWindowPlacement PlacementOf(const QWidget& window);
// Moves and sizes the window; `state` (as in TWindowPlacement), when given,
// replaces its minimised or maximised state.
void PlaceWindow(QWidget& window, const TWindowRect& rect, std::optional<int> state);
// A window just shown under a window manager gets its frame a moment later;
// until then Qt knows no frame and would take the inner area's corner for
// the frame's. Waits (at most 2 s, without user input) until the frame is
// known; returns at once for a child widget, a hidden or frameless window,
// or where no window manager runs.
void AwaitWindowFrame(QWidget& window);
// A window manager answers a request to maximize, restore or fill the
// screen a moment later: waits (at most 1 s, without user input) until the
// window's geometry differs from `before` and its frame has settled.
void AwaitGeometryChange(QWidget& window, const QRect& before);

// The frame a window manager puts around `window`: its own once it has
// one, before that the frame of another framed window of the program
// (dialogs and windows are framed alike), none where no window manager
// runs.
QMargins ExpectedFrameMargins(const QWidget& window);
// Moves `window` so that its frame (as expected before it has one) has
// its top left corner at `frame`. Until Qt knows the frame it takes a
// position for the inside's corner.
void MoveFrameTo(QWidget& window, const QPoint& frame);

// A window just shown takes the keyboard focus where no window manager
// gives it (a bare X server), as it would get it under one.
void TakeFocusWithoutWindowManager(QWidget& window);

// The window flags of a border style: 0 none, 1 single, 2 sizeable,
// 3 dialog, 4 tool window, 5 sizeable tool window (others as 2).
Qt::WindowFlags BorderStyleFlags(int style);
// Gives the window `flags`. A window that has its native window keeps it:
// the flags change in place, so the window stays where it is, as large as
// it is and in its state (maximised), instead of being made anew and shown
// again at a place taken from the old frame.
void ChangeWindowFlags(QWidget& window, Qt::WindowFlags flags);

}  // namespace nura
