// Loop bodies kept once per body text and followed from the loop's frame:
// every round still does what reading the text would do, wherever the body
// came from and however the run enters or leaves it.
#include <cctype>
#include <random>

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


// What a run shows: its messages and the lines of its errors.
struct TShown {
  Strings messages;
  std::string errorLines;
  bool operator==(const TShown&) const = default;
  friend void PrintTo(const TShown& shown, std::ostream* out) {
    for (const std::string& message : shown.messages) *out << message << "|";
    *out << " errors at " << shown.errorLines;
  }
};

// Rounds replayed from what earlier rounds decided do what reading the
// body does: each script runs once as it stands and once with "Z=0;" in
// front of the loop's statement, which makes every round take the
// statement loop; both show the same messages and error lines.
class KeptRoundTest : public EngineTest {
 protected:
  TShown Shown(const std::string& script) {
    dialogs.messages.clear();
    dialogs.errorLogs.clear();
    EXPECT_TRUE(Run(script));
    return {dialogs.messages, ErrorLines(dialogs)};
  }
  void ExpectAsRead(const std::string& script, const TShown& expected) {
    const size_t at = script.find("{P}");
    ASSERT_NE(at, std::string::npos);
    std::string kept = script, read = script;
    kept.replace(at, 3, "");
    read.replace(at, 3, "Z=0;");
    EXPECT_EQ(Shown(kept), expected) << kept;
    EXPECT_EQ(Shown(read), expected) << read;
  }
};

TEST_F(KeptRoundTest, BranchesDecidedAgainFromTheirConditions) {
  dialogs.choice = ErrorChoice::Continue;
  // A branch without a block, and branches on lines of their own whose
  // errors name their lines, on every round.
  ExpectAsRead("A=0\n8回({P}もし回数%2=0ならば(A=A+1))\nAと言う", {{"4"}, ""});
  ExpectAsRead("A=0\nB=0\n9回({P}もし回数%3=0ならば(A=A+1)\n  違えば(もし回数%3=1ならば(B=B+2)\n"
               "  違えば(B=B+A/0)))\nA&\",\"&Bと言う\n謎",
               {{"3,6"}, "5;5;5;7;"});
  // A loop variable's loop, and a condition on a text variable.
  ExpectAsRead("S=0\nT=0\nIを1から20まで繰り返す({P}もしI>10ならば(S=S+I)違えば(T=T-I))\nS&\",\"&Tと言う",
               {{"155,-55"}, ""});
  ExpectAsRead("K=\"a\"\nA=0\n6回({P}もし回数=3ならば(K=\"b\")違えば(もしK=\"a\"ならば(A=A+1)違えば(A=A+100)))\nAと言う",
               {{"302"}, ""});
}

TEST_F(KeptRoundTest, RoundsThatCannotBeReplayedAreReadAgain) {
  dialogs.choice = ErrorChoice::Continue;
  // The variable becomes a text, a fraction, a number past fifteen digits.
  ExpectAsRead("A=0\n10回({P}もし回数=5ならば(A=\"x\")違えば(A=A+1))\nAと言う", {{"5"}, ""});
  ExpectAsRead("A=0\n6回({P}もし回数=3ならば(A=A+1/2)違えば(A=A+1))\nAと言う", {{"5.5"}, ""});
  ExpectAsRead("A=999999999999997\n5回({P}A=A+1)\nAと言う", {{"1E15"}, ""});
  // A branch that runs code and enters a word: the rounds after it are
  // kept afresh.
  ExpectAsRead("C=1\nA=0\n10回({P}もし回数=4ならば(「C=5;D=1」をぬらせらする)違えば(A=A+C))\nA&\",\"&Cと言う",
               {{"33,5"}, ""});
  // A division by zero from the sixth round on, in a nested loop.
  ExpectAsRead("B=6\nA=0\n3回(\n  4回({P}A=A+6/B)\n  B=B-3\n)\nAと言う\n謎", {{"12"}, "4;4;4;4;8;"});
}

// Calls run at once do what the label's statements do. Each script runs
// with its loop and label as they stand, with "Z=0;" in front of the call
// (the call is no longer the loop's body alone, so its rounds are not
// replayed), and with a text assignment in front of the statement behind
// 引数取得, where every call enters the label and goes on as the statements
// are read.
class KeptCallTest : public KeptRoundTest {
 protected:
  void ExpectAsCalled(const std::string& script, const TShown& expected) {
    const std::pair<const char*, const char*> variants[] = {{"", ""}, {"Z=0;", ""}, {"Z=0;", "Z=\"z\";"}};
    for (const auto& [body, label] : variants) {
      std::string run = script;
      run.replace(run.find("{P}"), 3, body);
      run.replace(run.find("{Q}"), 3, label);
      EXPECT_EQ(Shown(run), expected) << run;
      EXPECT_EQ(engine.Base().runControl.Count(), 0) << run;
    }
  }
};

TEST_F(KeptCallTest, CallsOfALabelWithAnArgument) {
  const std::string define = "「加算」を「?を」で関数定義\n";
  // Several assignments, one reading what the one before wrote, and "それ"
  // after the calls.
  ExpectAsCalled(define + "T=0\n5回({P}回数を加算)\nT&\",\"&U&\",\"&それと言う\n終わり\n"
                 "*加算\n引数取得\n{Q}T=T+それ\nU=T*2\n戻る",
                 {{"15,30,5"}, ""});
  // A text argument, a value past whole numbers, a label whose statements
  // go on otherwise than with 戻る.
  ExpectAsCalled(define + "S=\"ab\"\nT=0\n3回({P}Sを加算)\nTと言う\n終わり\n*加算\n引数取得\n{Q}T=T&それ\n戻る",
                 {{"0ababab"}, ""});
  ExpectAsCalled(define + "T=999999999999990\n4回({P}回数を加算)\nTと言う\n終わり\n*加算\n引数取得\n{Q}T=T+それ*3\n戻る",
                 {{"1.00000000000002E15"}, ""});
  ExpectAsCalled(define + "T=0\n3回({P}回数を加算)\nTと言う\n終わり\n*加算\n引数取得\n{Q}T=T+それ\nTと言う\n戻る",
                 {{"1", "3", "6", "6"}, ""});
  // Calls in nested loops, and "それ" written by the label.
  ExpectAsCalled(define + "T=0\n3回(\n  2回({P}回数を加算)\n)\nTと言う\n終わり\n*加算\n引数取得\n{Q}T=T*10+それ\n戻る",
                 {{"121212"}, ""});
  ExpectAsCalled(define + "T=0\n10回({P}回数を加算)\nT&\",\"&それと言う\n終わり\n*加算\n引数取得\n{Q}それ=それ*2\nT=T+それ\n戻る",
                 {{"110,20"}, ""});
}

TEST_F(KeptCallTest, ErrorsInAndAfterCallsReportTheirLines) {
  dialogs.choice = ErrorChoice::Continue;
  const std::string define = "「加算」を「?を」で関数定義\n";
  // A division by zero in the label's last round, statements after the loop
  // on its own line and on the line of the call.
  ExpectAsCalled(define + "T=0\n5回({P}回数を加算)\n謎\nTと言う\n終わり\n*加算\n引数取得\n{Q}T=T+60/(5-それ)\n戻る",
                 {{"125"}, "9;4;"});
  ExpectAsCalled(define + "T=0\n4回({P}回数を加算);謎\nTと言う\n終わり\n*加算\n引数取得\n{Q}T=T+それ\n戻る",
                 {{"10"}, "3;"});
  ExpectAsCalled(define + "T=0\n4回(\n{P}回数を加算\n)\n謎\nTと言う\n終わり\n*加算\n引数取得\n{Q}T=T+それ\n戻る",
                 {{"10"}, "6;"});
}

// A label of an included file called at once: an error inside it names
// that file and its line, one after the calls the main file again.
TEST_F(KeptCallTest, CallsOfALabelInAnIncludedFile) {
  dialogs.choice = ErrorChoice::Continue;
  const std::string dir = test::MakeTempFolder() + "/";
  test::WriteSjisFile(dir + "inc.nrs", "X=0\r\n戻る\r\n*加算\r\n引数取得\r\nT=T+60/(3-それ)\r\n戻る\r\n");
  ExpectAsCalled("「" + dir + "inc.nrs」を取り込む\n「加算」を「?を」で関数定義\nT=0\n3回({P}回数を加算)\n"
                 "謎\nTと言う\n終わり\n*外\n{Q}戻る",
                 {{"90"}, "5;5;"});
  const std::string& log = dialogs.errorLogs.back();
  EXPECT_NE(log.find("inc.nrs(5行目)"), std::string::npos) << log;
  EXPECT_NE(log.find("test.nrs(5行目)"), std::string::npos) << log;
}

// Random programs of loops of each kind around one statement (an
// assignment, a chain of decisions that may leave or go on with the loop,
// a call of a label that takes its argument, also in a decision), over whole numbers, numbers
// past fifteen digits, fractions and texts: kept rounds and calls at once
// show what reading every statement shows.
class RandomProgram {
 public:
  explicit RandomProgram(unsigned seed) : random_(seed) {}

  std::string Script() {
    std::string script = "「加算」を「?を」で関数定義\nT=0\nK=" + Text() + "\n";
    for (const char* name : {"A", "B", "C"}) script += std::string(name) + "=" + Number() + "\n";
    const int loops = Pick(1, 3);
    for (int i = 0; i < loops; ++i) script += Loop();
    script += "A&\",\"&B&\",\"&C&\",\"&T&\",\"&K&\",\"&それと言う\n終わり\n*加算\n引数取得\n{Q}" +
              Assignment(true) + "\n";
    if (Pick(0, 1)) script += Assignment(true) + "\n";
    return script + "戻る\n";
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Number() {
    switch (Pick(0, 5)) {
      case 0: return "999999999999990";
      case 1: return "-" + std::to_string(Pick(1, 9));
      default: return std::to_string(Pick(0, 12));
    }
  }
  std::string Text() {
    static const char* const kTexts[] = {"\"a\"", "\"12\"", "\"\"", "\"1/2\"", "\"-3\""};
    return kTexts[Pick(0, 4)];
  }
  std::string Operand(bool inLabel) {
    switch (Pick(0, 6)) {
      case 0: return Number();
      case 1: return inLabel ? "それ" : "回数";
      case 2: return "(" + Expression(inLabel, 1) + ")";
      case 3: return Pick(0, 1) ? "K" : "1/2";
      default: return std::string(1, "ABCT"[Pick(0, 3)]);
    }
  }
  std::string Expression(bool inLabel, int depth = 0) {
    std::string expression = Operand(inLabel);
    const int terms = depth > 0 ? Pick(0, 1) : Pick(0, 2);
    for (int i = 0; i < terms; ++i) expression += std::string(1, "+-*/%+-"[Pick(0, 6)]) + Operand(inLabel);
    return expression;
  }
  std::string Assignment(bool inLabel) {
    if (Pick(0, 7) == 0) return "K=" + (Pick(0, 1) ? Text() : Expression(inLabel));
    return std::string(1, "ABCT"[Pick(0, 3)]) + "=" + Expression(inLabel);
  }
  std::string Condition() {
    static const char* const kTests[] = {"=", ">", "<", ">=", "<="};
    return Expression(false) + kTests[Pick(0, 4)] + Expression(false);
  }
  std::string Decision(int depth) {
    static const char* const kLeaving[] = {"抜ける", "続ける"};
    std::string decision = "もし" + Condition() + "ならば(";
    switch (Pick(0, 7)) {
      case 0: decision += kLeaving[Pick(0, 1)]; break;
      case 1: decision += Call(); break;
      default: decision += Assignment(false);
    }
    decision += ")";
    if (Pick(0, 2) == 0) return decision;
    return decision + "違えば(" + (depth < 2 && Pick(0, 1) ? Decision(depth + 1) : Assignment(false)) + ")";
  }
  // A statement that begins with a bracket reads otherwise.
  std::string Call() { return std::string(1, "ABCT"[Pick(0, 3)]) + (Pick(0, 1) ? "" : "+回数") + "を加算"; }
  std::string Statement() {
    switch (Pick(0, 3)) {
      case 0: return Decision(0);
      case 1: return Call();
      default: return Assignment(false);
    }
  }
  std::string Loop() {
    const std::string rounds = std::to_string(Pick(1, 9));
    const std::string body = "{P}" + Statement();
    switch (Pick(0, 5)) {
      case 0: return "Iを" + std::to_string(Pick(-2, 3)) + "から" + rounds + "まで繰り返す(" + body + ")\n";
      case 1: return rounds + "回(\n" + body + "\n)\n";
      case 2: return std::to_string(Pick(1, 4)) + "回(\n  " + rounds + "回(" + body + ")\n  " + Assignment(false) + "\n)\n";
      case 3: return "「1\n2\n3」を反復(" + body + ")\n";
      case 4: return "「回数<" + rounds + "」でループ(" + body + ")\n";
      default: return rounds + "回(" + body + ")\n";
    }
  }

  std::mt19937 random_;
};

std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST_F(KeptCallTest, RandomProgramsShowWhatReadingThemShows) {
  dialogs.choice = ErrorChoice::Continue;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    const std::string script = RandomProgram(seed).Script();
    const std::string read = ReplacedAll(ReplacedAll(script, "{P}", "Z=0;"), "{Q}", "Z=\"z\";");
    const TShown expected = Shown(read);
    const std::string kept = ReplacedAll(ReplacedAll(script, "{P}", ""), "{Q}", "");
    EXPECT_EQ(Shown(kept), expected) << "seed " << seed << "\n" << kept;
    EXPECT_EQ(engine.Base().runControl.Count(), 0) << kept;
  }
}

}  // namespace
}  // namespace nura::test
