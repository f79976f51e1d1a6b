// Scripts made to break the statement reader: very long lines, long chains
// of phrases, and runs ended from inside the statements that keep their
// reading for the next time.
#include <chrono>
#include <string>

#include "engine_fixture.h"

namespace nura::test {
namespace {

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A chain of 10,000 phrases on one line is read word by word, not by
// recursion: it ends with the error of its statement, and the next
// statement is not reached.
TEST_F(EngineTest, LongPhraseChainEndsWithAnError) {
  ASSERT_TRUE(Run(Repeated("Aの ", 10000) + "Bは 1\n「次」と言う\n"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_NE(dialogs.errorLogs[0].find("は未定義の命令です。"), std::string::npos);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(engine.Base().args.Count(), 0);
}

// Words written without blanks on one long line: each is found without
// scanning the rest of the line again, so 6,000 of them take well under
// the seconds a rescan of the rest per word took.
TEST_F(EngineTest, LongLineIsReadQuickly) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run(Repeated("Aの", 6000) + "\n"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_LT(seconds, 5.0);
}

// A word of 40,000 "の" phrases whose owners name no word is read in one
// pass: a scan from its start for each "の" took seconds.
TEST_F(EngineTest, LongWordOfPhrasesIsReadQuickly) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run("A=" + Repeated("xの", 40000) + "y\n"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(dialogs.errorLogs.empty());
  EXPECT_EQ(Var("A"), Repeated("xの", 40000) + "y");
  EXPECT_LT(seconds, 5.0);
}

// An element whose key is missing is looked up once more by its key
// expanded; a value that reads itself that way (of a hash or of a text
// variable's lines) ends with the nesting error, never the end of the stack.
TEST_F(EngineTest, ElementKeysThatExpandToThemselvesEndWithAnError) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("Hの(\"x\")=`Hの(Hの(\"x\"))`\nA=Hの(Hの(\"x\"))\nT=`x=Tの(Tの(x))`\nB=Tの(Tの(x))\n「次」と言う\n"));
  ASSERT_EQ(dialogs.errorLogs.size(), 2u);
  EXPECT_NE(dialogs.errorLogs[1].find("(2行目): 計算式に誤りがあります。計算式の入れ子が深すぎます。"), std::string::npos)
      << dialogs.errorLogs[1];
  EXPECT_NE(dialogs.errorLogs[1].find("(4行目): 計算式に誤りがあります。計算式の入れ子が深すぎます。"), std::string::npos)
      << dialogs.errorLogs[1];
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"次"});
}

// A statement that fails is skipped with its groups, over lines too; groups
// that never close are looked for to the end of the text once, not again
// from each later "(" of the line (that took seconds per error).
TEST_F(EngineTest, FailedStatementsWithUnclosedGroupsAreSkippedQuickly) {
  dialogs.choice = ErrorChoice::Continue;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run(Repeated("謎 " + Repeated("(", 3000) + "\n", 20) + "「次」と言う\n"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(dialogs.errorLogs.size(), 20u);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"次"});
  EXPECT_LT(seconds, 5.0);
}

// Calls written in the arguments of calls, 3,000 deep: the nesting is an
// error of the statement, never the end of the stack.
TEST_F(EngineTest, DeeplyNestedCallFormsEndWithAnError) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("A=" + Repeated("戻る(", 3000) + Repeated(")", 3000) + "\n「次」と言う\n"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_NE(dialogs.errorLogs[0].find("計算式の入れ子が深すぎます。"), std::string::npos) << dialogs.errorLogs[0];
  EXPECT_EQ(dialogs.messages, std::vector<std::string>{"次"});
}

// "終わり" frees the program text while the statement that ran it still
// stands in it: a one-line もし, a loop body, a switch arm, an else branch
// and a label all end cleanly (AddressSanitizer checks the reads).
TEST_F(EngineTest, EndInsideKeptStatements) {
  const char* scripts[] = {
      "もし 1ならば 終わり\n「後」と言う\n",
      "もし1ならば終わり\n",
      "もし 1ならば 「前」と言って終わり\n",
      "もし 0ならば「a」と言う\n違えば 終わり\n",
      "3回\n　　終わり\n",
      "「a\nb」を反復\n　　終わり\n",
      "Iを1から3まで繰り返す\n  もし 1ならば 終わり\n",
      "1で条件分岐\n  1の時、終わり\n",
      "*f\nもし1ならば終わり\n",
  };
  for (const char* script : scripts) {
    dialogs.messages.clear();
    ASSERT_TRUE(Run(script)) << script;
    EXPECT_TRUE(dialogs.errorLogs.empty()) << script << dialogs.errorLogs[0];
    for (const std::string& said : dialogs.messages) EXPECT_NE(said, "後") << script;
  }
}

// A call form whose word enters a block (here "もし" read as an operand)
// takes the cursor into the block's copy: the operand's reading goes on
// only in the text the call form was given. The faulty reckoning showed
// for some line lengths only, so the line is tried at a run of lengths
// (AddressSanitizer checks the reads).
TEST_F(EngineTest, CallFormThatEntersABlock) {
  dialogs.choice = ErrorChoice::Continue;
  for (int digits = 1; digits <= 40; ++digits) {
    const std::string literal = "「" + std::string(static_cast<size_t>(digits), '9') + "」";
    const std::string lines[] = {
        "(もし(1400)がA超ならば(;(99" + literal +
            ")を反);違えば設定;83の 標準偏差値;それと言う;もし回数>3ならば抜ける;「{1+2}」に入れる)\n",
        "(もし(1)が1ならば(" + literal + "と言う);違えば「b」と言う;それと言う)\n「後」と言う\n",
    };
    for (const std::string& line : lines) {
      dialogs.messages.clear();
      ASSERT_TRUE(Run(line)) << line;
      EXPECT_EQ(engine.NestedRunDepth(), 0) << line;
    }
  }
}

}  // namespace
}  // namespace nura::test
