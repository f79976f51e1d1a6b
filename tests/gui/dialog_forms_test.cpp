// The conversational dialog windows, answered by a responder on the
// offscreen platform: sizes, keys, results and the cancel rules.
#include "gui/dialog_forms.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <gtest/gtest.h>

#include "gui/qt_dialogs.h"
#include "gui/dialog_responder.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "common/qt_app.h"

namespace nura {
namespace {

class DialogForms : public ::testing::Test {
 protected:
  // SetUp makes sure a Qt application exists before any test opens, shows or grabs a dialog.
  void SetUp() override { test::EnsureQtApplication(); }
  // Google Test builds a new fixture for each test, so each test gets its own TQtDialogs and the
  // forms its accessors hand out.
  TQtDialogs dialogs;
};

// ---- message box ----

TEST_F(DialogForms, MessageBoxCutsLinesBeyondSeventyPercentOfTheScreen) {
  // MsgBox gives a reference, so the text and size that SetMessage and exec set stay readable on
  // `box` afterwards.
  TfrmMsgBox& box = dialogs.MsgBox();
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
  // The height limit is 70 percent of the primary screen, rounded: a 768-pixel screen gives
  // lround(537.6) = 538.
  EXPECT_EQ(box.MaxHeight(), static_cast<int>(std::lround(0.7 * screenHeight)));
  // A line is counted as 1.2 font heights. With a 15-pixel font a line is 18, so fit = 538 / 18 =
  // 29 lines.
  const int lineHeight =
      static_cast<int>(std::lround(1.2 * QFontMetrics(box.lblMsg->font()).height()));
  const int fit = box.MaxHeight() / lineHeight;
  QString many;
  // Five lines more than fit, each ended by CRLF, so the message must be cut.
  for (int i = 0; i < fit + 5; ++i) many += QString::number(i) + "\r\n";
  box.SetMessage(many);
  const QStringList shown = box.lblMsg->text().split('\n');
  // The first fit lines are kept and a single "..." line stands for all the rest, so the label
  // holds fit + 1 lines.
  ASSERT_EQ(shown.size(), fit + 1);
  EXPECT_EQ(shown.first(), "0");
  EXPECT_EQ(shown[fit - 1], QString::number(fit - 1));
  EXPECT_EQ(shown.last(), "...");

  // A short message is not cut, and CRLF turns into a bare LF in the label.
  box.SetMessage("a\r\nb");
  EXPECT_EQ(box.lblMsg->text(), "a\nb");
}

TEST_F(DialogForms, MessageBoxSizesAndClosesOnEnterAndEscape) {
  TfrmMsgBox& box = dialogs.MsgBox();
  // Return and Escape both close the box, and the layout is checked after each.
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    box.SetMessage("x");
    bool answered = false;
    // The responder runs once the modal window is shown; `answered` proves the window it got is
    // this box.
    test::RespondToModal([&](QWidget* dialog) {
      answered = dialog == &box;
      test::PressKey(dialog, key);
    });
    box.exec();
    EXPECT_TRUE(answered);
    // The label's top offset `m` is also the gap above the button and the margin below it.
    const int m = box.lblMsg->y();
    EXPECT_EQ(box.width(), 100);  // a short message keeps the least width
    EXPECT_EQ(box.btnOk->y(), box.lblMsg->y() + box.lblMsg->height() + m);
    EXPECT_EQ(box.height(), box.btnOk->y() + box.btnOk->height() + m);
    // The button is centred; integer division rounds an odd leftover down.
    EXPECT_EQ(box.btnOk->x(), (box.width() - box.btnOk->width()) / 2);
  }
  // Eighty wide letters pass the least width, so the window follows the label plus the same margin
  // on each side.
  box.SetMessage(QString(80, 'W'));
  // The keypad Enter key closes it as Return does.
  test::RespondToModal([](QWidget* dialog) { test::PressKey(dialog, Qt::Key_Enter); });
  box.exec();
  EXPECT_EQ(box.width(), box.lblMsg->width() + 2 * box.lblMsg->x());
}

// A message longer than a line of the screen breaks into lines that fit
// three quarters of the work area: no text beyond the screen, none lost.
TEST_F(DialogForms, MessageBoxBreaksALongLineWithinTheScreen) {
  TfrmMsgBox& box = dialogs.MsgBox();
  const QString phrase = SjisToQString(SJ("これはとても長い一行のメッセージです。"));
  const QString text = phrase.repeated(30);
  box.SetMessage(text);
  const QStringList lines = box.lblMsg->text().split('\n');
  // More than three lines proves the long line was broken.
  EXPECT_GT(lines.size(), 3);
  // Joining with nothing gives back the text, so breaking only inserts newlines and drops no
  // character.
  EXPECT_EQ(lines.join(QString()), text);
  // Japanese breaks between characters, never before "。".
  for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QChar(0x3002)));
  test::RespondToModal([](QWidget* dialog) { test::PressKey(dialog, Qt::Key_Return); });
  box.exec();
  // The sizes are checked after the box was shown and closed.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(box.width(), area.width() * 3 / 4);
  EXPECT_LE(box.lblMsg->width(), box.MaxLabelWidth());
  EXPECT_EQ(box.width(), box.lblMsg->width() + 2 * box.lblMsg->x());
  // The whole button lies inside the window.
  EXPECT_TRUE(QRect(QPoint(0, 0), box.size()).contains(box.btnOk->geometry()));

  // A word without a break (a path, a URL) breaks anywhere.
  const QString path = QString(600, 'x');
  // Six hundred letters with no break point must still be split to fit MaxLabelWidth.
  box.SetMessage(path);
  EXPECT_EQ(box.lblMsg->text().remove('\n'), path);
  EXPECT_LE(box.lblMsg->width(), box.MaxLabelWidth());
}

// The message is drawn: the label area of the grab has dark pixels only
// when there is a text.
TEST_F(DialogForms, MessageBoxShowsItsText) {
  TfrmMsgBox& box = dialogs.MsgBox();
  // Sets the text, shows the box and counts the pixels with a grey below 100 inside the label's
  // rectangle of the grab.
  auto darkPixels = [&box](const QString& text) {
    box.SetMessage(text);
    int dark = 0;
    test::RespondToModal([&](QWidget* dialog) {
      // The grab is taken while the dialog is shown, inside the responder.
      const QImage shot = dialog->grab().toImage();
      const QRect area = box.lblMsg->geometry();
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          if (qGray(shot.pixel(x, y)) < 100) ++dark;
        }
      }
      // Closing ends exec, so the lambda can return.
      dialog->close();
    });
    box.exec();
    return dark;
  };
  EXPECT_GT(darkPixels(SjisToQString(SJ("こんにちは世界"))), 20);
  // An empty text gives no dark pixels, so the count above comes from the text and not from a
  // frame.
  EXPECT_EQ(darkPixels(QString()), 0);
}

// ---- input box ----

TEST_F(DialogForms, InputBoxAnswersOnEnterAndCancelsOnEscapeOrClose) {
  TfrmInputBox& box = dialogs.InputBox();
  // `cancelled` starts true, so a false afterwards shows that AskInput wrote it.
  bool cancelled = true;
  test::RespondToModal([&](QWidget*) {
    EXPECT_EQ(box.edtInput->text(), "init");
    box.edtInput->setText("12");
    test::PressKey(box.edtInput, Qt::Key_Return);
  });
  // The second argument appears in the field first, and the edited field text is the answer.
  EXPECT_EQ(dialogs.AskInput("prompt", "init", cancelled), "12");
  EXPECT_FALSE(cancelled);
  const int left = box.lblMsg->x();
  // The width is fixed at 300, and the field spans it less the label's left margin on each side.
  EXPECT_EQ(box.width(), 300);
  EXPECT_EQ(box.edtInput->width(), 300 - 2 * left);
  EXPECT_EQ(box.edtInput->y(), box.lblMsg->y() + box.lblMsg->height() + box.lblMsg->y());
  EXPECT_EQ(box.height(), box.panel->y() + box.panel->height() + box.lblMsg->y());
  EXPECT_EQ(box.panel->x(), (300 - box.panel->width()) / 2);

  // Escape throws away the typed text: the answer is empty and cancelled is true.
  test::RespondToModal([&](QWidget*) {
    box.edtInput->setText("typed");
    test::PressKey(box.edtInput, Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs.AskInput("p", "", cancelled), "");
  EXPECT_TRUE(cancelled);

  // Closing the window counts as a cancel.
  test::RespondToModal([](QWidget* dialog) { dialog->close(); });
  dialogs.AskInput("p", "", cancelled);
  EXPECT_TRUE(cancelled);

  // OK on an empty field also gives "" but with cancelled false, so only the flag tells an empty
  // answer from a cancel.
  test::RespondToModal([&](QWidget*) { box.btnOk->click(); });
  EXPECT_EQ(dialogs.AskInput("p", "", cancelled), "");
  EXPECT_FALSE(cancelled);
}

// ---- list choice ----

TEST_F(DialogForms, ChoiceListTakesClicksKeysAndCancels) {
  TfrmSelectDialog& form = dialogs.SelectDialog();
  bool cancelled = true;
  const std::vector<std::string> choices = {"apple", "banana", "cherry"};
  test::RespondToModal([&](QWidget*) {
    EXPECT_EQ(form.ListBox->count(), 3);
    EXPECT_FALSE(form.EditResult->isReadOnly());
    // Typing "b" selects the item starting with it (banana, row 1). "z" matches nothing and clears
    // both the row and the selection. "c" then picks cherry, and Return confirms it.
    test::PressKey(form.ListBox, Qt::Key_B, "b");
    EXPECT_EQ(form.ListBox->currentRow(), 1);
    test::PressKey(form.ListBox, Qt::Key_Z, "z");
    EXPECT_EQ(form.ListBox->currentRow(), -1);
    EXPECT_TRUE(form.ListBox->selectedItems().isEmpty());
    test::PressKey(form.ListBox, Qt::Key_C, "c");
    test::PressKey(form.ListBox, Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.AskChoice("pick", choices, "", true, cancelled), "cherry");
  EXPECT_FALSE(cancelled);
  // The label's top and left offsets, `t` and `l`, are the margins that the whole layout is
  // checked against.
  const int t = form.Label1->y(), l = form.Label1->x();
  EXPECT_EQ(form.width(), 280);
  EXPECT_EQ(form.ListBox->y(), form.Label1->height() + 2 * t);
  EXPECT_EQ(form.ListBox->width(), 280 - 2 * l);
  EXPECT_EQ(form.EditResult->y(), form.ListBox->y() + form.ListBox->height() + t);
  EXPECT_EQ(form.height(), form.panel->y() + form.panel->height() + t);

  // A typed answer in the field, confirmed with Enter.
  test::RespondToModal([&](QWidget*) {
    // The fourth argument true leaves the field editable, and the third argument fills it.
    EXPECT_EQ(form.EditResult->text(), "first");
    form.EditResult->setText("own");
    test::PressKey(form.EditResult, Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.AskChoice("pick", choices, "first", true, cancelled), "own");

  // Double-click confirms the item; Escape in the field cancels and empties it.
  test::RespondToModal([&](QWidget*) {
    // With false the field is read-only, so only the list can answer; a double-click confirms item
    // 0.
    EXPECT_TRUE(form.EditResult->isReadOnly());
    emit form.ListBox->itemDoubleClicked(form.ListBox->item(0));
  });
  EXPECT_EQ(dialogs.AskChoice("pick", choices, "", false, cancelled), "apple");
  // After the call the field is editable again, so read-only mode does not carry over to the next
  // call.
  EXPECT_FALSE(form.EditResult->isReadOnly());
  test::RespondToModal([&](QWidget*) { test::PressKey(form.EditResult, Qt::Key_Escape); });
  // Escape in the field gives "" and cancelled, and also empties the field although it began as
  // "x".
  EXPECT_EQ(dialogs.AskChoice("pick", choices, "x", true, cancelled), "");
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(form.EditResult->text(), "");
  test::RespondToModal([](QWidget* dialog) { dialog->close(); });
  dialogs.AskChoice("pick", choices, "x", true, cancelled);
  EXPECT_TRUE(cancelled);
}

// ---- memo ----

TEST_F(DialogForms, MemoKeepsTheTextOnCloseAndEmptiesItOnCancel) {
  TfrmMemoDialog& form = dialogs.MemoDialog();
  EXPECT_EQ(form.width(), 412);
  EXPECT_EQ(form.height(), 323);
  bool cancelled = true;
  // The memo shows CRLF as LF. Closing the window keeps the edit rather than cancelling, and the
  // answer comes back with CRLF line ends.
  test::RespondToModal([&](QWidget* dialog) {
    EXPECT_EQ(form.Memo->toPlainText(), "a\nb");
    form.Memo->appendPlainText("c");
    dialog->close();
  });
  EXPECT_EQ(dialogs.EditMemo("a\r\nb", cancelled), "a\r\nb\r\nc");
  EXPECT_FALSE(cancelled);
  // Cancel gives "" and sets cancelled.
  test::RespondToModal([&](QWidget*) { form.btnCancel->click(); });
  EXPECT_EQ(dialogs.EditMemo("text", cancelled), "");
  EXPECT_TRUE(cancelled);
  test::RespondToModal([&](QWidget*) { form.btnOK->click(); });
  // Shift JIS text passes through unchanged.
  EXPECT_EQ(dialogs.EditMemo(SJ("日本語"), cancelled), SJ("日本語"));
  EXPECT_FALSE(cancelled);
  // ShowMemo sets the window title to its second argument and returns the memo text.
  test::RespondToModal([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "log");
    form.btnOK->click();
  });
  EXPECT_EQ(dialogs.ShowMemo("kept", "log"), "kept");
}

// Escape in the memo cancels as in every dialog; Tab leaves the memo for
// the buttons (no tab character), where Enter presses OK.
TEST_F(DialogForms, MemoCancelsOnEscapeAndTabReachesTheButtons) {
  TfrmMemoDialog& form = dialogs.MemoDialog();
  // `cancelled` starts false, so true afterwards shows that Escape set it.
  bool cancelled = false;
  test::RespondToModal([&](QWidget*) {
    form.Memo->appendPlainText("edited");
    test::PressKey(form.Memo, Qt::Key_Escape);
  });
  EXPECT_EQ(dialogs.EditMemo("text", cancelled), "");
  EXPECT_TRUE(cancelled);
  QWidget* afterTab = nullptr;
  test::RespondToModal([&](QWidget*) {
    form.Memo->setFocus();
    // Tab is sent with its tab character as text; the focus must leave the memo rather than insert
    // it.
    test::PressKey(form.Memo, Qt::Key_Tab, QStringLiteral("\t"));
    afterTab = form.focusWidget();
    // Tab goes on until OK or the memo has the focus, so the loop ends even if the focus cycles
    // without reaching OK.
    while (form.focusWidget() != form.btnOK && form.focusWidget() != form.Memo) {
      test::PressKey(form.focusWidget(), Qt::Key_Tab);
    }
    test::PressKey(form.focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.EditMemo("text", cancelled), "text");
  EXPECT_FALSE(cancelled);
  // `afterTab` was taken right after the first Tab.
  EXPECT_NE(afterTab, form.Memo) << "Tab stayed in the memo";
}

TEST_F(DialogForms, MemoLoadsAndSavesShiftJisFiles) {
  TfrmMemoDialog& form = dialogs.MemoDialog();
  const QString path = QDir::tempPath() + "/nura-memo-test.txt";
  // Saving and loading back must give the same Shift JIS bytes, CRLF included.
  form.SetText(SJ("一行目\r\n二行目"));
  ASSERT_TRUE(form.SaveFile(path));
  form.SetText("");
  ASSERT_TRUE(form.LoadFile(path));
  EXPECT_EQ(form.Text(), SJ("一行目\r\n二行目"));
  QFile::remove(path);
  // Once the file is gone, LoadFile reports false.
  EXPECT_FALSE(form.LoadFile(path));
}

// ---- button choice ----

TEST_F(DialogForms, ButtonChoiceSizesSideBySideAndStacked) {
  TfrmSelectButton& form = dialogs.SelectButton();
  // " ok \r\n" yields one button sized by "ok", so the spaces and the empty line after the CRLF do
  // not count.
  ASSERT_TRUE(form.SetupChoices("", " ok \r\n", 640));
  const QFontMetrics metrics(form.Label1->font());
  // Button width is 1.3 × max(30, text advance); an advance of 14 gives lround(39) = 39. The step
  // is 2 font heights, so a 15-pixel font gives 30 and a button height of 24.
  const int b = static_cast<int>(std::lround(1.3 * std::max(30, metrics.horizontalAdvance("ok"))));
  const int step = static_cast<int>(std::lround(2.0 * metrics.height()));
  ASSERT_EQ(form.Buttons().size(), 1u);
  EXPECT_EQ(form.width(), b + 16);
  EXPECT_EQ(form.Buttons()[0]->width(), b);
  EXPECT_EQ(form.Buttons()[0]->height(), static_cast<int>(std::lround(0.8 * step)));
  // One row of buttons takes one step, plus the label and its top margin above and below.
  EXPECT_EQ(form.height(), step + 2 * form.Label1->y() + form.Label1->height());

  // A long message widens the one-choice dialog to the label.
  ASSERT_TRUE(form.SetupChoices(QString(60, 'M'), "ok", 640));
  // The window follows the label's right edge plus 8.
  EXPECT_EQ(form.width(), form.Label1->x() + form.Label1->width() + 8);

  // A narrow main window stacks the buttons.
  ASSERT_TRUE(form.SetupChoices("", "a\r\nb\r\nc", 100));
  ASSERT_EQ(form.Buttons().size(), 3u);
  EXPECT_EQ(form.Buttons()[1]->y() - form.Buttons()[0]->y(), step);
  EXPECT_EQ(form.height(), 3 * step + form.Label1->height() + 2 * form.Label1->y());

  QString many;
  for (int i = 0; i < 21; ++i) many += QString::number(i) + "\n";
  // Twenty-one choices are refused, and SetupChoices returns false.
  EXPECT_FALSE(form.SetupChoices("", many, 640));
}

TEST_F(DialogForms, ButtonChoiceGivesTheCaptionOrNothingWhenClosed) {
  TfrmSelectButton& form = dialogs.SelectButton();
  // Clicking the second button answers with its caption.
  test::RespondToModal([&](QWidget*) { form.Buttons()[1]->click(); });
  EXPECT_EQ(dialogs.AskButtons("?", "", {"yes", "no"}), "no");
  // Closing gives "" and sets the form's `cancelled` field.
  test::RespondToModal([](QWidget* dialog) { dialog->close(); });
  EXPECT_EQ(dialogs.AskButtons("?", "", {"yes", "no"}), "");
  EXPECT_TRUE(form.cancelled);
}

// The first button has the focus and shows it; Enter chooses the button
// that has the focus, also after Tab moved it.
TEST_F(DialogForms, ButtonChoiceTakesEnterOnTheFocusedButton) {
  TfrmSelectButton& form = dialogs.SelectButton();
  bool focused = false, shown = false;
  test::RespondToModal([&](QWidget* dialog) {
    focused = form.focusWidget() == form.Buttons()[0];
    // WA_KeyboardFocusChange is what lets the style draw the focus frame on the first button.
    shown = dialog->testAttribute(Qt::WA_KeyboardFocusChange);
    test::PressKey(form.focusWidget(), Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.AskButtons("?", "", {"yes", "no", "maybe"}), "yes");
  EXPECT_TRUE(focused);
  EXPECT_TRUE(shown) << "the focus frame is not drawn";
  test::RespondToModal([&](QWidget*) {
    // Tab moves the focus to "no", and keypad Enter chooses that button.
    test::PressKey(form.focusWidget(), Qt::Key_Tab);
    test::PressKey(form.focusWidget(), Qt::Key_Enter);
  });
  EXPECT_EQ(dialogs.AskButtons("?", "", {"yes", "no", "maybe"}), "no");
}

}  // namespace
}  // namespace nura
