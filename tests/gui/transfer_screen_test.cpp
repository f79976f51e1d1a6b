// What a person sees while a transfer runs: the progress window painted
// with its text and a moving bar, the main window's picture, and "中止"
// ending the download without a file. The peer is a slow HTTP server on
// 127.0.0.1. These checks run offscreen and once more on a real X server.
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "dialog_responder.h"
#include "gui/qt_dialogs.h"
#include "gui/run_windows.h"
#include "object_fixture.h"
#include "screen_check.h"
#include "common/run_program.h"

namespace nura::test {
namespace {

// What the screen shows of `widget`: the server's pixels on a real
// display, the widget's own rendering offscreen.
QImage OnScreen(QWidget& widget, const char* name) {
  if (!OnRealDisplay()) return Shot(widget, name);
  const QPoint at = widget.mapToGlobal(QPoint());
  Shot(widget, name);
  const QImage server = widget.screen()->grabWindow(0, at.x(), at.y(), widget.width(), widget.height()).toImage();
  if (const char* folder = std::getenv("NURA_SCREENSHOTS"))
    server.save(QString::fromLocal8Bit(folder) + "/" + QString::fromUtf8(name) + "-server.png");
  return server.convertToFormat(QImage::Format_RGB32);
}

class ScreenTransfer : public ObjectFixture {
 protected:
  void SetUp() override {
    ObjectFixture::SetUp();
    server.start("/usr/bin/python3", {QStringLiteral(NURA_SOURCE_DIR "/tests/gui/peers/slow_http.py"),
                                      "400000", "2000", "0.02"});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(5000));
    port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    dialogs.SetParent(form.get());
    SetDialogs(&dialogs);
  }
  void TearDown() override {
    SetDialogs(nullptr);
    server.kill();
    server.waitForFinished();
  }
  QProcess server;
  int port = 0;
  TQtDialogs dialogs;
};

TEST_F(ScreenTransfer, TheProgressWindowPaintsDuringADownloadAndStopEndsIt) {
  const std::string folder = MakeTempFolder();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Looked at while the body arrives (the timer fires only if the event
  // loop runs during the transfer), then stopped with the button.
  bool seen = false;
  QImage window, main;
  QRect label, bar, stop;
  int barValue = 0, textWidth = 0;
  bool stopEnabled = false;
  QTimer::singleShot(800, form.get(), [&] {
    TfrmProg& progress = dialogs.ProgressWindow();
    if (!progress.isVisible()) return;
    seen = true;
    window = OnScreen(progress, "progress-during-download");
    main = OnScreen(*form->centralWidget(), "main-during-download");
    label = progress.lblMsg->geometry();
    textWidth = QFontMetrics(progress.lblMsg->font()).tightBoundingRect(progress.lblMsg->text()).width();
    bar = progress.progBar->geometry();
    stop = progress.btnStop->geometry();
    barValue = progress.progBar->value();
    stopEnabled = progress.btnStop->isEnabled();
    RespondToModal([](QWidget* dialog) {
      if (auto* error = dynamic_cast<TfrmError*>(dialog)) error->btnOk->click();
    });
    QTest::mouseClick(progress.btnStop, Qt::LeftButton);
  });
  Run("「ダウンロード中」を表示\n「http://127.0.0.1:" + std::to_string(port) + "/big.bin」を「" + folder +
      "/big.bin」へHTTPダウンロード\n");
  ASSERT_TRUE(seen) << "the progress window was never seen during the transfer";
  const QColor face = PixelAt(window, {2, window.height() - 2});
  // The label's whole text, the bar's share and the button are painted.
  EXPECT_GE(InkBox(window, label, face).width(), textWidth - 3);
  EXPECT_GT(barValue, 0);
  EXPECT_LT(barValue, 100);
  const QColor chunk = dialogs.ProgressWindow().progBar->palette().color(QPalette::Highlight);
  EXPECT_GT(CountNear(window, bar, chunk), 10);
  EXPECT_TRUE(stopEnabled);
  EXPECT_FALSE(InkBox(window, stop.adjusted(4, 4, -4, -4), PixelAt(window, stop.center() + QPoint(0, 6))).isEmpty());
  // The text drawn just before the download shows on the main window.
  EXPECT_FALSE(InkBox(main, QRect(0, 0, 200, 30), QColor(255, 255, 255)).isEmpty());
  // Stopped: a failure that says so, the window gone, no file left.
  EXPECT_NE(Errors().find("からのダウンロードに失敗。中止しました。"), std::string::npos) << Errors();
  EXPECT_FALSE(dialogs.ProgressWindow().isVisible());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nura::test
