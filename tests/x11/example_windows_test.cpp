// The window examples of examples/ run as a user runs them, on a real X
// server (xvfb-run): each shows what its comments say, answers the clicks
// and keys it promises, and ends when its window is closed. With
// NURA_SCREENSHOTS set to a folder every window looked at is saved there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "gui/screen_check.h"
#include "platform/gui/desktop_windows.h"

// Xlib after Qt, whose names its macros would spoil.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace nura {
namespace {

const QColor kWhite(255, 255, 255);

// Waits up to `ms` for `done`, letting events run.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(50);
  }
  return true;
}

// Pixels of `area` darker than `limit` in every channel: text drawn in a
// dark colour.
int CountDark(const QImage& image, const QRect& area, int limit = 110) {
  int n = 0;
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() < limit && c.green() < limit && c.blue() < limit) ++n;
    }
  return n;
}

// The bands of adjacent pixel rows of `area` that hold dark pixels: each
// line of dark text is one band.
int DarkRows(const QImage& image, const QRect& area) {
  int bands = 0;
  bool inBand = false;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const bool dark = CountDark(image, QRect(area.left(), y, area.width(), 1)) > 0;
    if (dark && !inBand) ++bands;
    inBand = dark;
  }
  return bands;
}

class ExampleWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb" || !DesktopWindowsReachable()) GTEST_SKIP() << "no X server";
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) program.kill(), program.waitForFinished();
    if (display) XCloseDisplay(display);
  }

  // Runs examples/`script` with `arguments`, as a user would.
  void Start(const QString& script, const QStringList& arguments = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The widgets need no OpenGL, and Mesa's set-up deadlocks in the
    // sanitizers' regexec.
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
    environment.remove("QT_QPA_PLATFORM");
    // What Xlib, D-Bus and Fontconfig keep for the life of a process on a
    // real display is no leak of the program's (as in the test programs).
    const QString suppressions = scratch.filePath("lsan.supp");
    QFile file(suppressions);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("leak:libX11\nleak:libdbus-1\nleak:libfontconfig\n");
    file.close();
    environment.insert("LSAN_OPTIONS", "suppressions=" + suppressions);
    program.setProcessEnvironment(environment);
    program.setProgram(QString::fromUtf8(NURA_BIN_DIR "/nurasera"));
    program.setArguments(QStringList{QString::fromUtf8(NURA_SOURCE_DIR "/examples/") + script} + arguments);
    program.start();
    ASSERT_TRUE(program.waitForStarted());
  }

  // The shown top-level windows titled `title`, the topmost first.
  static std::vector<uint64_t> WindowsTitled(const QString& title) {
    std::vector<uint64_t> found;
    for (const TDesktopWindow& w : DesktopWindows())
      if (QString::fromStdString(w.title) == title) found.push_back(w.id);
    return found;
  }

  // The topmost window titled `title` once at least `count` have that
  // title (a message box takes its program's title); 0 when they did not
  // come within 30 s (the sanitized program starts slowly).
  static uint64_t WaitForWindow(const QString& title, size_t count = 1) {
    std::vector<uint64_t> found;
    WaitUntil([&] { return (found = WindowsTitled(title)).size() >= count; }, 30000);
    return found.size() >= count ? found.front() : 0;
  }

  // Answers `window` with the Enter key.
  void PressEnterIn(uint64_t window) {
    ActivateDesktopWindow(window);
    QTest::qWait(200);
    SendDesktopKeySequence("Return");
    QTest::qWait(300);
  }

  // What the window shows once `done` holds of it (its painting may lag
  // behind on a loaded machine), else after `ms` what it shows then.
  QImage LookUntil(uint64_t window, const char* name, const std::function<bool(const QImage&)>& done,
                   int ms = 15000) {
    QImage image;
    QElapsedTimer clock;
    clock.start();
    do {
      QTest::qWait(200);
      image = QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(QImage::Format_RGB32);
    } while (!done(image) && clock.elapsed() < ms);
    if (const char* folder = std::getenv("NURA_SCREENSHOTS"))
      image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name) + ".png"));
    return image;
  }

  // Starts examples/`script` and looks at its window titled `title` until
  // `shows` holds of it, which it must; gives the window (0 when none came).
  uint64_t StartAndSee(const char* script, const char* title, const char* name,
                       const std::function<bool(const QImage&)>& shows) {
    Start(script);
    const uint64_t window = WaitForWindow(QString::fromUtf8(title));
    if (window) {
      EXPECT_TRUE(shows(LookUntil(window, name, shows))) << name << ": not what the example shows";
    }
    return window;
  }

  // A left click at `at` inside the window, as the user's mouse makes it.
  void Click(uint64_t window, QPoint at) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), at.x(), at.y(), &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    QTest::qWait(300);
  }

  // Asks the window to close, as its title bar's close button does.
  void Close(uint64_t window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
  }

  // The program's exit status once it ended by itself (-1 after 20 s).
  int WaitForExit() {
    if (!WaitUntil([&] { return program.state() == QProcess::NotRunning; }, 20000)) return -1;
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  }

  // Closes the window and expects the program to end well.
  void CloseAndExpectEnd(uint64_t window) {
    Close(window);
    EXPECT_EQ(WaitForExit(), 0) << program.readAllStandardError().toStdString();
  }

  QProcess program;
  QTemporaryDir scratch;
  Display* display = nullptr;
};

TEST_F(ExampleWindows, HelloShowsItsMessagesAndEndsByItself) {
  Start("hello.nrs");
  // Each message (a box over the main window of the same title) is
  // answered with the Enter key; after the last the script's end ends the
  // program, so that `make run` returns.
  const QString title = QString::fromUtf8("ぬらせら");
  const uint64_t first = WaitForWindow(title, 2);
  ASSERT_NE(first, 0u);
  const auto text = [](const QImage& shot) { return CountDark(shot, shot.rect()) > 50; };
  EXPECT_TRUE(text(LookUntil(first, "hello", text))) << "the first message shows no text";
  QElapsedTimer clock;
  clock.start();
  while (program.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
    const std::vector<uint64_t> windows = WindowsTitled(title);
    if (windows.size() >= 2) PressEnterIn(windows.front());
    QTest::qWait(100);
  }
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(ExampleWindows, FormAddsTheEditsNameToTheListAndShowsTheChosenRow) {
  Start("form.nrs");
  const uint64_t window = WaitForWindow(QString::fromUtf8("フォームの見本"));
  ASSERT_NE(window, 0u);
  const QRect list(24, 64, 290, 130), label(20, 215, 400, 25);
  const QImage before =
      LookUntil(window, "form-start", [&](const QImage& shot) { return CountDark(shot, label) > 50; });
  EXPECT_GT(CountDark(before, QRect(22, 22, 110, 18)), 20) << "the edit box holds a name";
  EXPECT_GT(CountDark(before, QRect(202, 20, 70, 20)), 20) << "the button has its caption";
  EXPECT_EQ(CountDark(before, list), 0) << "the list starts empty";
  EXPECT_GT(CountDark(before, label), 50) << "the label tells what to do";

  Click(window, QPoint(230, 28));  // the button
  const QImage added =
      LookUntil(window, "form-added", [&](const QImage& shot) { return DarkRows(shot, list) > 0; });
  EXPECT_EQ(DarkRows(added, list), 1) << "one name in the list";
  EXPECT_NE(added.copy(label), before.copy(label)) << "the label says the name was added";

  Click(window, QPoint(40, 72));  // the list's first row
  const QImage chosen = LookUntil(window, "form-chosen",
                                  [&](const QImage& shot) { return shot.copy(label) != added.copy(label); });
  EXPECT_NE(chosen.copy(label), added.copy(label)) << "the label names the chosen row";
  CloseAndExpectEnd(window);
}

TEST_F(ExampleWindows, MenuBarOpensAndItsItemDrawsAGreeting) {
  Start("menu.nrs");
  const uint64_t window = WaitForWindow(QString::fromUtf8("メニューの見本"));
  ASSERT_NE(window, 0u);
  const auto titles = [](const QImage& shot) {
    return test::InkRuns(shot, QRect(0, 0, 200, 20), shot.pixelColor(190, 10)) > 5;
  };
  const QRect greeting(0, 72, 600, 30);  // the line below the first
  const QImage start = LookUntil(window, "menu-start", [&](const QImage& shot) {
    return titles(shot) && CountDark(shot, QRect(0, 40, 600, 30)) > 50;
  });
  EXPECT_TRUE(titles(start)) << "the menu titles";
  EXPECT_EQ(CountDark(start, greeting), 0);

  // The title "ファイル" opens its menu, whose first item Down and Return
  // choose; keys that come before the menu is open are lost, so a loaded
  // machine may need another try.
  QImage greeted;
  for (int attempt = 0; attempt < 3 && CountDark(greeted, greeting) <= 50; ++attempt) {
    SendDesktopKeySequence("Escape");
    Click(window, QPoint(25, 10));
    QTest::qWait(500);
    SendDesktopKeySequence("Down");
    SendDesktopKeySequence("Return");
    greeted = LookUntil(
        window, "menu-greeted", [&](const QImage& shot) { return CountDark(shot, greeting) > 50; }, 5000);
  }
  EXPECT_GT(CountDark(greeted, greeting), 50) << "the greeting drawn below the first line";
  CloseAndExpectEnd(window);
}

TEST_F(ExampleWindows, GridShowsTheNamesOfTheCsvFile) {
  // The header and the six names (the first, selected, in light text on
  // the selection colour), one line each, and the count below.
  const uint64_t window = StartAndSee("grid.nrs", "名簿の見本", "grid", [](const QImage& shot) {
    return DarkRows(shot, QRect(12, 12, 80, 200)) >= 6 && CountDark(shot, QRect(10, 240, 300, 30)) > 50;
  });
  ASSERT_NE(window, 0u);
  CloseAndExpectEnd(window);
}

TEST_F(ExampleWindows, DrawingShowsALineABoxAnEllipseAndText) {
  // The red line, the blue box, the yellow ellipse (white outside it) and
  // the green text.
  const uint64_t window = StartAndSee("drawing.nrs", "お絵かきの見本", "drawing", [](const QImage& shot) {
    return test::Near(shot.pixelColor(200, 20), QColor(255, 0, 0)) &&
           test::Near(shot.pixelColor(100, 110), QColor(0, 0, 255)) &&
           test::Near(shot.pixelColor(310, 110), QColor(255, 255, 0)) && test::Near(shot.pixelColor(230, 60), kWhite) &&
           test::CountNear(shot, QRect(20, 190, 400, 40), QColor(0, 128, 0)) > 50;
  });
  ASSERT_NE(window, 0u);
  CloseAndExpectEnd(window);
}

TEST_F(ExampleWindows, TextEditorShowsItsFiveNumberedLines) {
  // The text area right of the line numbers: five lines of text, the
  // sentence below telling their count.
  const uint64_t window = StartAndSee("editor.nrs", "Tエディタの見本", "editor", [](const QImage& shot) {
    return DarkRows(shot, QRect(60, 30, 500, 200)) == 5 && CountDark(shot, QRect(10, 280, 400, 30)) > 50;
  });
  ASSERT_NE(window, 0u);
  CloseAndExpectEnd(window);
}

TEST_F(ExampleWindows, ClockGoesOnTicking) {
  const QRect face(30, 30, 300, 80);
  const auto digits = [&](const QImage& shot) { return test::CountNear(shot, face, QColor(0, 0, 255)) > 200; };
  const uint64_t window = StartAndSee("clock.nrs", "時計の見本", "clock", digits);
  ASSERT_NE(window, 0u);
  // It goes on ticking: the time moves on twice.
  QImage shown = LookUntil(window, "clock", digits);
  for (const char* name : {"clock-later", "clock-latest"}) {
    const QImage later =
        LookUntil(window, name, [&](const QImage& shot) { return shot.copy(face) != shown.copy(face); });
    EXPECT_NE(later.copy(face), shown.copy(face)) << name << ": the time did not move on";
    shown = later;
  }
  CloseAndExpectEnd(window);
}

// A loopback HTTP server that sends one body slowly, so that the progress
// window has time to show.
class SlowHttpServer {
 public:
  explicit SlowHttpServer(QByteArray body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool()) return;
        socket->setProperty("answered", true);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body_.size()) + "\r\n\r\n");
        Send(socket, 0);
      });
    });
  }
  QString Url(const char* path) const {
    return QString("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(QString::fromUtf8(path));
  }

 private:
  // 16 KiB every 100 ms: about three seconds for the body.
  void Send(QTcpSocket* socket, qsizetype at) {
    if (at >= body_.size()) {
      socket->disconnectFromHost();
      return;
    }
    socket->write(body_.mid(at, 16384));
    QTimer::singleShot(100, socket, [this, socket, at] { Send(socket, at + 16384); });
  }
  QByteArray body_;
  QTcpServer server_;
};

TEST_F(ExampleWindows, DownloadShowsItsProgressAndSavesTheBody) {
  QByteArray body;
  for (int i = 0; i < 512 * 1024; ++i) body.append(static_cast<char>((i * 7) & 0xFF));
  SlowHttpServer server(body);
  QTemporaryDir folder;
  const QString target = folder.filePath("data.bin");
  Start("download.nrs", {server.Url("data.bin"), target});
  const uint64_t progress = WaitForWindow(QString::fromUtf8("進行度表示"));
  ASSERT_NE(progress, 0u) << "no progress window";
  // The progress window paints while the body comes: the URL it fetches and
  // a bar.
  const auto text = [](const QImage& shot) { return CountDark(shot, shot.rect()) > 50; };
  const QImage shot = LookUntil(progress, "download-progress", text);
  EXPECT_GE(shot.width(), 318) << "the progress window at its size";
  EXPECT_TRUE(text(shot)) << "the progress window shows no text while the download runs";

  // The message that tells where it was saved, answered with Enter.
  EXPECT_TRUE(WaitUntil([] { return WindowsTitled(QString::fromUtf8("進行度表示")).empty(); }, 20000));
  const uint64_t done = WaitForWindow(QString::fromUtf8("ぬらせら"), 2);
  ASSERT_NE(done, 0u);
  EXPECT_TRUE(text(LookUntil(done, "download-done", text))) << "the message shows no text";
  PressEnterIn(done);
  EXPECT_EQ(WaitForExit(), 0);
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll() == body);
}

}  // namespace
}  // namespace nura
