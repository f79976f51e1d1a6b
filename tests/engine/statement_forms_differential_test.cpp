// Random programs around the forms statements run in at once, each run
// with the kept forms and without them (differential_fixture.h): blocks of
// every layout (one line, lines of their own, "(" and ")" apart) in every
// loop kind, nested, with もし chains, 抜ける and 続ける; labels called as
// statements and inside expressions, recursion among them, with 引数取得,
// "引数#n" and 戻る anywhere; expressions over numbers, fractions, texts,
// literals with {}, elements of hashes, cells of tables and calls of value
// commands; errors (division by zero, words that name nothing) ended,
// gone on from, ignored or handled by an error label.
#include <sys/time.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "commands/math_commands.h"
#include "commands/string_commands.h"
#include "differential_fixture.h"

namespace nura::test {
namespace {

// One random program (UTF-8). Every loop ends: counts are small, a
// conditional loop counts its own variable in its condition, recursion
// stops at a small depth.
class TStatementProgram {
 public:
  explicit TStatementProgram(uint32_t seed) : random_(seed) {}

  std::string Make() {
    const int errors = Pick(4);
    choice = errors == 1 ? ErrorChoice::Continue : ErrorChoice::End;
    std::string out = errors == 2 ? "エラーを無視\n" : errors == 3 ? "エラー時にエラー処理設定\n" : "";
    for (const char* label : {"三和", "倍", "数える", "深く", "混ぜる"}) out += "「" + std::string(label) + "」を「" +
                                                                             Pattern(label) + "」で関数定義\n";
    out += "A=0\nB=1.5\nC=\"c\"\nS=\"\"\nI=0\nJ=0\nK=\"k\"\nN=0\nHの(\"a\")=1\nHの(1)=\"x\"\n"
           "T=「1,2,3\n4,5.5,c」\nL=「3\n1.5\nx\n7」\n";
    const int statements = 2 + Pick(3);
    for (int i = 0; i < statements; ++i) out += Statement(0) + "\n";
    for (const char* name : {"A", "B", "C", "S", "N", "I", "J"}) out += std::string(name) + "と言う\n";
    return out + "終わり\n" + Labels();
  }

  ErrorChoice choice = ErrorChoice::End;  // what the error dialog answers
  static constexpr const char* kWords[] = {"A", "B", "C", "S", "I", "J", "K", "N", "H", "T", "L", "それ", "回数"};

 private:
  std::mt19937 random_;
  int whileCount_ = 0;
  int expressionDepth_ = 0;

  int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }
  template <size_t N>
  const char* OneOf(const char* const (&items)[N]) {
    return items[Pick(N)];
  }

  static std::string Pattern(const std::string& label) {
    if (label == "三和") return "?と,?と,?を";
    if (label == "混ぜる") return "?と,?を";
    return label == "数える" ? "?を" : "?の";
  }

  // An operand: mostly plain ones, sometimes a call or an element whose
  // arguments are plain operands again.
  std::string Operand(bool plain = false) {
    const int kind = Pick(plain ? 6 : 22);
    switch (kind) {
      case 0: return OneOf({"1", "0", "7", "-3", "2.5", "0.1", "1E3", "100000000000000"});
      case 1:
      case 2: return OneOf({"A", "B", "I", "J", "N", "回数"});
      case 3: return OneOf({"C", "S", "K", "それ"});
      case 4: return OneOf({"\"ab\"", "\"\"", "`q`", "\"5\""});
      case 5: return "Hの(" + Key() + ")";
      case 6: return "\"t{" + Unquoted() + "}\"";
      case 7: return "T#" + std::string(OneOf({"0", "1", "I", "J", "(I%2)"})) + "#" + OneOf({"0", "1", "2", "J"});
      case 8: return "三和(" + Operand(true) + "," + Operand(true) + "," + Operand(true) + ")";
      case 9:
      case 10: return "倍(" + Operand(true) + ")";
      case 11: return "深く(" + std::string(OneOf({"2", "I", "J%3", "0"})) + ")";
      case 12: return "混ぜる(" + Operand(true) + "," + Operand(true) + ")";
      case 13: return "LEN(" + Operand(true) + ")";
      case 14: return "MID(" + Operand(true) + ",2,2)";
      case 15: return "INT(" + Operand(true) + ")";
      case 16: return "(" + Expression() + ")";
      case 17: return "L#" + std::string(OneOf({"0", "1", "I", "3"}));
      case 18: return Chance(20) ? "未定義の語" : "A";
      case 19: return "Hの(\"a\")";
      default: return OneOf({"A", "I", "1", "2"});
    }
  }

  std::string Expression() {
    if (++expressionDepth_ > 2) {
      --expressionDepth_;
      return Operand(true);
    }
    std::string out = Operand();
    const int more = Pick(3);
    for (int i = 0; i < more; ++i) {
      if (Chance(8)) {
        out += std::string(OneOf({"/", "%"})) + OneOf({"2", "3", "I", "0"});
        continue;
      }
      out += OneOf({"+", "-", "*", "&", "+", "&", "=", "<", ">=", "<>", " && "}) + Operand();
    }
    --expressionDepth_;
    return out;
  }

  // An operand without quotes, for the braces of a literal.
  std::string Unquoted() { return OneOf({"A", "I", "B*2", "倍(I)", "J+1", "T#1#1", "Hの(1)", "回数"}); }

  std::string Key() { return OneOf({"\"a\"", "1", "I", "K", "\"k{I}\"", "I&\"-\"&J", "回数", "それ", "J*2"}); }

  std::string Variable() { return OneOf({"A", "B", "C", "S", "N", "J"}); }

  std::string Condition() {
    switch (Pick(5)) {
      case 0: return Expression() + OneOf({">", "<", "=", "<>"}) + Expression();
      case 1: return std::string(OneOf({"I", "回数", "A"})) + "%" + OneOf({"2", "3"}) + "=" + OneOf({"0", "1"});
      case 2: return std::string(OneOf({"A", "I", "N"})) + "が" + OneOf({"1", "3"}) + OneOf({"以上", "以下", ""});
      case 3: return "倍(I)>" + std::string(OneOf({"2", "4"}));
      default: return Expression();
    }
  }

  // A block of one to three statements in one of the layouts users write.
  std::string Block(int depth) {
    const int count = 1 + Pick(depth ? 2 : 3);
    std::string body;
    const int layout = Pick(3);
    const std::string indent(static_cast<size_t>(2 * (depth + 1)), ' ');
    for (int i = 0; i < count; ++i) {
      const std::string statement = Statement(depth + 1);
      if (layout == 0) {
        body += (i ? ";" : "") + statement;
      } else {
        body += "\n" + indent + statement;
      }
    }
    if (layout == 0) return "(" + body + ")";
    if (layout == 1) return "(" + body + "\n" + indent + ")";
    return "\n" + indent + "(" + body + "\n" + indent + ")";
  }

  std::string If(int depth) {
    std::string out = "もし" + Condition() + "ならば" + Block(depth);
    if (Chance(60)) {
      out += Chance(50) ? "\n" + std::string(static_cast<size_t>(2 * depth), ' ') + "違えば" : "違えば";
      out += Chance(30) && depth < 3 ? "(" + If(depth + 1) + ")" : Block(depth);
    }
    return out;
  }

  std::string Loop(int depth) {
    const std::string n = std::to_string(Pick(3) + (Chance(20) ? 0 : 1));
    switch (Pick(6)) {
      case 0: return n + "回" + Block(depth);
      case 1: return std::string(depth % 2 ? "J" : "I") + "を" + OneOf({"1", "0", "3"}) + "から" + n + "まで繰り返す" +
                     Block(depth);
      case 2: return std::string(OneOf({"L", "「x\ny」", "T", "C"})) + "を反復" + Block(depth);
      case 3: {
        const std::string w = "W" + std::to_string(++whileCount_);
        return w + "=0\n「" + w + "<" + n + "」でループ(" + w + "=" + w + "+1;" + Statement(depth + 1) + ")";
      }
      case 4: return n + "回 " + Simple();
      default: return "(" + Expression() + ")を数える";
    }
  }

  // A statement that opens no block.
  std::string Simple() {
    switch (Pick(12)) {
      case 0:
      case 1: return Variable() + "=" + Expression();
      case 2: return Chance(50) ? "A=A+" + Operand() : "S=S&" + Operand();
      case 3: return "Hの(" + Key() + ")=" + Expression();
      case 4: return "Hの(" + Key() + ")=Hの(" + Key() + ")+1";
      case 5: return "(" + Expression() + ")と言う";
      case 6: return "「[{" + Unquoted() + "}]」と言う";
      case 7: return "(" + Operand() + ")を数える";
      case 8: return "N=N+1";
      case 9: return "B=B*" + std::string(OneOf({"1.5", "0.1", "1/3", "-1"}));
      case 10: return "T#" + std::string(OneOf({"0", "1", "I"})) + "#1=" + Operand();
      default: return "A=A+倍(" + Operand() + ")";
    }
  }

  std::string Statement(int depth) {
    if (depth >= 3) return Simple();
    switch (Pick(10)) {
      case 0:
      case 1: return If(depth);
      case 2:
      case 3: return Loop(depth);
      case 4: return depth > 0 ? "もし" + Condition() + "ならば" + OneOf({"抜ける", "続ける", "(抜ける)"}) : Simple();
      default: return Simple();
    }
  }

  std::string Labels() {
    return "*三和\n引数取得\n引数=それ\nそれ=引数#0*引数#2+引数#1\n" +
           std::string(OneOf({"", "もし引数#0>5ならば\n  それ=それ-1\n", "A=A+1\n"})) + "戻る\n" +
           "*倍\n引数取得\nもしそれ=\"\"ならば\n  それ=0\n  戻る\nそれ=それ*2\n戻る\n" +
           "*数える\n引数取得\nA=A+それ\nN=N+1\n" + OneOf({"", "もしN>5ならば戻る\n", "S=S&\"+\"\n"}) + "戻る\n" +
           "*深く\n引数取得\nもしそれ<1ならば\n  戻る\nそれ=深く(それ-1)+1\n戻る\n" +
           "*混ぜる\n引数取得\nそれ=それ&\"/\"&" + OneOf({"A", "倍(A)", "LEN(それ)"}) + "\n戻る\n" +
           "*エラー時\nエラーメッセージと言う\nエラーから復帰\n";
  }
};

class StatementFormsDifferentialTest : public KeptFormsDifferentialTest {
 protected:
  void SetUp() override {
    KeptFormsDifferentialTest::SetUp();
    RegisterStringCommands();
    RegisterMathCommands();
  }
};

// The run the time limit stops (an endless loop of a fuzz seed), and
// whether it did.
TNuraEngine* limitedEngine = nullptr;
volatile std::sig_atomic_t limitReached = 0;

void StopAtLimit(int) {
  limitReached = 1;
  if (limitedEngine) limitedEngine->Base().stopRequest = true;
}

void SetLimit(long microseconds) {
  itimerval timer{};
  timer.it_value.tv_sec = microseconds / 1000000;
  timer.it_value.tv_usec = microseconds % 1000000;
  setitimer(ITIMER_VIRTUAL, &timer, nullptr);
}

// Its programs run longer than those of the other differential tests: 300
// of them unless NURA_DIFFERENTIAL_PROGRAMS says how many.
TEST_F(StatementFormsDifferentialTest, SayWhatReadingSays) {
  const bool set = std::getenv("NURA_DIFFERENTIAL_PROGRAMS") != nullptr;
  if (!set) setenv("NURA_DIFFERENTIAL_PROGRAMS", "300", 1);
  RunPrograms<TStatementProgram>("statement_forms_");
  if (!set) unsetenv("NURA_DIFFERENTIAL_PROGRAMS");
}

}  // namespace
}  // namespace nura::test

namespace nura::test {
namespace {

// The scripts the statement fuzz targets start from (Shift-JIS) say the
// same with the kept forms and without them; a run its time limit stopped
// (an endless loop) is not compared.
TEST_F(StatementFormsDifferentialTest, FuzzSeedsSayWhatReadingSays) {
  const std::filesystem::path seeds = std::filesystem::path(NURA_SOURCE_DIR) / "fuzz/corpus/statement_fuzz";
  const auto old = std::signal(SIGVTALRM, StopAtLimit);
  limitedEngine = &engine;
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string said[2];
    bool stopped = false;
    for (const bool kept : {true, false}) {
      engine.SetKeptForms(kept);
      dialogs.choice = ErrorChoice::Continue;
      engine.Base().secondStack.Clear();
      dialogs.messages.clear();
      dialogs.errorLogs.clear();
      limitReached = 0;
      try {
        engine.PrepareRun(script, "fuzz.nrs");
        SetLimit(2000000);
        engine.Run();
        SetLimit(0);
      } catch (const std::exception& e) {
        SetLimit(0);
        said[kept] = std::string("prepare: ") + e.what();
        continue;
      }
      stopped = stopped || limitReached;
      for (const std::string& message : dialogs.messages) said[kept] += message + "\n";
      said[kept] += "--\n" + Log();
    }
    if (stopped) continue;
    ++compared;
    EXPECT_EQ(said[1], said[0]) << entry.path();
  }
  limitedEngine = nullptr;
  std::signal(SIGVTALRM, old);
  EXPECT_GT(compared, 10);
}

}  // namespace
}  // namespace nura::test
