// Windows as the window manager frames them (run with and without one):
// a form's position is its frame's, so a form at 0,0 keeps its title bar
// on the screen; a form made without a position is centred by its frame;
// the fixed dialogs ask for no minimise or maximise buttons; and the
// program's exit status with a display.
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "common/run_program.h"
#include "gui/dialog_forms.h"
#include "gui/object_fixture.h"
#include "gui/qt_dialogs.h"
#include "gui/run_windows.h"
#include "gui/screen_check.h"
#include "x_geometry.h"
#include "platform/gui/desktop_windows.h"
#include "platform/gui/window_manager.h"

// Xlib after Qt, whose names its macros would spoil.
#include <X11/Xlib.h>

namespace nura {
namespace {

// The parts of _MOTIF_WM_HINTS that name the buttons.
constexpr unsigned long kFunctionsFlag = 1, kMinimizeFunction = 8, kMaximizeFunction = 16;
constexpr unsigned long kMinimizeDecoration = 32, kMaximizeDecoration = 64;

class FormFrames : public test::ObjectFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
    ObjectFixture::SetUp();
  }
};

TEST_F(FormFrames, AFormAtTheOriginKeepsItsTitleBarOnTheScreen) {
  Run("F1をフォームとして作成\nF1の背景色は$00FF00\nF1の位置は(0,0)\nA=F1のX\nB=F1のY\n");
  ASSERT_EQ(Errors(), "");
  QWidget* f1 = ObjectNamed("F1")->Widget();
  EXPECT_EQ(Value("A") + "," + Value("B"), "0,0");
  EXPECT_TRUE(WaitUntil([&] { return f1->frameGeometry().topLeft() == QPoint(0, 0); }))
      << f1->frameGeometry().x() << "," << f1->frameGeometry().y();
  const QRect client = f1->geometry();
  QImage screen;
  EXPECT_TRUE(WaitUntil([&] {
    screen = f1->screen()->grabWindow(0, 0, 0, client.right() + 8, client.bottom() + 8).toImage();
    return test::Near(test::PixelAt(screen, client.center()), QColor(0, 255, 0));
  })) << "the form's inside is not on the screen where it says";
  if (WindowManagerRuns()) {
    // The title bar above the inside, painted on the screen.
    ASSERT_GT(client.top(), 4);
    const QRect bar(client.left() + 20, 0, client.width() - 40, client.top());
    EXPECT_GT(test::InkBox(screen, bar, QColor(0, 0, 0)).height(), client.top() / 2) << "no title bar";
  } else {
    EXPECT_EQ(client.topLeft(), QPoint(0, 0));
  }
  if (const char* folder = std::getenv("NURA_SCREENSHOTS"))
    screen.save(QString::fromLocal8Bit(folder) + (WindowManagerRuns() ? "/form-at-origin-managed.png" : "/form-at-origin.png"));
}

TEST_F(FormFrames, AFormWithoutAPositionIsCentredByItsFrame) {
  Run("F2をフォームとして作成\n");
  ASSERT_EQ(Errors(), "");
  QWidget* f2 = ObjectNamed("F2")->Widget();
  const QRect area = f2->screen()->geometry();
  const auto centred = [&] {
    const QRect frame = f2->frameGeometry();
    return std::abs(frame.left() - (area.width() - frame.width()) / 2) <= 1 &&
           std::abs(frame.top() - (area.height() - frame.height()) / 2) <= 1;
  };
  EXPECT_TRUE(WaitUntil(centred)) << f2->frameGeometry().x() << "," << f2->frameGeometry().y();
}

// The window's _MOTIF_WM_HINTS: flags, functions, decorations.
std::vector<unsigned long> MotifHints(QWidget& window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> hints;
  const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  if (XGetWindowProperty(display, window.winId(), atom, 0, 5, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success && data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    hints.assign(values, values + count);
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return hints;
}

TEST_F(FormFrames, FixedDialogsAskForNoMinimiseOrMaximiseButtons) {
  TQtDialogs dialogs;
  const std::vector<std::pair<const char*, QWidget*>> fixed = {
      {"input", &dialogs.InputBox()},          {"choice list", &dialogs.SelectDialog()},
      {"button choice", &dialogs.SelectButton()}, {"progress", &dialogs.ProgressWindow()},
      {"message", &dialogs.MsgBox()}};
  for (const auto& [name, window] : fixed) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
    const std::vector<unsigned long> hints = MotifHints(*window);
    ASSERT_GE(hints.size(), 3u) << name;
    EXPECT_TRUE(hints[0] & kFunctionsFlag) << name << ": the functions are not restricted";
    EXPECT_FALSE(hints[1] & (kMinimizeFunction | kMaximizeFunction)) << name;
    EXPECT_FALSE(hints[2] & (kMinimizeDecoration | kMaximizeDecoration)) << name;
    window->hide();
  }
  EXPECT_EQ(dialogs.ProgressWindow().windowTitle(), QString::fromUtf8("進行度表示"));
}

// ---- the exit status with a display ----

class ProgramExit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb" || !DesktopWindowsReachable()) GTEST_SKIP() << "no X server";
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) program.kill(), program.waitForFinished();
  }
  // Runs the program on `script` (UTF-8, written to a file) under the display.
  void Start(const std::string& script) {
    const QString file = folder.filePath("t.nrs");
    if (!script.empty()) test::WriteSjisFile(file.toStdString(), script);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("LSAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(environment);
    program.start(QString::fromUtf8(NURA_BIN_DIR "/nurasera"), {file});
    ASSERT_TRUE(program.waitForStarted());
  }
  // Answers the program's window titled `title` with `keys` (again while
  // the program goes on: a busy server may give the focus late) until the
  // program ends; its exit status, -1 when it did not end within 30 s.
  int AnswerUntilExit(const QString& title, const char* keys) {
    QElapsedTimer clock;
    clock.start();
    // (waitForFinished answers false also once the program has ended)
    while (clock.elapsed() < 30000 && program.state() != QProcess::NotRunning && !program.waitForFinished(100)) {
      for (const TDesktopWindow& window : DesktopWindows()) {
        if (QString::fromStdString(window.title) != title) continue;
        ActivateDesktopWindow(window.id);
        QTest::qWait(300);
        SendDesktopKeySequence(keys);
        QTest::qWait(700);
        break;
      }
    }
    return ExitStatus();
  }
  int ExitStatus() {
    if (program.state() != QProcess::NotRunning && !program.waitForFinished(20000)) return -1;
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  }
  QTemporaryDir folder;
  QProcess program;
};

// The windows of `title`, the topmost first, once there are `count`.
std::vector<uint64_t> WaitForWindows(const QString& title, size_t count) {
  std::vector<uint64_t> found;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000) {
    found.clear();
    for (const TDesktopWindow& window : DesktopWindows())
      if (QString::fromStdString(window.title) == title) found.push_back(window.id);
    if (found.size() >= count) break;
    QTest::qWait(100);
  }
  return found;
}

// As a desktop sees the program: the program's name in WM_CLASS, its icon
// and the main window with the keyboard focus (also where no window
// manager gives it).
TEST_F(ProgramExit, ItsMainWindowCarriesItsNameAndIconAndHasTheFocus) {
  Start("母艦は「見本」\n待機\n");
  const std::vector<uint64_t> main = WaitForWindows(QString::fromUtf8("見本"), 1);
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(test::XWindowClass(main[0]), "nurasera/nurasera");
  EXPECT_TRUE(test::XIconHasColour(main[0], 0x2f6f9f)) << "not the program's icon";
  EXPECT_TRUE(QTest::qWaitFor([&] { return test::XFocusWindow() == main[0]; }, 5000)) << "no keyboard focus";
  program.kill();
}

// Each message stands transient for the main window, centred by its
// frame, the first one too (shown while the main window gets its frame).
TEST_F(ProgramExit, ItsMessagesStandCentredOverTheMainWindow) {
  Start("母艦は「見本」\n「一つ目のメッセージ」と言う\n「二つ目」と言う\n");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (int message = 1; message <= 2; ++message) {
    const std::vector<uint64_t> windows = WaitForWindows(QString::fromUtf8("見本"), 2);
    ASSERT_EQ(windows.size(), 2u) << message;
    // The main window is the larger one (640 x 400 inside).
    const bool mainFirst = test::XClientRect(windows[0]).width() == 640;
    const uint64_t box = windows[mainFirst ? 1 : 0], main = windows[mainFirst ? 0 : 1];
    EXPECT_EQ(test::XTransientFor(box), main) << message;
    QRect frame;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          frame = test::XFrameRect(box);
          return std::abs(frame.center().x() - screen.center().x()) <= 3 &&
                 std::abs(frame.center().y() - screen.center().y()) <= 3;
        },
        3000))
        << message << ": the frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " is not centred";
    ActivateDesktopWindow(box);
    QTest::qWait(200);
    SendDesktopKeySequence("Return");
    EXPECT_TRUE(QTest::qWaitFor([&] { return WaitForWindows(QString::fromUtf8("見本"), 1).front() != box; }, 5000));
  }
  program.kill();
}

TEST_F(ProgramExit, AScriptThatCannotBeReadExitsWithOne) {
  Start("");
  EXPECT_EQ(AnswerUntilExit(QString::fromUtf8("ぬらせら"), "Return"), 1);
}

TEST_F(ProgramExit, ARunEndedFromTheErrorWindowExitsWithOne) {
  Start("「x」を存在しない命令\n");
  EXPECT_EQ(AnswerUntilExit(QString::fromUtf8("実行中にエラーが発生しました。"), "Escape"), 1);
}

TEST_F(ProgramExit, ARunThatEndsItselfExitsWithZero) {
  Start("終わり\n");
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
}  // namespace nura
