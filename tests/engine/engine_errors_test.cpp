// The engine's side of errors: the reported line, the message, the dialog
// input method.
#include <gtest/gtest.h>

#include "engine/dialogs.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/preprocess.h"
#include "platform/sjis.h"

namespace nura {
namespace {

TEST(EngineErrors, MessagesNameTheStatementsLine) {
  TNuraEngine engine;
  TNuraBase& base = engine.Base();
  std::string source = SJ("A\nB\nC");  // saved on Linux, no line end at the end
  PreprocessSource(source, "x.nrs");
  base.SetFileName(SJ("/home/u/ソ%s.nrs"));
  TextRef text = MakeText(source);
  base.cursor = TextPos(text, text->c_str() + text->find('B'));
  EXPECT_EQ(engine.FormatErrorMessage("10%3"), SJ("[エラー] ソ%s.nrs(2行目): 10%3"));
  base.cursor = TextPos(text, text->c_str() + text->find('C'));
  EXPECT_EQ(engine.CurrentLine(), 3);
  EXPECT_EQ(base.line, 3);
  base.cursor.Reset();
  EXPECT_EQ(engine.CurrentLine(), 3);  // no cursor: the held line
  ErrorLog().clear();
  EXPECT_FALSE(engine.ReportWarning("w"));  // no dialog without "-debug"
  EXPECT_EQ(ErrorLog(), SJ("[注　意] ソ%s.nrs(3行目): w\r\n"));
  ErrorLog().clear();
}

TEST(EngineErrors, DialogImeMode) {
  TNuraEngine engine;
  EXPECT_EQ(engine.GetDialogImeMode(3), TImeMode::KatakanaFull);
  EXPECT_EQ(engine.GetDialogImeMode(9), TImeMode::Closed);
  EXPECT_EQ(engine.GetDialogImeMode(-1), TImeMode::Closed);  // no variable
  engine.Base().AddVariable(SJ("ダイアログIMEの状態"), "2", "");
  EXPECT_EQ(engine.GetDialogImeMode(-1), TImeMode::Hiragana);
  engine.Base().AddVariable(SJ("ダイアログIMEの状態"), "2x", "");
  EXPECT_EQ(engine.GetDialogImeMode(-1), TImeMode::Closed);
  EXPECT_EQ(engine.GetDialogImeMode(1), TImeMode::Open);
}

// The progress window on a terminal: the text cut at a whole character to
// leave room for the bar in a line narrower than the terminal.
TEST(ConsoleProgress, TextAndBarFitTheTerminal) {
  EXPECT_EQ(ConsoleProgressLine("get", 50, 80), "get [##########          ]  50%");
  EXPECT_EQ(ConsoleProgressLine("x", 150, 80), "x [####################] 100%");
  EXPECT_EQ(ConsoleProgressLine("x", -3, 80), "x [                    ]   0%");
  const std::string wide = SJ("あいうえお");
  const std::string bar = " [                    ]   0%";
  for (int columns = 1; columns < 45; ++columns) {
    const std::string line = ConsoleProgressLine(wide, 0, columns);
    const size_t text = line.size() - bar.size();
    EXPECT_EQ(text % 2, 0u) << columns;  // never half a character
    EXPECT_TRUE(line.size() < static_cast<size_t>(columns) || text == 0) << columns;
  }
  EXPECT_EQ(ConsoleProgressLine(wide, 0, 35), SJ("あいう") + bar);
}

}  // namespace
}  // namespace nura
