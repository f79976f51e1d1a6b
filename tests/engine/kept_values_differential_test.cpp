// Random programs around what a variable keeps beside its text, each run
// with the kept forms and without them (differential_fixture.h): fractions
// written and read as numbers, texts appended to (by operands that call
// labels which change the text too), tables read by "#" while they are
// written by "#", appended to and replaced, それ read as a table after the
// commands that set it, lines counted and walked, in every loop kind.
#include "commands/array_commands.h"
#include "commands/math_commands.h"
#include "commands/string_commands.h"
#include "differential_fixture.h"

namespace nura::test {
namespace {

// One random program (UTF-8); loops are short and texts stay small.
class TValueProgram : public TProgramDice {
 public:
  explicit TValueProgram(uint32_t seed) : TProgramDice(seed) {}

  std::string Make() {
    // One program in three, by the dice, starts with エラーを無視, so failing statements can go on and
    // their later effects get compared too.
    std::string out = Pick(3) == 0 ? "エラーを無視\n" : "";
    // choice is set back to Continue on every Make, whatever a previous program left in it.
    choice = ErrorChoice::Continue;
    // T starts as a three-line comma table with a quoted cell holding a comma, and L as lines of
    // numbers, so "#" reads, 区切る and 数値ソート have something to work on from the first statement.
    out += "「値足し」を「?を」で関数定義\nX=0\nY=0.5\nDX=1/7\nE=0.000001\nA=0\nS=\"\"\nT=「1,2,3\n4,5.5,6\na,\"b,c\",d」\nL=「3\n1\n2」\n"
           "I=0\nJ=1\nV=\"\"\n";
    const int statements = 3 + Pick(5);
    for (int i = 0; i < statements; ++i) out += Loop(0) + "\n";
    for (const char* name : {"X", "Y", "A", "S", "T", "V"}) out += std::string(name) + "と言う\n";
    return out + "終わり\n" + Labels();
  }

  // Holds the way a failing statement is handled; Make always leaves it at Continue.
  ErrorChoice choice = ErrorChoice::Continue;
  // The names the setup of Make gives values to, with それ among them.
  static constexpr const char* kWords[] = {"X", "Y", "DX", "E", "A", "S", "T", "L", "V", "I", "J", "それ"};

 private:
  int loopDepth_ = 0;
  int whileCount_ = 0;


  // Mixes results near the 15-digit print edge (123456789012345.6, 99999999999999.95), tiny and
  // repeating fractions, texts read as numbers and table cells, so a kept fraction meets each
  // shape.
  std::string Fraction() {
    return OneOf({"X*1.5+0.1", "(I+0.5)*DX", "X/3", "X-E", "-X", "I/3", "X+DX", "0.1+0.2", "E*I", "X*1000000",
                  "SQRT(I+1)", "INT(X*100)/100", "Y*Y", "X+Y/7", "1/(J+6)", "X*0.00001", "2/3*I",
                  "123456789012345.6", "99999999999999.95", "X-X", "Y-0.5", "ROUND(X)", "X*X*X", "A/7",
                  "T#1#1*2", "X&\"\"", "\"0.50\"+0", "E/1000"});
  }

  std::string Index() { return OneOf({"I", "J", "1", "0", "(I%3)", "(J+1)", "回数", "9", "X"}); }

  std::string Statement() {
    // Cases beyond 28 fall to the default, weighting plain fraction assignments to X.
    switch (Pick(34)) {
      case 0: return "X=" + Fraction();
      case 1: return "Y=" + Fraction();
      case 2: return "X=X+" + Fraction();
      case 3: return std::string(OneOf({"X", "Y", "DX", "E", "X&\"円\"", "(X+1)", "「[{X}]」", "V"})) + "と言う";
      case 4: return "もしX>" + std::string(OneOf({"0.5", "Y", "0", "DX"})) + "ならば(A=A+1)違えば(A=A+2)";
      case 5: return "S=S&" + std::string(OneOf({"I", "X", "(I*2)", "LEN(S)", "\"\\n\"", "T#1"})) + "&\",\"";
      // 改変 rewrites S while its call is an operand of S's own append, so the kept text must follow
      // a change made mid-expression.
      case 6: return "S=S&改変()&\"!\"";
      case 7: return "S=S&" + std::string(OneOf({"MID(S,1,3)", "\"x\"+1", "Y", "それ", "A&Y"}));
      case 8: return "V=T#" + Index();
      case 9: return "V=T#" + Index() + "#" + Index();
      case 10: return "T#" + Index() + "#" + Index() + "=" + OneOf({"X", "\"q\"", "I", "\"r,s\"", "A"});
      case 11: return "T#" + Index() + "=" + OneOf({"「p,q」", "X", "\"z\""});
      case 12: return "T=T&I&\",z\\n\"";
      case 13: return "Tを「,」で区切る\nV=それ#" + Index();
      case 14: return "Tの行数\nA=A+それ";
      case 15: return "A=A+T#" + Index() + "#" + Index();
      case 16: return "L=L&X&\"\\n\"";
      case 17: return "L=数値ソート(L)\nV=L#0";
      case 18: return "T=置換(T,\"a\",X)";
      case 19: return "V=S#" + Index();
      case 20: return "X=" + Fraction() + "\nV=X#0";
      case 21: return "A=A+X";
      case 22: return "改変";
      // Nesting stops past three loop levels, keeping programs short.
      case 23: return loopDepth_ < 3 ? Loop(loopDepth_) : "X=" + Fraction();
      case 24: return "(X)を値足し";
      case 25: return "T=「" + std::string(OneOf({"1,2", "x", "3\n4", ""})) + "」";
      case 26: return "V=T#" + Index() + "&T#" + Index();
      case 27: return "S=\"\"";
      // 抜ける is only written when a loop encloses the statement.
      case 28: return loopDepth_ > 0 && Pick(3) == 0 ? "もしI=2ならば抜ける" : "J=J+1";
      default: return "X=" + Fraction();
    }
  }

  std::string Body() {
    const int count = 1 + Pick(3);
    const bool lines = Pick(2) == 0;
    std::string body;
    for (int i = 0; i < count; ++i) {
      const std::string statement = Statement();
      // A statement of two lines always stands on lines of its own.
      if (lines || statement.find('\n') != std::string::npos) {
        // Statements on their own lines are indented by the loop depth, so blank-skipping before a
        // statement is exercised.
        body += "\n" + std::string(loopDepth_ * 2, ' ') + statement;
      } else {
        body += (i ? ";" : "") + statement;
      }
    }
    // A body that spans lines gets a trailing line break, putting the closing ")" on a line of its
    // own.
    return body.find('\n') != std::string::npos ? body + "\n" : body;
  }

  std::string Loop(int depth) {
    // loopDepth_ is raised while this loop's body is built and restored at the end, so Statement
    // sees how deep it stands.
    loopDepth_ = depth + 1;
    const std::string n = std::to_string(1 + Pick(4));
    std::string out;
    switch (Pick(6)) {
      case 0: out = n + "回(" + Body() + ")"; break;
      case 1: out = std::string(depth ? "J" : "I") + "を1から" + n + "まで繰り返す(" + Body() + ")"; break;
      case 2: out = std::string(OneOf({"L", "T", "「x\ny」"})) + "を反復(" + Body() + ")"; break;
      case 3: {
        // Each while loop gets its own counter W1, W2, … that starts at 0 and is raised first in
        // every round, ending the loop after n rounds unless the body leaves it earlier.
        const std::string w = "W" + std::to_string(++whileCount_);
        out = w + "=0\n「" + w + "<" + n + "」でループ(" + w + "=" + w + "+1;" + Body() + ")";
        break;
      }
      // Many short rounds of one accumulating statement, the shape that runs its rounds at once.
      case 4: out = std::to_string(2 + Pick(20)) + "回(" + OneOf({"X=X+DX", "X=X*1.1", "S=S&I&\",\"", "A=A+X"}) + ")"; break;
      default: out = Statement(); break;
    }
    loopDepth_ = depth;
    return out;
  }

  static std::string Labels() {
    // 値足し takes its argument with 引数取得 first, so it is the kind of call that hands its value over
    // as it enters.
    return "*改変\nS=\"changed\"\nT#0#0=\"w\"\nX=X+0.25\nそれ=\"r\"\n戻る\n"
           "*値足し\n引数取得\nX=X+それ/3\n戻る\n";
  }
};

class KeptValuesDifferentialTest : public KeptFormsDifferentialTest {
 protected:
  void SetUp() override {
    KeptFormsDifferentialTest::SetUp();
    // Registers the string, math and array commands the generated statements call, such as MID,
    // SQRT and 数値ソート.
    RegisterStringCommands();
    RegisterMathCommands();
    RegisterArrayCommands();
  }
};

TEST_F(KeptValuesDifferentialTest, KeptValuesSayWhatReadingSays) { RunPrograms<TValueProgram>("kept_values_"); }

}  // namespace
}  // namespace nura::test
