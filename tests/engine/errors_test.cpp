#include "engine/errors.h"

#include <gtest/gtest.h>

#include "platform/sjis.h"

namespace nura {
namespace {

class TLogDialogs : public TDialogHost {
 public:
  std::vector<std::string> logs;
  void ShowMessage(const std::string&, const std::string&) override {}
  void ShowWarning(const std::string&, const std::string&) override {}
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::string AskButtons(const std::string&, const std::string&,
                         const std::vector<std::string>&) override { return ""; }
  std::string AskInput(const std::string&, const std::string&, bool&) override { return ""; }
  ErrorChoice ShowErrorDialog(const std::string& log) override {
    logs.push_back(log);
    return ErrorChoice::Continue;
  }
};

TEST(Errors, MessagesAreFormattedOnce) {
  ErrorLog().clear();
  // Script text holding "%" is an argument, never a format.
  const std::string text = FormatText(SJ("\"%s\"は未定義の命令です。%d"), "10%3%s", 7);
  EXPECT_EQ(text, SJ("\"10%3%s\"は未定義の命令です。7"));
  EXPECT_EQ(FormatText("%d%% %x %s"), "%d% %x %s");
  const std::string message = FormatErrorMessage(SJ("C:\\a%s\\ソ%d.nrs"), 12, text);
  EXPECT_EQ(message, SJ("[エラー] ソ%d.nrs(12行目): \"10%3%s\"は未定義の命令です。7"));
  ENura e = ENura::CreateFmt(SJ("%sの%s"), message, std::string("x%s"));
  EXPECT_EQ(std::string(e.what()), message + SJ("の") + "x%s");
  EXPECT_EQ(ErrorLog(), std::string(e.what()) + "\r\n");
  EXPECT_EQ(SjisFileName("dir/sub/"), "");
}

TEST(Errors, WarningsGoToTheLogAndShowOnlyInDebugMode) {
  TLogDialogs dialogs;
  SetDialogs(&dialogs);
  ErrorLog().clear();
  EXPECT_FALSE(ReportWarning("a.nrs", 3, "w1", false));
  EXPECT_TRUE(dialogs.logs.empty());
  ENura("e1");
  EXPECT_EQ(ReportWarning("a.nrs", 4, "w2", true), ErrorChoice::Continue);
  ASSERT_EQ(dialogs.logs.size(), 1u);
  EXPECT_EQ(dialogs.logs[0], SJ("[注　意] a.nrs(3行目): w1\r\ne1\r\n[注　意] a.nrs(4行目): w2\r\n"));
  SetDialogs(nullptr);
  ErrorLog().clear();
}

// Errors that nobody shows (ignored errors in a loop) keep only the log's
// last part: its first line says that earlier entries were dropped, and
// every entry in it stands whole.
TEST(Errors, TheLogKeepsItsLastPart) {
  ErrorLog().clear();
  const std::string entry = SJ("[エラー] a.nrs(7行目): \"謎\"は未定義の命令です。");
  for (int i = 0; i < 20000; ++i) ENura(entry + std::to_string(i));
  ReportWarning("a.nrs", 8, "w", false);
  const std::string& log = ErrorLog();
  EXPECT_LE(log.size(), kErrorLogBound + kErrorLogBound / 4 + 256);
  EXPECT_GE(log.size(), kErrorLogBound / 2);
  const std::string dropped = SJ("（これより前のエラーは省略しました）\r\n");
  ASSERT_EQ(log.compare(0, dropped.size(), dropped), 0);
  EXPECT_EQ(log.compare(dropped.size(), entry.size(), entry), 0);  // an entry whole
  EXPECT_EQ(log.find(dropped, 1), std::string::npos);
  const std::string last = entry + "19999\r\n" + SJ("[注　意] a.nrs(8行目): w\r\n");
  EXPECT_EQ(log.substr(log.size() - last.size()), last);

  // An entry longer than the bound (an error quoting a huge expression)
  // keeps its head, cut at a character start, alone or after the note.
  std::string deep;
  while (deep.size() < 2 * kErrorLogBound) deep += SJ("深");
  for (const bool alone : {true, false}) {
    // Heads of both parities: a cut by bytes would split a character once.
    const std::string head = SJ("[エラー] a.nrs(9行目): 計算式の入れ子が深すぎます。") + (alone ? "(" : "((");
    if (alone) ErrorLog().clear();
    ENura(head + deep);
    const std::string& huge = ErrorLog();
    EXPECT_EQ(huge.compare(0, dropped.size(), dropped) == 0, !alone);
    const size_t at = huge.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LE(huge.size(), kErrorLogBound + dropped.size() + 8);
    const std::string ending = SJ("深…") + "\r\n";
    EXPECT_EQ(huge.substr(huge.size() - ending.size()), ending);
    EXPECT_EQ((huge.size() - at - head.size() - 4) % 2, 0u);  // whole characters
  }
  ErrorLog().clear();
}

}  // namespace
}  // namespace nura
