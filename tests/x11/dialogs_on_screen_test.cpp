// Dialogs on a real X server (run with and without a window manager): a
// long one-line message and the progress window of a long URL stay on the
// screen, frame included, and the server shows their whole text; the font
// dialog opens on the script's font.
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "gui/dialog_forms.h"
#include "gui/dialog_responder.h"
#include "gui/font_dialog.h"
#include "gui/object_fixture.h"
#include "gui/qt_dialogs.h"
#include "gui/run_windows.h"
#include "platform/gui/qt_sjis.h"
#include "platform/widgets/widget_placement.h"
#include "x_geometry.h"

namespace nura {
namespace {

class DialogsOnScreen : public test::ObjectFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server";
    ObjectFixture::SetUp();
    dialogs.SetParent(form.get());
    SetDialogs(&dialogs);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  // Waits until `window` is shown in its frame, then checks that the frame
  // lies on the screen's work area and that the server shows `part` (a
  // child of the window) as the window draws it: every pixel.
  void ExpectWholeOnScreen(QWidget& window, QWidget& part, const char* name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
    AwaitWindowFrame(window);
    const uint64_t id = window.winId();
    const QRect area = window.screen()->availableGeometry();
    QRect frame;
    EXPECT_TRUE(WaitUntil([&] { return area.contains(frame = test::XFrameRect(id)); }, 3000))
        << name << ": the frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " is not within the screen";
    const QRect inside = test::XClientRect(id);
    const QRect drawnArea(part.mapTo(&window, QPoint(0, 0)), part.size());
    const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(drawnArea);
    QImage shown;
    EXPECT_TRUE(WaitUntil(
        [&] {
          shown = window.screen()
                      ->grabWindow(0, inside.x() + drawnArea.x(), inside.y() + drawnArea.y(), drawnArea.width(),
                                   drawnArea.height())
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32);
          return shown == drawn;
        },
        3000))
        << name << ": the server does not show the whole text";
    if (const char* folder = std::getenv("NURA_SCREENSHOTS")) {
      window.screen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
    }
  }
  void TearDown() override { SetDialogs(nullptr); }
  TQtDialogs dialogs;
};

TEST_F(DialogsOnScreen, ALongOneLineMessageBreaksIntoLinesOnTheScreen) {
  const std::string phrase = SJ("これはとても長い一行のメッセージです。");
  std::string text;
  for (int i = 0; i < 30; ++i) text += phrase;
  bool seen = false;
  test::RespondToModal([&](QWidget* dialog) {
    auto& box = dialogs.MsgBox();
    seen = dialog == &box;
    ExpectWholeOnScreen(box, *box.lblMsg, "long-message");
    ExpectWholeOnScreen(box, *box.btnOk, "long-message-ok");
    EXPECT_GT(box.lblMsg->text().count('\n'), 2);
    box.btnOk->click();
  });
  dialogs.ShowMessage(text, "");
  EXPECT_TRUE(seen);
}

TEST_F(DialogsOnScreen, TheProgressWindowOfALongUrlStaysNarrowerThanTheScreen) {
  const std::string url = "http://127.0.0.1:8080/a/very/long/path/that/goes/on/and/on/with/many/segments/so/that/"
                          "the/url/is/long/enough/data.bin";
  dialogs.ShowProgress("\"" + url + SJ("\" よりHTTPデータ取得中"), 30, [] {});
  TfrmProg& progress = dialogs.ProgressWindow();
  EXPECT_LE(progress.width(), progress.screen()->availableGeometry().width() / 2);
  ExpectWholeOnScreen(progress, *progress.lblMsg, "long-progress");
  EXPECT_TRUE(progress.lblMsg->text().contains('\n'));
  dialogs.HideProgress();
}

TEST_F(DialogsOnScreen, TheFontDialogOpensOnTheScriptsFont) {
  bool seen = false;
  test::RespondToModal([&](QWidget* dialog) {
    TfrmFontDialog& form = dialogs.FontDialog();
    seen = dialog == &form;
    ExpectWholeOnScreen(form, *form.edtFamily, "font-dialog");
    EXPECT_EQ(form.edtFamily->text().toStdString(), "ＭＳ 明朝");
    EXPECT_EQ(form.edtSize->text(), "20");
    form.btnOk->click();
  });
  Run("文字書体=「ＭＳ 明朝」\n文字サイズ=20\nフォント選択\nA=それ\n");
  EXPECT_TRUE(seen);
  EXPECT_EQ(Value("A"), "ＭＳ 明朝||20");
}

}  // namespace
}  // namespace nura
