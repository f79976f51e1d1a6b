#include "platform/widgets/widget_placement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

#include "platform/gui/window_manager.h"

namespace nura {

namespace {

// How long a new window may wait for its frame.
constexpr int kFrameWaitMs = 2000;

TWindowRect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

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
  const QDeadlineTimer deadline(kFrameWaitMs);
  while (window.frameGeometry() == window.geometry() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(2);
  }
}

}  // namespace nura
