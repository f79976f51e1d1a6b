#include "platform/widgets/widget_placement.h"

#include <QApplication>
#include <QMargins>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <functional>

#include "platform/gui/window_manager.h"

namespace nura {

namespace {

// How long a new window may wait for its frame.
constexpr int kFrameWaitMs = 2000;

// How long a window manager may take to answer a change of state.
constexpr int kStateWaitMs = 1000;
// How long a frame keeps still before it counts as placed.
constexpr int kSettleMs = 50;

TWindowRect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Lets the window system's events in (not the user's) until `done` holds
// or `ms` milliseconds have passed.
void AwaitWindowSystem(int ms, const std::function<bool()>& done) {
  const QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(2);
  }
}

}  // namespace

TWindowPlacement PlacementOf(const QWidget& window) {
  TWindowPlacement placement;
  placement.name = window.objectName().toStdString();
  const Qt::WindowStates states = window.windowState();
  placement.state = states & Qt::WindowMinimized ? 1 : states & Qt::WindowMaximized ? 2 : 0;
  placement.current = RectOf(window.geometry());
  const QRect normal = window.normalGeometry();
  placement.normal = normal.isEmpty() ? placement.current : RectOf(normal);
  return placement;
}

void PlaceWindow(QWidget& window, const TWindowRect& rect, std::optional<int> state) {
  window.setGeometry(rect.left, rect.top, rect.width, rect.height);
  if (!state) return;
  Qt::WindowStates states = window.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (*state == 1) states |= Qt::WindowMinimized;
  if (*state == 2) states |= Qt::WindowMaximized;
  window.setWindowState(states);
}

void AwaitWindowFrame(QWidget& window) {
  if (!window.isWindow() || !window.isVisible() || (window.windowFlags() & Qt::FramelessWindowHint)) return;
  if (window.frameGeometry() != window.geometry() || !WindowManagerRuns()) return;
  AwaitWindowSystem(kFrameWaitMs, [&] { return window.frameGeometry() != window.geometry(); });
}

// The frame's extents come in a message of their own after the new
// geometry: the wait goes on until the frame has kept its place and size
// for a moment.
void AwaitGeometryChange(QWidget& window, const QRect& before) {
  if (!window.isWindow() || !window.isVisible()) return;
  const QDeadlineTimer deadline(kStateWaitMs);
  AwaitWindowSystem(kStateWaitMs, [&] { return window.geometry() != before; });
  QRect frame = window.frameGeometry();
  QDeadlineTimer quiet(kSettleMs);
  AwaitWindowSystem(static_cast<int>(deadline.remainingTime()), [&] {
    if (window.frameGeometry() != frame) {
      frame = window.frameGeometry();
      quiet.setRemainingTime(kSettleMs);
    }
    return quiet.hasExpired();
  });
}

namespace {

bool Framed(const QWidget& window) { return window.frameGeometry() != window.geometry(); }

QMargins MarginsOf(const QWidget& window) {
  const QRect frame = window.frameGeometry(), inside = window.geometry();
  return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                  frame.bottom() - inside.bottom());
}

}  // namespace

QMargins ExpectedFrameMargins(const QWidget& window) {
  if (Framed(window)) return MarginsOf(window);
  if ((window.windowFlags() & Qt::FramelessWindowHint) || !WindowManagerRuns()) return {};
  const auto framedLikeIt = [&](const QWidget* other) {
    return other != &window && other->isVisible() && !(other->windowFlags() & Qt::FramelessWindowHint) &&
           !(other->windowState() & Qt::WindowFullScreen);
  };
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (const QWidget* other : windows) {
    if (framedLikeIt(other) && Framed(*other)) return MarginsOf(*other);
  }
  // A window shown a moment ago (the main window as a script starts) is
  // about to get its frame.
  for (QWidget* other : windows) {
    if (!framedLikeIt(other)) continue;
    AwaitWindowFrame(*other);
    if (Framed(*other)) return MarginsOf(*other);
  }
  return {};
}

void MoveFrameTo(QWidget& window, const QPoint& frame) {
  const QMargins margins = ExpectedFrameMargins(window);
  window.move(Framed(window) ? frame : frame + QPoint(margins.left(), margins.top()));
}

void TakeFocusWithoutWindowManager(QWidget& window) {
  if (window.isVisible() && QGuiApplication::platformName() == QLatin1String("xcb") && !WindowManagerRuns())
    window.activateWindow();
}

Qt::WindowFlags BorderStyleFlags(int style) {
  switch (style) {
    case 0: return Qt::Window | Qt::FramelessWindowHint;
    case 3: return Qt::Dialog;
    case 4:
    case 5: return Qt::Tool;
    default: return Qt::Window;
  }
}

void ChangeWindowFlags(QWidget& window, Qt::WindowFlags flags) {
  QWindow* native = window.windowHandle();
  if (!window.isWindow() || !native || !window.testAttribute(Qt::WA_WState_Created)) {
    window.setWindowFlags(flags);
    return;
  }
  // The flags as Qt completes them for a window (title bar and buttons).
  QWidget probe;
  probe.setWindowFlags(flags);
  flags = probe.windowFlags();
  if (window.windowFlags() == flags) return;
  window.overrideWindowFlags(flags);
  native->setFlags(flags);
}

}  // namespace nura
