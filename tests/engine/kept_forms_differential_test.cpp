// Random programs around hash elements, each run with the kept forms and
// without them (differential_fixture.h). The programs assign and read
// elements of new and existing hashes, dictionaries, text variables and
// variables that name one of them, with keys from literals with {}, それ,
// 回数, table cells and expressions, in every loop kind, nested, one-line
// and multi-line, and in labels that the loops call, with errors ending
// the run, continued, ignored or sent to an error label.
#include "differential_fixture.h"

namespace nura::test {
namespace {

using Strings = std::vector<std::string>;

// One random program (UTF-8). Every loop ends: counts are small, a
// conditional loop counts its own variable first in its body.
class THashProgram : public TProgramDice {
 public:
  explicit THashProgram(uint32_t seed) : TProgramDice(seed) {}

  std::string Make() {
    // Errors end the run, go on at the next statement, are ignored or go
    // to a label that goes back behind them.
    const int errors = Pick(4);
    choice = errors == 1 ? ErrorChoice::Continue : ErrorChoice::End;
    std::string out = errors == 2 ? "エラーを無視\n" : errors == 3 ? "エラー時にエラー処理設定\n" : "";
    out += Setup();
    const int statements = 2 + Pick(4);
    for (int i = 0; i < statements; ++i) out += Loop(0) + "\n";
    for (const char* name : kOwners) out += std::string(name) + "と言う\n";
    out += "Aと言う\nSと言う\n欄と言う\n終わり\n" + Labels();
    return out;
  }

  ErrorChoice choice = ErrorChoice::End;  // what the error dialog answers

  // The words the programs make, compared after each run.
  // 参照 names another of them.
  static constexpr const char* kOwners[] = {"H", "D", "T", "新", "数", "参照"};
  static constexpr const char* kWords[] = {"H", "D", "T", "新", "数", "参照", "A", "S", "I", "J", "欄", "それ", "回数"};

 private:
  int loopDepth_ = 0;
  int whileCount_ = 0;


  std::string Setup() {
    std::string out;
    for (const char* label : {"集計", "置く", "三倍", "足し込む"}) out += "「" + std::string(label) + "」を「?を」で関数定義\n";
    if (Chance(80)) out += "Hの(\"a\")=1\nHの(1)=\"x\"\n";
    if (Chance(80)) out += "D=「a=1\nb=2\n1=3」\nDを辞書として扱う\n";
    if (Chance(50)) out += "D=\"\"\nDを辞書として扱う\n";
    out += OneOf({"T=\"\"\n", "T=「a=1\n2=b」\n", "T=5\n"});
    out += OneOf({"数=\"\"\n", "数=\"\"\n数を辞書として扱う\n", "数=3\n"});
    out += OneOf({"参照=\"H\"\n", "参照=\"D\"\n", "参照=\"新\"\n"});
    out += "A=0\nS=\"\"\nK=\"a\"\nI=0\nJ=0\n欄=「1,2\n3,4\na,b」\nL=「a\nb\na\n1」\n";
    return out;
  }

  std::string Owner() { return OneOf(kOwners); }

  std::string Key() {
    switch (Pick(20)) {
      case 0: return "I";
      case 1: return "I%3";
      case 2: return "それ";
      case 3: return "回数";
      case 4: return "\"k{I}\"";
      case 5: return "\"k\"&J";
      case 6: return "欄#" + std::string(OneOf({"I", "1", "回数"}));
      case 7: return "K";
      case 8: return "\"a\"";
      case 9: return "J*2+1";
      case 10: return Owner() + "の(" + OneOf({"\"a\"", "1", "I"}) + ")";
      case 11: return "I&\"-\"&J";
      case 12: return "\"{J}\"";
      case 13: return "I/3";
      case 14: return " I ";
      case 15: return "\" a \"";
      case 16: return "-J";
      case 17: return "I=1";
      case 18: return "\"\"";
      default: return "1";
    }
  }

  // An element read: the owner exists, but for a hash that the loops make.
  std::string Element() {
    return (Chance(15) ? "新" : OneOf({"H", "D", "T", "数", "参照"})) + std::string("の(") + Key() + ")";
  }

  std::string Value() {
    switch (Pick(15)) {
      case 0: return Element() + "+1";
      case 1: return Element() + "&\"x\"";
      case 2: return "I*J";
      case 3: return "それ";
      case 4: return "回数";
      case 5: return "欄#1#" + std::string(OneOf({"0", "1", "I"}));
      case 6: return "\"v{I}\"";
      case 7: return Element() + "+" + Element();
      case 8: return Element();
      case 9: return "I/2";
      case 10: return "(" + Element() + "+I)%5";
      case 11: return "A+1";
      case 12: return "\"\"";
      case 13: return "三倍(" + Key() + ")";
      default: return "-I";
    }
  }

  std::string Assignment() {
    const std::string owner = Owner(), key = Key(), value = Value();
    switch (Pick(6)) {
      case 0: return owner + "の(" + key + ") = " + value;
      case 1: return owner + "の(" + key + ")は" + value;
      case 2: return owner + "の「" + OneOf({"a", "b", "{I}"}) + "」=" + value;
      default: return owner + "の(" + key + ")=" + value;
    }
  }

  std::string Statement() {
    switch (Pick(22)) {
      case 0: return "(" + Element() + ")と言う";
      case 1: return "「[{" + Owner() + "の(" + OneOf({"I", "1", "回数", "それ", "J*2"}) + ")}]」と言う";
      case 2: return Owner() + "を辞書として扱う";
      case 3: return Owner() + "=" + OneOf({"\"\"", "\"a=1\"", "I"});
      case 4: return "もし" + Element() + "=" + OneOf({"1", "2", "\"x\""}) + "ならば(" + Assignment() + ")違えば(" +
                     Assignment() + ")";
      case 5: return "A=A+" + Element();
      case 6: return "S=S&" + Element();
      case 7: return "(" + Key() + ")を集計";
      case 8: return "集計二を呼ぶ";
      case 9: return "欄#(I%3)#" + std::string(OneOf({"0", "1"})) + "=" + Value();
      case 10: return loopDepth_ > 0 && Chance(30) ? "もしI=2ならば抜ける" : Assignment();
      case 11: return loopDepth_ < 3 ? Loop(loopDepth_) : Assignment();
      case 12: return "(" + Key() + ")を置く";
      case 13: return std::string(OneOf({"I", "回数", "K", "J", "A"})) + "を" + OneOf({"集計", "足し込む"});
      case 14: return "A=A+" + std::string(OneOf({"I", "1", "J*2"}));
      default: return Assignment();
    }
  }

  std::string Body() {
    const int count = 1 + Pick(3);
    const bool lines = Chance(50);
    std::string body;
    for (int i = 0; i < count; ++i) {
      if (lines) {
        body += "\n" + std::string(loopDepth_ * 2, ' ') + Statement();
      } else {
        body += (i ? ";" : "") + Statement();
      }
    }
    return lines ? body + "\n" : body;
  }

  std::string Loop(int depth) {
    loopDepth_ = depth + 1;
    const std::string n = std::to_string(1 + Pick(4));
    std::string out;
    switch (Pick(8)) {
      case 0:
        out = n + "回(" + Body() + ")";
        break;
      case 1:
        out = std::string(depth ? "J" : "I") + "を1から" + n + "まで繰り返す(" + Body() + ")";
        break;
      case 2:
        out = "Iを" + n + "から3まで繰り返す(" + Body() + ")";
        break;
      case 3:
        out = std::string(OneOf({"L", "「x\ny\nx」", "H", "欄"})) + "を反復(" + Body() + ")";
        break;
      case 4: {
        const std::string w = "W" + std::to_string(++whileCount_);
        out = w + "=0\n「" + w + "<" + n + "」でループ(" + w + "=" + w + "+1;" + Body() + ")";
        break;
      }
      case 5:
        out = n + "回 " + Assignment();
        break;
      case 6:
        // Bodies that run at once and whose rounds are replayed.
        out = std::to_string(2 + Pick(10)) + "回(" +
              (Chance(30) ? "もし" + Element() + "=1ならば(A=A+1)"
                          : OneOf({"A=A+I", "もしI%2=0ならば(A=A+1)違えば(A=A+2)", "Iを足し込む", "回数を足し込む",
                                   "もしH=\"\"ならば(A=A+3)"})) +
              ")";
        break;
      default:
        out = "Iを1から" + n + "まで繰り返す(\n  J=I*2\n  " + Assignment() + "\n  (" + Key() + ")を集計\n)";
        break;
    }
    loopDepth_ = depth;
    return out;
  }

  std::string Labels() {
    return "*集計\n引数取得\n" + Owner() + "の(それ)=" + Owner() + "の(それ)+1\n" + Assignment() + "\n戻る\n" +
           "*集計二\n" + Assignment() + "\nA=A+1\n戻る\n*置く\n" + Assignment() + "\n戻る\n" +
           "*三倍\n引数取得\nそれ=それ*3\n戻る\n*足し込む\n引数取得\nA=A+それ\nJ=J+1\n戻る\n" +
           "*エラー時\nエラーメッセージと言う\nエラーから復帰\n";
  }
};

TEST_F(KeptFormsDifferentialTest, HashElementsInLoopsSayWhatReadingSays) {
  RunPrograms<THashProgram>("hash_loops_");
}

}  // namespace
}  // namespace nura::test
