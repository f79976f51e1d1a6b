// The error window and the progress window.
#include "gui/dialog_forms.h"
#include "gui/run_windows.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QFontMetrics>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "engine/command_line.h"
#include "gui/dialog_responder.h"
#include "gui/qt_dialogs.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "common/qt_app.h"

namespace nura {
namespace {

TEST(ErrorWindow, ShowsTheLogAndHandsBackTheChoice) {
  test::EnsureQtApplication();
  ProgramCommandLine() = TCommandLine();
  // The debug option is read when the error window is made: it is set just before `ErrorWindow()`
  // builds the window and reset right after, yet the debug button still shows below, so the window
  // keeps what it found when it was made.
  ProgramCommandLine().debug = true;
  TQtDialogs dialogs;
  TfrmError& form = dialogs.ErrorWindow();
  ProgramCommandLine() = TCommandLine();
  // The designed size at least; more where the captions need it.
  EXPECT_GE(form.width(), 514);
  EXPECT_GE(form.height(), 159);
  EXPECT_EQ(form.windowTitle(), SjisToQString(SJ("実行中にエラーが発生しました。")));
  EXPECT_TRUE(form.memMsg->isReadOnly());

  // `ShowErrorDialog` blocks until the window closes, so the answer to each modal window is set up
  // before the call that opens it.
  test::RespondToModal([&](QWidget*) {
    // The log's "\r\n" line break shows as a plain "\n" in the memo.
    EXPECT_EQ(form.memMsg->toPlainText(), SjisToQString(SJ("[エラー] 一行目\n二行目")));
    EXPECT_TRUE(form.btnDebug->isVisible());
    form.btnOk->click();
  });
  EXPECT_EQ(dialogs.ShowErrorDialog(SJ("[エラー] 一行目\r\n二行目")), ErrorChoice::Continue);
  test::RespondToModal([&](QWidget*) { form.btnDebug->click(); });
  EXPECT_EQ(dialogs.ShowErrorDialog("e"), ErrorChoice::Debugger);
  test::RespondToModal([&](QWidget*) { form.btnCancel->click(); });
  EXPECT_EQ(dialogs.ShowErrorDialog("e"), ErrorChoice::End);
  // Closing the window without pressing a button counts as End, the same as Cancel.
  test::RespondToModal([](QWidget* dialog) { dialog->close(); });
  EXPECT_EQ(dialogs.ShowErrorDialog("e"), ErrorChoice::End);
}

TEST(ErrorWindow, HasNoDebugButtonWithoutTheDebugOption) {
  test::EnsureQtApplication();
  // Made directly with false, the window has no debug button; OK then sets `continueRun` and
  // leaves `debug` false.
  TfrmError form(false, nullptr);
  test::RespondToModal([&](QWidget*) {
    EXPECT_FALSE(form.btnDebug->isVisible());
    form.btnOk->click();
  });
  form.exec();
  EXPECT_TRUE(form.continueRun);
  EXPECT_FALSE(form.debug);
}

TEST(ProgressWindow, StopIsEnabledOnlyWithACallback) {
  test::EnsureQtApplication();
  TfrmProg form;
  EXPECT_GE(form.width(), 318);
  EXPECT_GE(form.height(), 47);
  // The label shows "---" until a message is set, and the bar runs from 0 to 100.
  EXPECT_EQ(form.lblMsg->text(), "---");
  EXPECT_EQ(form.progBar->minimum(), 0);
  EXPECT_EQ(form.progBar->maximum(), 100);
  form.show();
  // The stop button is only enabled or disabled when the window is shown: with no `onStop` it
  // stays disabled, and setting `onStop` before the next show enables it.
  EXPECT_FALSE(form.btnStop->isEnabled());
  form.hide();
  int stops = 0;
  form.onStop = [&stops] { ++stops; };
  form.show();
  EXPECT_TRUE(form.btnStop->isEnabled());
  form.btnStop->click();
  EXPECT_EQ(stops, 1);
  form.hide();
}

TEST(ProgressWindow, ShownAndUpdatedThroughTheDialogHost) {
  test::EnsureQtApplication();
  TQtDialogs dialogs;
  int stops = 0;
  dialogs.ShowProgress(SJ("接続中"), 150, [&stops] { ++stops; });
  TfrmProg& form = dialogs.ProgressWindow();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.lblMsg->text(), SjisToQString(SJ("接続中")));
  // The 150 passed in shows as 100, the bar's maximum.
  EXPECT_EQ(form.progBar->value(), 100);
  form.btnStop->click();
  EXPECT_EQ(stops, 1);
  // Passing a null callback disables the stop button again on the same window.
  dialogs.ShowProgress("x", 40, nullptr);
  EXPECT_FALSE(form.btnStop->isEnabled());
  EXPECT_EQ(form.progBar->value(), 40);
  dialogs.HideProgress();
  EXPECT_FALSE(form.isVisible());
}

// A long text (a URL without blanks) widens the window only so far; the
// rest breaks into lines, at most three, the last ending in "…".
TEST(ProgressWindow, ALongTextBreaksIntoLinesWithinAPartOfTheScreen) {
  test::EnsureQtApplication();
  TfrmProg form;
  // The window may grow to at most two thirds of `WidestWindow(form)`; the URL here is 22 + 60 + 9
  // = 91 characters with no blank to break at.
  const int widest = WidestWindow(form) * 2 / 3;
  const QString url = QStringLiteral("http://127.0.0.1:8080/") + QString(60, 'a') + QStringLiteral("/data.bin");
  form.SetMessage(url);
  EXPECT_EQ(form.Message(), url);
  EXPECT_LE(form.width(), widest);
  QStringList lines = form.lblMsg->text().split('\n');
  EXPECT_EQ(lines.join(QString()), url) << "the whole text, broken";
  EXPECT_GE(lines.size(), 2);
  for (const QString& line : lines) {
    EXPECT_LE(QFontMetrics(form.lblMsg->font()).horizontalAdvance(line), form.lblMsg->width());
  }
  EXPECT_GE(form.lblMsg->height(), lines.size() * QFontMetrics(form.lblMsg->font()).height());
  EXPECT_GE(form.progBar->y(), form.lblMsg->geometry().bottom());

  // 2000 characters need more than three lines, so the text is cut to three and the last line ends
  // in "…" (U+2026); the height stays within three line heights plus 60.
  form.SetMessage(QString(2000, 'b'));
  lines = form.lblMsg->text().split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
  EXPECT_LE(form.height(), 3 * QFontMetrics(form.lblMsg->font()).height() + 60);

  form.SetMessage(QStringLiteral("短い"));
  // After a long message, a short one shrinks the window back to its designed width of 318.
  EXPECT_EQ(form.width(), 318) << "a short text keeps the designed width";
}

}  // namespace
}  // namespace nura
