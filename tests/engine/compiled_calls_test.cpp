// Calls of labels and of value commands inside compiled expressions: each
// program shows, logs and leaves what reading every statement anew does,
// also where an evaluation that ran a call cannot finish compiled (an
// error behind the call, a word that changed meanwhile, a call that
// raises) and the reading finishes it with the operands computed so far.
#include "commands/string_commands.h"
#include "engine_fixture.h"

namespace nura::test {
namespace {

using Strings = std::vector<std::string>;

class CompiledCallsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterStringCommands();
    dialogs.choice = ErrorChoice::Continue;
  }

  // What the program shows and logs.
  std::string RunWith(const std::string& program, bool kept) {
    engine.SetKeptForms(kept);
    dialogs.messages.clear();
    if (!Run(program)) return "prepare: " + prepareError;
    std::string out;
    for (const std::string& message : dialogs.messages) out += message + "\n";
    return out + "--\n" + Log();
  }

  // The program gives the same with compiled forms as read, and shows
  // `shown` (what it logs aside).
  void ExpectSame(const std::string& program, const Strings& shown) {
    const std::string kept = RunWith(program, true);
    const Strings keptMessages = dialogs.messages;
    EXPECT_EQ(kept, RunWith(program, false)) << program;
    EXPECT_EQ(keptMessages, shown) << program;
  }
};

TEST_F(CompiledCallsTest, RecursionAndArgumentsAsReadingComputesThem) {
  ExpectSame(
      "「FIB」を「?の」で関数定義\n「三和」を「?と,?と,?を」で関数定義\n"
      "X=FIB(15)\nXと言う\nT=0\nIを1から20まで繰り返す(T=T+三和(I,I%7,3))\nTと言う\n"
      "もしFIB(6)=8ならば「八」と言う\n"
      "S=\"\"\n3回(S=S&\"[{FIB(回数+2)}]\"&MID(\"あいうえお\",回数,2)&LEN(S))\nSと言う\n終わり\n"
      "*FIB\n引数取得\nもしそれ<2ならば\n  戻る\nそれ=FIB(それ-1)+FIB(それ-2)\n戻る\n"
      "*三和\n引数取得\n引数=それ\nそれ=引数#0*引数#2+引数#1\n戻る\n",
      {"610", "693", "八", "[2]あい0[3]いう6[5]うえ12"});
}

// A call in a later argument of another call finds the stack as the
// statement left it (before, the earlier arguments stood on it and the
// inner call took them).
TEST_F(CompiledCallsTest, ACallInALaterArgumentGetsItsOwnArgument) {
  ExpectSame("「外」を「?と,?を」で関数定義\n「内」を「?の」で関数定義\nX=外(1,内(2))\nXと言う\nY=外(内(3),4)\nYと言う\n"
             "終わり\n*外\n引数取得\nそれ=それ&\"!\"\n戻る\n*内\n引数取得\nそれ=それ*10\n戻る\n",
             {"1\r\n20!", "30\r\n4!"});
}

// Once a call ran, what the compiled form cannot finish is read on: an
// error behind the call, a variable the call made a hash, a word the call
// entered, a call that raises, arguments whose error comes after a call.
TEST_F(CompiledCallsTest, WhatRunsAfterACallIsReadOnWithItsValue) {
  const std::string labels =
      "終わり\n*カズ\n引数取得\nN=N+1\nそれ=N\n戻る\n*コワス\n引数取得\nYの(1)=5\nY=\"\"\nYの(\"k\")=それ\nそれ=1\n戻る\n"
      "*ツクル\n引数取得\n新=7\nそれ=2\n戻る\n";
  const std::string setup = "「カズ」を「?の」で関数定義\n「コワス」を「?の」で関数定義\n「ツクル」を「?の」で関数定義\nN=0\nY=3\n";
  ExpectSame(setup + "X=カズ(1)+カズ(1)/0\nXと言う\nNと言う\n" + labels, {"X", "2"});
  ExpectSame(setup + "X=Y&コワス(9)&Y\nXと言う\nX=カズ(1)&(N+1)/(N-2)&カズ(1)\nXと言う\nNと言う\n" + labels,
             {"31k=9\r\n", "-122", "2"});
  ExpectSame(setup + "新=1\nX=ツクル(0)+新\nXと言う\nX=MID(カズ(1),カズ(1),\"a\"/0)\nXと言う\nNと言う\n" + labels,
             {"9", "9", "2"});
  ExpectSame(setup + "2回(X=カズ(1)+MID(\"abc\",カズ(1),1)&Z(1))\nXと言う\nNと言う\n" + labels, {"X", "4"});
}

// A call inside the arguments of a call names the statement's line in its
// errors (before, line 1 of a copy of the rest of the expression).
TEST_F(CompiledCallsTest, ErrorsInsideACallNameTheStatementsLine) {
  const std::string program = "「F」を「?の」で関数定義\nA=1\n\nX=F(1/0)\nX=A+F(MID(\"a\",1,1)/0)\n終わり\n*F\n引数取得\n戻る\n";
  const std::string kept = RunWith(program, true);
  EXPECT_EQ(kept, RunWith(program, false));
  EXPECT_NE(kept.find("test.nrs(4行目): 計算式に誤りがあります。0で割ることはできません。(1/0)"), std::string::npos) << kept;
  EXPECT_NE(kept.find("test.nrs(5行目)"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("1行目"), std::string::npos) << kept;
}

// Calls nest as deep as the reading lets them, and no deeper.
TEST_F(CompiledCallsTest, DeepRecursionStopsWhereReadingStops) {
  ExpectSame("「深」を「?の」で関数定義\nX=深(1)\nXと言う\n終わり\n*深\n引数取得\nもしそれ<200ならば\n"
             "  それ=深(それ+1)\n戻る\n",
             {"96"});
  EXPECT_NE(Log().find("無限ループ"), std::string::npos) << Log();
}

}  // namespace
}  // namespace nura::test
