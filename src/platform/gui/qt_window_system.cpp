/*
 * Implements the window-system interface with Qt: clipboard text converted between Shift-JIS and
 * Qt strings, the primary screen's size, palette colours packed as BGR, font families, event-loop
 * pumping and socket-readiness watches. InstallQtWindowSystem registers a function-local static
 * instance, so it lasts until the program ends.
 */
#include "platform/gui/qt_window_system.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/gui/font_families.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "platform/window_system.h"

namespace nura {
namespace {

// Red goes in the low byte, green next, blue above: rgb(0x12, 0x34, 0x56) becomes 0x563412.
uint32_t ToBgr(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
         static_cast<uint32_t>(colour.blue()) << 16;
}

class TQtSocketWatch : public TSocketWatch {
 public:
  // The notifier has no parent and is released by the destructor's deleteLater; as the
  // connection's context, it takes the callback with it when deleted.
  TQtSocketWatch(int fd, std::function<void()> ready) : notifier_(new QSocketNotifier(fd, QSocketNotifier::Read)) {
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, std::move(ready));
  }
  ~TQtSocketWatch() override {
    notifier_->setEnabled(false);
    notifier_->deleteLater();  // its signal may be the one being handled
  }
  void SetEnabled(bool enabled) override { notifier_->setEnabled(enabled); }

 private:
  QSocketNotifier* notifier_;
};

class TQtWindowSystem : public TWindowSystem {
 public:
  std::string ClipboardText() override { return QStringToSjis(QGuiApplication::clipboard()->text()); }
  void SetClipboardText(const std::string& sjis) override {
    QGuiApplication::clipboard()->setText(SjisToQString(sjis));
  }
  ScreenSize PrimaryScreenSize() override {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QSize size = screen->size();
      if (size.width() > 0 && size.height() > 0) return {size.width(), size.height()};
    }
    // Used when there is no primary screen or the screen reports an empty size.
    return {1024, 768};
  }
  uint32_t SystemColour(int index) override {
    const QPalette palette = QGuiApplication::palette();
    // Only indexes 1 to 4 and 13 map to palette roles, with 2 and 13 both giving the active
    // highlight; any other index gives 0, black.
    switch (index) {
      case 1: return ToBgr(palette.color(QPalette::Active, QPalette::Dark));
      case 2: return ToBgr(palette.color(QPalette::Active, QPalette::Highlight));
      case 3: return ToBgr(palette.color(QPalette::Inactive, QPalette::Mid));
      case 4: return ToBgr(palette.color(QPalette::Active, QPalette::Window));
      case 13: return ToBgr(palette.color(QPalette::Active, QPalette::Highlight));
      default: return 0;
    }
  }
  std::vector<std::string> InstalledFontFamilies() override {
    std::vector<std::string> names;
    for (const QString& name : FontFamilies()) names.push_back(QStringToSjis(name));
    return names;
  }
  void ProcessEvents() override { QCoreApplication::processEvents(); }
  bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs) override {
    // Returns at once when `done` already holds; otherwise it checks `done` every 10 ms inside a
    // local event loop until it holds or `timeoutMs` has passed. A last check after the loop
    // catches a condition met after the final tick.
    if (done()) return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer step;
    step.setInterval(10);
    bool result = false;
    QObject::connect(&step, &QTimer::timeout, &loop, [&] {
      if (done()) {
        result = true;
        loop.quit();
      } else if (clock.elapsed() >= timeoutMs) {
        loop.quit();
      }
    });
    step.start();
    loop.exec();
    return result || done();
  }
  void QuitEventLoop() override { QCoreApplication::exit(0); }
  std::unique_ptr<TSocketWatch> WatchSocket(int fd, std::function<void()> ready) override {
    return std::make_unique<TQtSocketWatch>(fd, std::move(ready));
  }
};

}  // namespace

void InstallQtWindowSystem() {
  static TQtWindowSystem system;
  InstallWindowSystem(&system);
}

}  // namespace nura
