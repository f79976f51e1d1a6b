// The conversational commands with the dialog windows, answered by a
// responder: the answer in "それ", its annotation and the cancel value.
#include "commands/dialog_commands.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include "engine/control_commands.h"
#include "engine/engine.h"
#include "engine/vocabulary.h"
#include "gui/dialog_forms.h"
#include "gui/dialog_responder.h"
#include "gui/font_dialog.h"
#include "gui/qt_dialogs.h"
#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"
#include "common/qt_app.h"
#include <QDir>

namespace nura {
namespace {

// The fixture installs its TQtDialogs as the dialogs every command uses, before the commands are
// registered. TearDown clears them so that no later test reaches these dialogs once they are
// destroyed. The hook registers the built-in words for each run.
class DialogCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureQtApplication();
    SetDialogs(&dialogs);
    RegisterControlCommands();
    RegisterDialogCommands();
    engine.SetRegistrationHook([](TNuraEngine& e) { RegisterBuiltinWords(e); });
  }
  void TearDown() override { SetDialogs(nullptr); }

  // Scripts are written in UTF-8 and run as Shift-JIS. Result reads "それ" back as UTF-8, and Kind
  // gives its annotation ("e" for a number, "s" for text in these cases).
  void Run(const std::string& utf8) {
    engine.PrepareRun(SJ(utf8), "t.nrs");
    engine.Run();
  }
  std::string Result() { return SjisToUtf8(engine.ResultNode()->Value()); }
  std::string Kind() { return engine.ResultNode()->Annotation(); }

  TQtDialogs dialogs;
  TNuraEngine engine;
};

// Types `text` into the input box and presses Enter.
void AnswerInput(TQtDialogs& dialogs, const QString& text) {
  // The responder must be set before Run, because the command's modal dialog calls it while the
  // script waits.
  test::RespondToModal([&dialogs, text](QWidget*) {
    dialogs.InputBox().edtInput->setText(text);
    test::PressKey(dialogs.InputBox().edtInput, Qt::Key_Return);
  });
}

// A numeric answer is annotated "e" and any other answer "s". Without a prompt argument, the
// default prompt is shown.
TEST_F(DialogCommands, AskAnnotatesNumbersAndTextAndUsesTheDefaultPrompt) {
  AnswerInput(dialogs, "12");
  Run("「数は？」と尋ねる\r\n");
  EXPECT_EQ(Result(), "12");
  EXPECT_EQ(Kind(), "e");
  EXPECT_EQ(dialogs.InputBox().lblMsg->text(), SjisToQString(SJ("数は？")));
  AnswerInput(dialogs, "a12");
  Run("尋ねる\r\n");
  EXPECT_EQ(Result(), "a12");
  EXPECT_EQ(Kind(), "s");
  EXPECT_EQ(dialogs.InputBox().lblMsg->text(), SjisToQString(SJ("入力してください。")));
}

// The checks inside the responder see the dialog while it is open. Escape cancels, so "それ" takes
// ダイアログキャンセルの値.
TEST_F(DialogCommands, AskStartsWithTheInitialValueAndCancelsToTheCancelValue) {
  test::RespondToModal([this](QWidget*) {
    EXPECT_EQ(dialogs.InputBox().edtInput->text(), SjisToQString(SJ("初期")));
    test::PressKey(dialogs.InputBox().edtInput, Qt::Key_Escape);
  });
  Run("ダイアログ初期値=「初期」\r\nダイアログキャンセルの値=「キャンセル」\r\n「?」と尋ねる\r\n");
  EXPECT_EQ(Result(), "キャンセル");
}

TEST_F(DialogCommands, ChoiceListSplitsTheChoicesAndKeepsTheAnnotation) {
  test::RespondToModal([this](QWidget*) {
    QListWidget* list = dialogs.SelectDialog().ListBox;
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), SjisToQString(SJ("赤")));
    EXPECT_EQ(list->item(2)->text(), SjisToQString(SJ("緑")));
    emit list->itemDoubleClicked(list->item(1));
  });
  // Both the full-width and the one-byte bar separate choices. "それ" was 5 before, and the chosen
  // "青" keeps that "e" annotation.
  Run("それ=5\r\n「色は？」が「赤｜青|緑」のどれか尋ねる\r\n");
  EXPECT_EQ(Result(), "青");
  EXPECT_EQ(Kind(), "e");
}

TEST_F(DialogCommands, ChoiceListCancelGivesTheCancelValue) {
  test::RespondToModal([this](QWidget*) {
    EXPECT_EQ(dialogs.SelectDialog().EditResult->text(), SjisToQString(SJ("黄")));
    test::PressKey(dialogs.SelectDialog().ListBox, Qt::Key_Escape);
  });
  Run("ダイアログ初期値=「黄」\r\nダイアログキャンセルの値=「キャンセル」\r\n"
      "「色は？」が「赤|青」のどれか尋ねる\r\n");
  EXPECT_EQ(Result(), "キャンセル");
}

TEST_F(DialogCommands, SelectFromListHasAReadOnlyAnswer) {
  test::RespondToModal([this](QWidget*) {
    // Typing "b" in the list selects that item. After the command the answer field is editable
    // again.
    EXPECT_TRUE(dialogs.SelectDialog().EditResult->isReadOnly());
    test::PressKey(dialogs.SelectDialog().ListBox, Qt::Key_B, "b");
    test::PressKey(dialogs.SelectDialog().ListBox, Qt::Key_Return);
  });
  Run("「どれ？」を「a|b|c」のリストから選択\r\n");
  EXPECT_EQ(Result(), "b");
  EXPECT_FALSE(dialogs.SelectDialog().EditResult->isReadOnly());
}

TEST_F(DialogCommands, MemoGivesTheTextOrTheCancelValueAsText) {
  // Closing the window keeps the edited text, and the lines are joined with CRLF. Cancel gives the
  // cancel value annotated "s", even though it is 3.
  test::RespondToModal([this](QWidget* dialog) {
    dialogs.MemoDialog().Memo->appendPlainText("2");
    dialog->close();
  });
  Run("「1」のメモ記入\r\n");
  EXPECT_EQ(Result(), "1\r\n2");
  EXPECT_EQ(Kind(), "s");
  test::RespondToModal([this](QWidget*) { dialogs.MemoDialog().btnCancel->click(); });
  Run("ダイアログキャンセルの値=3\r\n「1」のメモ記入\r\n");
  EXPECT_EQ(Result(), "3");
  EXPECT_EQ(Kind(), "s");
}

TEST_F(DialogCommands, SayCutsLongMessagesAndLeavesTheResult) {
  test::RespondToModal([this](QWidget* dialog) {
    const QString shown = dialogs.MsgBox().Message();
    // 5000 characters are cut to 4095 and followed by "...". Saying leaves "それ" unchanged.
    EXPECT_EQ(shown.size(), 4095 + 3);
    EXPECT_TRUE(shown.endsWith("x..."));
    test::PressKey(dialog, Qt::Key_Return);
  });
  Run("それ=7\r\n「" + std::string(5000, 'x') + "」と言う\r\n");
  EXPECT_EQ(Result(), "7");
}

TEST_F(DialogCommands, ThreeWayMapsTheButtonsAndColourCancelGivesTheCancelValue) {
  // The Cancel button of the three-way box maps to 2, a number. Closing the colour dialog counts
  // as cancel.
  test::RespondToModal([](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Cancel)->click();
  });
  Run("「保存？」と三択\r\n");
  EXPECT_EQ(Result(), "2");
  EXPECT_EQ(Kind(), "e");
  test::RespondToModal([](QWidget* dialog) {
    ASSERT_NE(qobject_cast<QColorDialog*>(dialog), nullptr);
    dialog->close();
  });
  Run("ダイアログキャンセルの値=-1\r\n色選択\r\n");
  EXPECT_EQ(Result(), "-1");
}

// "フォント選択" opens on the font of 文字書体 and 文字サイズ, lists each
// family once and plainly, and gives the plain family name back.
TEST_F(DialogCommands, FontChoiceOpensOnTheCurrentFontAndGivesThePlainFamily) {
  QStringList listed;
  test::RespondToModal([&](QWidget* dialog) {
    TfrmFontDialog& form = dialogs.FontDialog();
    EXPECT_EQ(dialog, &form);
    EXPECT_EQ(form.edtFamily->text().toStdString(), "ＭＳ 明朝");
    EXPECT_EQ(form.lstFamily->currentItem()->text().toStdString(), "ＭＳ 明朝");
    EXPECT_EQ(form.edtSize->text(), "20");
    EXPECT_EQ(form.lstStyle->currentItem()->text().toStdString(), "標準");
    EXPECT_FALSE(form.chkUnderline->isChecked());
    // Family names are gathered inside the responder and checked after the run: each appears once,
    // and none has a bracketed suffix.
    for (int row = 0; row < form.lstFamily->count(); ++row) listed << form.lstFamily->item(row)->text();
    form.btnOk->click();
  });
  Run("文字書体=「ＭＳ 明朝」\n文字サイズ=20\nフォント選択\n");
  EXPECT_EQ(Result(), "ＭＳ 明朝||20");
  EXPECT_EQ(Kind(), "s");
  EXPECT_EQ(listed.size(), QSet<QString>(listed.begin(), listed.end()).size()) << "a family listed twice";
  for (const QString& name : listed) EXPECT_FALSE(name.contains('[')) << name.toStdString();
  EXPECT_TRUE(listed.contains(QString::fromUtf8("Noto Sans CJK JP")));

  // A family that several foundries make (Qt names it once per foundry),
  // with a style, a decoration and a typed size.
  QString shared;
  // Finds a family that Qt names with a " [...]" suffix and keeps the part before it. Noto Sans
  // CJK JP is the fallback when there is none.
  for (const QString& family : QFontDatabase::families()) {
    if (family.contains(QStringLiteral(" ["))) {
      shared = family.left(family.indexOf(QStringLiteral(" [")));
      break;
    }
  }
  if (shared.isEmpty()) shared = QString::fromUtf8("Noto Sans CJK JP");
  test::RespondToModal([&](QWidget*) {
    TfrmFontDialog& form = dialogs.FontDialog();
    EXPECT_EQ(form.edtFamily->text().toStdString(), "ＭＳ ゴシック");  // the settings' defaults
    EXPECT_EQ(form.edtSize->text(), "12");
    form.edtFamily->clear();
    QTest::keyClicks(form.edtFamily, shared);
    ASSERT_NE(form.lstFamily->currentItem(), nullptr);
    EXPECT_EQ(form.lstFamily->currentItem()->text(), shared);
    form.lstStyle->setCurrentRow(3);  // 太字 斜体
    form.chkUnderline->setChecked(true);
    form.edtSize->clear();
    QTest::keyClicks(form.edtSize, "9");
    QTest::keyClick(form.edtSize, Qt::Key_Return);
  });
  Run("フォント選択\n");
  // The answer is family, styles and size joined by "|".
  EXPECT_EQ(Result(), shared.toStdString() + "|太字傾斜下線|9");

  test::RespondToModal([&](QWidget*) { dialogs.FontDialog().btnCancel->click(); });
  Run("ダイアログキャンセルの値=「なし」\nフォント選択\n");
  EXPECT_EQ(Result(), "なし");
}

TEST_F(DialogCommands, SaveDialogAddsTheDefaultExtensionOfTheFilter) {
  const QString folder = QDir::tempPath();
  test::RespondToModal([folder](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    // The filter "CSV|*.csv" becomes the Qt filter "CSV (*.csv)". The chosen name has no
    // extension, so ".csv" is added.
    EXPECT_EQ(files->nameFilters(), QStringList{"CSV (*.csv)"});
    files->selectFile(folder + "/nura_save_test_none");
    QMetaObject::invokeMethod(files, "accept");
  });
  Run("「CSV|*.csv」の書込ファイル選択\r\n");
  EXPECT_EQ(Result(), (folder + "/nura_save_test_none.csv").toStdString());
}

TEST(FileDialogFilter, ExtensionsBecomeFiltersAndWildcardsGiveNoDefaultExtension) {
  const std::string txt = SjisToUtf8(FileDialogFilter(".txt"));
  // An extension with or without a dot gives a filter with an "all files" entry appended.
  EXPECT_EQ(txt, "txt 形式(*.txt)|*.txt|全て(*.*)|*.*");
  EXPECT_EQ(SjisToUtf8(FileDialogFilter("txt")), txt);
  EXPECT_EQ(DefaultExtensionOf(FileDialogFilter("txt")), "txt");
  EXPECT_EQ(DefaultExtensionOf("CSV|*.csv"), "csv");
  // A default extension comes only from a single plain pattern: "*.*", a list joined by ";" and
  // "?" patterns give none.
  EXPECT_EQ(DefaultExtensionOf(SJ("すべて|*.*")), "");
  EXPECT_EQ(DefaultExtensionOf("Text|*.txt;*.log"), "");
  EXPECT_EQ(DefaultExtensionOf("Any|?.x"), "");
  EXPECT_EQ(QtFileFilter(FileDialogFilter("txt")),
            SjisToQString(SJ("txt 形式(*.txt);;全て(*.*)")));
  // Qt form: "|" pairs become "name (patterns)" joined by ";;", and ";" inside a pattern becomes a
  // space.
  EXPECT_EQ(QtFileFilter("Text|*.txt;*.log|All|*"), "Text (*.txt *.log);;All (*)");
}

TEST(FontChoiceText, StylesAndSizeFollowTheName) {
  TFontChoice font;
  font.name = "Sans";
  font.size = 12;
  // The styles field stays empty when no style is set. Size 0 drops the size field and its bar.
  EXPECT_EQ(FontChoiceText(font), "Sans||12");
  font.strikeOut = true;  // no word for strike-out
  EXPECT_EQ(FontChoiceText(font), "Sans||12");
  font.bold = font.italic = true;
  EXPECT_EQ(SjisToUtf8(FontChoiceText(font)), "Sans|太字傾斜|12");
  font.underline = true;
  font.size = 0;
  EXPECT_EQ(SjisToUtf8(FontChoiceText(font)), "Sans|太字傾斜下線");
}

TEST(SplitButtonChoices, LinesOrBackslashN) {
  // Each line is trimmed and empty lines are dropped. A literal backslash followed by "n" also
  // separates choices.
  EXPECT_EQ(SplitButtonChoices(" a \r\nb\r\n\r\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitButtonChoices("a\\nb"), (std::vector<std::string>{"a", "b"}));
  // "ソ" ends in the byte of "\\": followed by "n" it is still one character.
  EXPECT_EQ(SplitButtonChoices(SJ("ソn")), (std::vector<std::string>{SJ("ソn")}));
}

TEST(SplitChoices, BarsAndLineEndsSeparateItems) {
  auto items = [](const std::string& utf8) {
    std::vector<std::string> out;
    for (const auto& item : SplitChoices(SJ(utf8))) out.push_back(SjisToUtf8(item));
    return out;
  };
  EXPECT_EQ(items("赤｜青|緑"), (std::vector<std::string>{"赤", "青", "緑"}));
  EXPECT_EQ(items("a\r\nb\r\n"), (std::vector<std::string>{"a", "b"}));
  // Adjacent bars keep an empty item between them, and empty text gives no items at all.
  EXPECT_EQ(items("a||b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(items("").empty());
  // "ポ" has 0x7C ("|") as its second byte: it is no separator.
  EXPECT_EQ(items("ポ|ソ"), (std::vector<std::string>{"ポ", "ソ"}));
}

}  // namespace
}  // namespace nura
