// Loop bodies kept once per body text and followed from the loop's frame:
// every round still does what reading the text would do, wherever the body
// came from and however the run enters or leaves it.
#include <cctype>

#include "common/run_program.h"
#include "engine_fixture.h"

namespace nura::test {
namespace {

using Strings = std::vector<std::string>;

// The line and the words of each error in the last error log.
std::string ErrorLines(const RecordingDialogs& dialogs) {
  std::string lines;
  if (dialogs.errorLogs.empty()) return lines;
  const std::string& log = dialogs.errorLogs.back();
  for (size_t at = log.find("行目"); at != std::string::npos; at = log.find("行目", at + 1)) {
    size_t from = at;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(log[from - 1]))) --from;
    lines += log.substr(from, at - from) + ";";
  }
  return lines;
}

TEST_F(EngineTest, KeptBodiesOfTextRunsAndIncludedFiles) {
  const std::string dir = test::MakeTempFolder() + "/";
  test::WriteSjisFile(dir + "inc.nrs", "C=0\r\n4回(\r\nC=C+3\r\n)\r\nCと言う\r\n");
  // Each text twice: the second run follows what the first one kept.
  ASSERT_TRUE(Run("2回(「B=0;5回(B=B+2);Bと言う」をぬらせらする)\n"
                  "「" + dir + "inc.nrs」を取り込む\n「" + dir + "inc.nrs」を取り込む"));
  EXPECT_TRUE(dialogs.errorLogs.empty()) << dialogs.errorLogs[0];
  EXPECT_EQ(dialogs.messages, (Strings{"10", "10", "12", "12"}));
}

TEST_F(EngineTest, JumpsIntoBlocksAroundKeptBodies) {
  // Into the middle of the block the jump stands in: the kept inner loop
  // runs from there every round.
  ASSERT_TRUE(Run("A=0\n3回(\n  中へ飛ぶ\n  A=A+100\n*中\n  2回(A=A+1)\n)\nAと言う"));
  EXPECT_EQ(dialogs.messages, Strings{"6"});
  // From outside into a loop's block: its statements run as top-level
  // ones, and its closing bracket is no statement.
  dialogs.messages.clear();
  ASSERT_TRUE(Run("A=0\n中へ飛ぶ\n3回(\n  「a」と言う\n*中\n  A=A+1\n)\nAと言う"));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(ErrorLines(dialogs), "7;");
}

TEST_F(EngineTest, LabelJumpLeavesLoopsWithKeptBodies) {
  ASSERT_TRUE(Run("A=0\n10回(\n  3回(A=A+1)\n  もしA>=6ならば(外へ飛ぶ)\n)\n*外\nAと言う\n"
                  "3回(A=A+1)\nAと言う\nIを1から5まで繰り返す(A=A+I)\nAと言う"));
  EXPECT_TRUE(dialogs.errorLogs.empty()) << dialogs.errorLogs[0];
  EXPECT_EQ(dialogs.messages, (Strings{"6", "9", "24"}));
  EXPECT_EQ(engine.Base().runControl.Count(), 0);
}

TEST_F(EngineTest, NestedLoopsOfEachKindWithKeptBodies) {
  ASSERT_TRUE(Run("S=0\nIを1から3まで繰り返す(\n  「x\ny」を反復(\n    A=0\n    「A<2」でループ(A=A+1)\n"
                  "    2回(S=S+A)\n    2回(\n      S=S+回数\n    )\n  )\n)\nSと言う\n回数と言う\nIと言う"));
  EXPECT_TRUE(dialogs.errorLogs.empty()) << dialogs.errorLogs[0];
  // Each of the 6 inner rounds adds 2*2 and 1+2; the count is the last
  // loop's, the loop variable its last value.
  EXPECT_EQ(dialogs.messages, (Strings{"42", "2", "3"}));
}

// A kept body whose assignment can no longer be computed at once (a
// division by zero) is read from its text again: the error names its line,
// on the first round after the change and on every round after it.
TEST_F(EngineTest, ErrorsInKeptBodiesReportTheirLine) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("B=1\nA=0\n2回(\n  3回(\n    A=A+6/B\n  )\n  B=0\n)\nAと言う\n2回(A=A+1)\n謎"));
  EXPECT_EQ(dialogs.messages, Strings{"18"});
  EXPECT_EQ(ErrorLines(dialogs), "5;5;5;11;");
}

}  // namespace
}  // namespace nura::test
