#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <functional>

#include "engine/command_api.h"
#include "engine/error_mode_commands.h"
#include "engine_fixture.h"
#include "common/run_program.h"
#include "platform/vector_state.h"

namespace nura::test {
namespace {

using Strings = std::vector<std::string>;

TEST_F(EngineTest, CountedLoops) {
  ASSERT_TRUE(Run("Iを1から3まで繰り返す(Iと言う)\nIを5から1まで繰り返す(「x」と言う)\n"
                  "0回(「y」と言う)\n-2回(「y」と言う)\n2回(回数と言う)"));
  EXPECT_EQ(dialogs.messages, (Strings{"1", "2", "3", "1", "2"}));
  EXPECT_TRUE(dialogs.errorLogs.empty());
}

TEST_F(EngineTest, LoopBlockOnTheFollowingLines) {
  ASSERT_TRUE(Run("2回\n  「a」と言う\n「b」と言う\nIを1から2まで繰り返す(\n  Iと言う\n  「-」と言う\n)\n「c」と言う"));
  EXPECT_EQ(dialogs.messages, (Strings{"a", "a", "b", "1", "-", "2", "-", "c"}));
}

TEST_F(EngineTest, IterateAndWhile) {
  ASSERT_TRUE(Run("「x\ny」を反復(それと言う)\nA=0\n「A<2」でループ(A=A+1;Aと言う)\n"
                  "「p\nq\nr」を反復(\nもしそれ=「q」ならば(抜ける)\nそれと言う\n)\n「end」と言う"));
  EXPECT_EQ(dialogs.messages, (Strings{"x", "y", "1", "2", "p", "end"}));
}

TEST_F(EngineTest, ConditionsPickTheirBlock) {
  ASSERT_TRUE(Run("A=5\nもしAが5以上ならば「大」と言う\nもしA<3ならば「小」と言う\n違えば「中」と言う\n"
                  "(A=5)?ならば「真」と言う\nもし、Aが5ならば、「読点」と言う"));
  EXPECT_EQ(dialogs.messages, (Strings{"大", "中", "真", "読点"}));
}

// A condition is translated once per place in the text while the same
// names exist: "甲が1" is cut at が until a word of that whole name appears.
TEST_F(EngineTest, KeptConditionsFollowNewWords) {
  ASSERT_TRUE(Run("甲=1\n2回(もし甲が1ならば「真」と言う\n違えば「偽」と言う)"));
  engine.Base().AddVariable(SJ("甲が1"), "0", "e");
  engine.Run();
  EXPECT_EQ(dialogs.messages, (Strings{"真", "真", "偽", "偽"}));
  EXPECT_TRUE(dialogs.errorLogs.empty());
}

// From its third run a もし statement enters its kept blocks: each round
// still takes the block its condition chooses, and errors behind it or in
// its blocks report the lines the statement was read from.
TEST_F(EngineTest, KeptConditionBlocksKeepTheirLines) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("4回(\nもし回数%2=0ならば(「a」と言う)\n違えば\n  「b」と言う\n謎一\n)\n"
                  "4回(もし回数>2ならば(謎二)違えば(\n謎三))"));
  EXPECT_EQ(dialogs.messages, (Strings{"b", "a", "b", "a"}));
  ASSERT_FALSE(dialogs.errorLogs.empty());
  std::string lines;  // the line and the word of each error
  const std::string& log = dialogs.errorLogs.back();
  for (size_t at = log.find("行目"); at != std::string::npos; at = log.find("行目", at + 1)) {
    lines += log.substr(at - 1, 1) + log.substr(log.find("謎", at), std::string("謎一").size());
  }
  EXPECT_EQ(lines, "5謎一5謎一5謎一5謎一8謎三8謎三7謎二7謎二");
}

// What a line end reads is kept per position: a statement that goes on
// behind "," and the lines of errors after it stay the same every round.
TEST_F(EngineTest, KeptLineEndsKeepContinuationAndLines) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("3回(\n「x」と,\n言う\n謎\n)\n謎"));
  EXPECT_EQ(dialogs.messages, (Strings{"x", "x", "x"}));
  ASSERT_FALSE(dialogs.errorLogs.empty());
  std::string lines;
  const std::string& log = dialogs.errorLogs.back();
  for (size_t at = log.find("行目"); at != std::string::npos; at = log.find("行目", at + 1)) {
    lines += log.substr(at - 1, 1);
  }
  EXPECT_EQ(lines, "4446");
}

TEST_F(EngineTest, BreakLeavesTheLoopFromNestedConditions) {
  ASSERT_TRUE(Run("Iを1から5まで繰り返す(\nもしI=3ならば(もしI>0ならば(抜ける))\nIと言う\n)\n「end」と言う"));
  EXPECT_EQ(dialogs.messages, (Strings{"1", "2", "end"}));
}

TEST_F(EngineTest, ContinueGoesToTheNextRound) {
  ASSERT_TRUE(Run("Iを1から3まで繰り返す(\nもしI=2ならば(続ける)\nIと言う\n)"));
  EXPECT_EQ(dialogs.messages, (Strings{"1", "3"}));
  // A body whose one statement goes on with the next round every time
  // comes back to where it began: each round is progress, not a stall.
  dialogs.messages.clear();
  ASSERT_TRUE(Run("C=3\nA=0\n5回(もし1<=Cならば(続ける))\n回数と言う\n"
                  "Iを1から4まで繰り返す(\nもしI>0ならば(続ける)違えば(A=1)\n)\nI&A&回数と言う"));
  EXPECT_TRUE(dialogs.errorLogs.empty()) << dialogs.errorLogs[0];
  EXPECT_EQ(dialogs.messages, (Strings{"5", "405"}));
}

TEST_F(EngineTest, SwitchArms) {
  ASSERT_TRUE(Run("3で条件分岐\n1の時、「one」と言う\n3の時、「three」と言う\nその他の時、「other」と言う\n"
                  "9で条件分岐\n5以上の時、「big」と言う\nその他の時、「other」と言う"));
  EXPECT_EQ(dialogs.messages, (Strings{"three", "big"}));
}

TEST_F(EngineTest, ReturnAtTopLevelEndsQuietly) {
  ASSERT_TRUE(Run("「a」と言う\n戻る\n「b」と言う"));
  EXPECT_EQ(dialogs.messages, Strings{"a"});
  EXPECT_TRUE(dialogs.errorLogs.empty());
}

TEST_F(EngineTest, ReturnWithoutACall) {
  ASSERT_TRUE(Run("1回(戻る)"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_EQ(dialogs.errorLogs[0], "[エラー] test.nrs(1行目): 「戻る」べき場所がありません。\r\n");
}

TEST_F(EngineTest, JumpToAnUnknownLabel) {
  ASSERT_TRUE(Run("「a」と言う\nなしへ飛ぶ\n「b」と言う", "/tmp/t.nrs"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  const std::string want = "[エラー] t.nrs(2行目): 未定義のラベル\"なし\"に、ジャンプしようとしました。";
  EXPECT_EQ(dialogs.errorLogs[0], want + "\r\n");
  EXPECT_EQ(Var("エラーメッセージ"), want);
}

TEST_F(EngineTest, JumpsGlobalAndLocal) {
  ASSERT_TRUE(Run("先へ飛ぶ\n「no」と言う\n*先\n「yes」と言う\n"
                  "1回(\n局所へ飛ぶ\n「no」と言う\n*局所\n「local」と言う\n)\nA=3*2\nAと言う"));
  EXPECT_EQ(dialogs.messages, (Strings{"yes", "local", "6"}));
}

TEST_F(EngineTest, DuplicateLabelsFailBeforeTheRun) {
  EXPECT_FALSE(Run("「a」と言う\n*a\n*a"));
  EXPECT_EQ(prepareError,
            "[エラー] test.nrs(3行目): ラベル\"a\"の定義に失敗しました。既に単語として使われています。");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EngineTest, LabelsOnlyWhereTheStarBeginsTheLine) {
  ASSERT_TRUE(Run("A=3*x\n「*b」と言う\n  *c\n**d"));
  EXPECT_EQ(engine.Base().words.FindNode("x", false), nullptr);
  EXPECT_EQ(engine.Base().words.FindNode("b", false), nullptr);
  ASSERT_NE(engine.Base().words.FindNode("c", false), nullptr);
  EXPECT_EQ(engine.Base().words.FindNode("d", false), nullptr);
}

TEST_F(EngineTest, SubroutinesReturnTheirValue) {
  ASSERT_TRUE(Run("「倍」を「?を」で関数定義\n3を倍\nそれと言う\nX=倍(5)\nXと言う\nそれと言う\n"
                  "下を呼ぶ\n「後」と言う\n終わり\n"
                  "*倍\n引数取得\nそれ=それ*2\n戻る\n*下\n「下」と言う\n戻る"));
  EXPECT_TRUE(dialogs.errorLogs.empty()) << dialogs.errorLogs[0];
  EXPECT_EQ(dialogs.messages, (Strings{"6", "10", "6", "下", "後"}));
}

TEST_F(EngineTest, CallFormNeedsItsParenthesesDirectly) {
  ASSERT_TRUE(Run("倍 (5)\n終わり\n*倍\n戻る"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_NE(dialogs.errorLogs[0].find("関数\"倍\"の呼び出しで、引数の()は、すぐ後ろに書いてください。"),
            std::string::npos);
}

TEST_F(EngineTest, EndlessCallRecursionIsAnError) {
  ASSERT_TRUE(Run("aを呼ぶ\n*a\naを呼ぶ"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_NE(dialogs.errorLogs[0].find("実行が無限ループしている可能性があるので終了します。"),
            std::string::npos);
}

TEST_F(EngineTest, EndlessNestedRunsAreAnError) {
  ASSERT_TRUE(Run("X=f()\n終わり\n*f\nY=f()\n戻る"));
  ASSERT_FALSE(dialogs.errorLogs.empty());
  EXPECT_NE(dialogs.errorLogs[0].find("実行が無限ループしている可能性があるので終了します。"),
            std::string::npos);
  EXPECT_EQ(engine.NestedRunDepth(), 0);
}

// A long run of signs nests like parentheses: on every path into the
// evaluator it is the nesting error, never a stack overflow.
TEST_F(EngineTest, RunsOfSignsGiveTheNestingError) {
  const std::string signs(50000, '-');
  for (const std::string& script :
       {"A=" + signs + "1", "(" + signs + "1)を言う", "「{" + signs + "1}」を言う",
        signs + "1と言う", "もし" + signs + "1が1ならば「x」と言う"}) {
    dialogs.errorLogs.clear();
    ASSERT_TRUE(Run(script));
    ASSERT_EQ(dialogs.errorLogs.size(), 1u) << script.substr(0, 8);
    EXPECT_NE(dialogs.errorLogs[0].find("計算式の入れ子が深すぎます。"), std::string::npos);
  }
}

#if defined(__SANITIZE_ADDRESS__)
// The allocator's count of live bytes, sampled at every allocation.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
std::atomic<size_t> peakBytes{0};
void NotePeak(const volatile void*, size_t) {
  const size_t now = __sanitizer_get_current_allocated_bytes();
  size_t seen = peakBytes.load();
  while (now > seen && !peakBytes.compare_exchange_weak(seen, now)) {
  }
}
void IgnoreFree(const volatile void*) {}
#endif

// Each open block holds a copy of its body: deeply nested blocks would
// hold copies of copies. Memory stays bounded; the nesting beyond the
// bound is the runaway error.
TEST_F(EngineTest, DeeplyNestedBlocksStayBounded) {
#if defined(__SANITIZE_ADDRESS__)
  std::string script;
  for (int i = 0; i < 10000; ++i) script += "1回(";
  script += std::string(10000, ')') + "\n「end」と言う";
  const size_t before = __sanitizer_get_current_allocated_bytes();
  peakBytes = before;
  __sanitizer_install_malloc_and_free_hooks(NotePeak, IgnoreFree);
  Run(script);
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_LT(peakBytes.load() - before, size_t{100} << 20);
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_NE(dialogs.errorLogs[0].find("実行が無限ループしている可能性があるので終了します。"),
            std::string::npos);
#else
  GTEST_SKIP() << "needs the address sanitizer's allocation counts";
#endif
}

TEST_F(EngineTest, EndlessTextRunsContinuedStillEnd) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("A=「Aをぬらせらする」\nAをぬらせらする\n「end」と言う"));
  ASSERT_FALSE(dialogs.errorLogs.empty());
  EXPECT_EQ(dialogs.messages, Strings{"end"});
  EXPECT_EQ(engine.NestedRunDepth(), 0);
  EXPECT_EQ(engine.Base().runControl.NestedLevels(), 0);
}

TEST_F(EngineTest, TextRunsAndIncludes) {
  const std::string dir = test::MakeTempFolder() + "/";
  {
    FILE* f = std::fopen((dir + "inc.nrs").c_str(), "wb");
    const std::string text = SJ("「inc」と言う\r\n*incl\r\n「label」と言う\r\n戻る\r\n");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ASSERT_TRUE(Run("「『run』と言う」をぬらせらする\n「" + dir + "inc.nrs」を取り込む\ninclを呼ぶ\n"
                  "「" + dir + "none.nrs」を取り込む"));
  EXPECT_EQ(dialogs.messages, (Strings{"run", "inc", "label", "label"}));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_NE(dialogs.errorLogs[0].find("none.nrs\"が、ありません。"), std::string::npos);
}

TEST_F(EngineTest, EndStopsNestedRuns) {
  ASSERT_TRUE(Run("「『a』と言う;終わり」をぬらせらする\n「b」と言う"));
  EXPECT_EQ(dialogs.messages, Strings{"a"});
  EXPECT_TRUE(engine.Base().stopRequest);
}

TEST_F(EngineTest, WaitTakesItsTime) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run("0.5秒待つ"));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 500);
  EXPECT_LT(ms, 3000);
}

TEST_F(EngineTest, SmallWordCommands) {
  ASSERT_TRUE(Run("A=「x\ny\nz」\nAの行数\nそれと言う\n「ab」を3度リフレイン\nそれと言う\n"
                  "「  q　」をトリム\nそれと言う\nBに4バイトを確保\n「言う」を「?と,しゃべる」に名義変更\n「r」としゃべる"));
  EXPECT_TRUE(dialogs.errorLogs.empty()) << dialogs.errorLogs[0];
  EXPECT_EQ(dialogs.messages, (Strings{"3", "ababab", "q", "r"}));
  EXPECT_EQ(engine.Base().words.FindValue("B", false), std::string(4, '\0'));
}

TEST_F(EngineTest, EventCodeRunsWhenIdleAndReturns) {
  ASSERT_TRUE(Run("「main」と言う\n待機\n*押\n「event」と言う\n戻る\n*他\n「other」と言う"));
  NodePtr label = engine.Base().words.FindNode(SJ("押"), false);
  engine.RunEventCode(label->Position(), label->Annotation());
  EXPECT_EQ(dialogs.messages, (Strings{"main", "event"}));
  EXPECT_EQ(engine.Base().runControl.Count(), 0);
  // While a run is active the event only queues its code in front.
  engine.Base().cursor = engine.Base().words.FindNode(SJ("他"), false)->Position();
  engine.RunEventCode(label->Position(), label->Annotation());
  engine.RunLoop();
  EXPECT_EQ(dialogs.messages, (Strings{"main", "event", "event", "other"}));
}

#if defined(__x86_64__)
// Whether the upper halves of the AVX registers are in use, where the
// processor tells (XGETBV with ECX=1).
bool UpperVectorStateInUse() {
  unsigned lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
  return (lo & 4) != 0;
}
void DirtyUpperVectorState() { __asm__ volatile("vpcmpeqb %%ymm0, %%ymm0, %%ymm0" ::: "xmm0"); }
// True where the processor tells, and tells in use after a 256-bit
// instruction and not in use after a clear (a processor may report the
// state in use whenever it likes).
bool CanReadVectorState() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__builtin_cpu_supports("avx")) return false;
  __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0xD), "c"(1));
  if ((eax & 4) == 0) return false;
  DirtyUpperVectorState();
  const bool dirty = UpperVectorStateInUse();
  ClearUpperVectorState();
  return dirty && !UpperVectorStateInUse();
}

// A command that calls code leaving the upper halves in use (as Qt's
// painting does) must not leave the statements after it in that state, in
// which short copies of the C library stall.
TEST_F(EngineTest, StatementsStartWithTheUpperVectorStateClear) {
  if (!CanReadVectorState()) GTEST_SKIP() << "the processor does not tell its vector state";
  static std::vector<bool> dirtyAtSay;
  dirtyAtSay.clear();
  RegisterCommandHandler(CommandId::Say, [](TNuraEngine& e, CommandId) {
    dirtyAtSay.push_back(UpperVectorStateInUse());
    e.PopArgumentText();
    DirtyUpperVectorState();
  });
  ASSERT_TRUE(Run("「a」と言う\n「b」と言う\n3回(「c」と言う)\n"));
  EXPECT_EQ(dirtyAtSay, std::vector<bool>(5, false));
}
#endif

TEST_F(EngineTest, TimerTargetRunsWhenIdle) {
  ASSERT_TRUE(Run("終わり\n*t\n「tick」と言う"));
  engine.Base().stopRequest = false;
  engine.RunTimerTarget(engine.Base().words.FindNode("t", false)->Position());
  EXPECT_EQ(dialogs.messages, Strings{"tick"});
}

// Loops whose body is empty never start a statement: they see a stop
// request where they start again. The request comes from a timer signal,
// as the fuzz targets' time limit sends it; a loop that does not stop
// within seconds ends the test program with a message.
TNuraEngine* stoppedEngine = nullptr;
std::atomic<bool> stopBySignal{true};
std::atomic<int> stopTicks{0};

// Every tick asks again (a tick before the run starts is cleared by it);
// after ten seconds of ticks the loop counts as hung.
void StopFromSignal(int) {
  if (stopBySignal) stoppedEngine->Base().stopRequest = true;
  if (++stopTicks > 1000) {
    static const char kHung[] = "an empty loop did not stop\n";
    (void)!write(2, kHung, sizeof kHung - 1);
    _exit(3);
  }
}

void SetRealTimer(long microseconds) {
  itimerval timer{};
  timer.it_value.tv_usec = microseconds;
  timer.it_interval.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

TEST_F(EngineTest, EmptyLoopsSeeAStopRequest) {
  const char* loops[] = {"「1」でループ()\n", "2147483647回()\n", "Iを1から2147483647まで繰り返す()\n",
                         "「1」でループ(\n)\n", "2147483647回\n\n"};
  stoppedEngine = &engine;
  const auto old = std::signal(SIGALRM, StopFromSignal);
  for (const char* loop : loops) {
    stopTicks = 0;
    SetRealTimer(10000);
    ASSERT_TRUE(Run(std::string(loop) + "「後」と言う\n")) << loop;
    SetRealTimer(0);
    EXPECT_TRUE(dialogs.messages.empty()) << loop;
    EXPECT_TRUE(dialogs.errorLogs.empty()) << loop;
  }
  std::signal(SIGALRM, old);
}

// "終わる" from event code, and the window's close request, both arriving
// while the loop's condition waits: the loop ends though its body is
// empty.
class EventOnWait : public TEngineHost {
 public:
  std::function<void()> onEvents;
  int waits = 0;
  // The event comes in the third round's wait, when the loop starts again.
  void ProcessEvents() override {
    if (++waits == 3 && onEvents) onEvents();
  }
};

TEST_F(EngineTest, EmptyLoopEndsFromAnEventOrACloseDuringAWait) {
  EventOnWait host;
  engine.SetHost(&host);
  const std::string script = "「待機中()&1」でループ()\n「後」と言う\n終わり\n*待機中\nそれは1\n0秒待つ\n戻る\n"
                             "*押した\n「押」と言う\n終わる\n";
  host.onEvents = [&] {
    const NodePtr label = engine.Base().words.FindNode(SJ("押した"), false);
    engine.RunEventCode(label->Position(), label->Annotation());
  };
  stoppedEngine = &engine;
  const auto old = std::signal(SIGALRM, StopFromSignal);
  stopBySignal = false;  // the signal only guards against a hang
  stopTicks = 0;
  SetRealTimer(10000);
  ASSERT_TRUE(Run(script));
  EXPECT_EQ(dialogs.messages, Strings{"押"});
  dialogs.messages.clear();
  host.waits = 0;
  host.onEvents = [&] { AnswerCloseRequest(engine); };
  ASSERT_TRUE(Run(script));
  SetRealTimer(0);
  std::signal(SIGALRM, old);
  stopBySignal = true;
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(dialogs.errorLogs.empty());
  engine.SetHost(nullptr);
}

// The lines that the entries of the last error log name, one digit string
// each, joined by ",".
std::string LoggedLines(const std::vector<std::string>& logs, const std::string& prepareError) {
  const std::string log = logs.empty() ? prepareError : logs.back();
  std::string lines;
  for (size_t at = log.find("行目)"); at != std::string::npos; at = log.find("行目)", at + 1)) {
    size_t start = at;
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(log[start - 1])) || log[start - 1] == '-')) --start;
    lines += (lines.empty() ? "" : ",") + log.substr(start, at - start);
  }
  return lines;
}

// Every error names a line of the file: the one where the failing
// statement starts, also when a literal in it runs over line ends, when it
// is the last line of a block, and when a literal never closes.
TEST_F(EngineTest, ErrorsNameTheLineWhereTheStatementStarts) {
  const std::pair<const char*, const char*> cases[] = {
      {"``」「*」\n)\n「\n", "1"},
      {"謎「a\nb」\n「後」と言う\n", "1"},
      {"「a\nb」と謎\n", "1"},
      {"A=1\n謎 「a\n」\n", "2"},
      {"謎「開始\n12:30」\n", "1"},
      {"A=「開始\n12:30」\n謎\n", "3"},
      {"1回(「a」と言う\n謎)\n", "2"},
      {"もし1ならば(「a」と言う\n謎)\n", "2"},
      {"1回(\n謎)\n", "2"},
      {"1回(「a\nb」と謎)\n", "1"},
      {"1回(「a」と言う\n「a\nb」と謎)\n", "2"},
      {"A=1\n「abc\n\n", "2"},
      {"A=1\nB=「abc\nC=2\n", "2"},
      {"A=1\n『abc\n\n", "2"},
      {"*ラ「a\n」\n謎\n", "3"},
  };
  for (const auto& [script, lines] : cases) {
    dialogs.errorLogs.clear();
    prepareError.clear();
    Run(script);
    EXPECT_EQ(LoggedLines(dialogs.errorLogs, prepareError), lines) << script;
  }
}

// In a block of one line the statements after a call of a label, and
// those of later rounds after an error label went back, name the block's
// line, not the label's: with the kept forms and without, and with calls
// that run at once.
TEST_F(EngineTest, ErrorsInOneLineBlocksAfterCallsNameTheirLine) {
  RegisterErrorModeCommands();
  dialogs.choice = ErrorChoice::Continue;
  const std::string labels = "終わり\n*加算\n引数取得\nA=A+それ\n戻る\n*見せる\n引数取得\nそれと言う\n戻る\n";
  for (const bool kept : {true, false}) {
    engine.SetKeptForms(kept);
    dialogs.errorLogs.clear();
    ASSERT_TRUE(Run("「加算」を「?を」で関数定義\n「見せる」を「?を」で関数定義\nA=0\nT=1\n"
                    "もし1=1ならば(Tを見せる;X=3/0)\n"
                    "3回(回数を加算;X=3/0)\n"
                    "2回(Tを見せる;Y=3/0)\n" +
                    labels));
    EXPECT_EQ(LoggedLines(dialogs.errorLogs, ""), "5,6,6,6,7,7") << kept;
    EXPECT_EQ(Var("A"), "6");
    dialogs.messages.clear();
    ASSERT_TRUE(Run("「見せる」を「?を」で関数定義\nエラー時にエラー処理設定\n3回(X=3/0)\n"
                    "Iを1から2まで繰り返す(Iを見せる;X=3/0)\n終わり\n"
                    "*エラー時\nエラーメッセージと言う\nエラーから復帰\n*見せる\n引数取得\n戻る\n"));
    Strings lines;
    for (const std::string& message : dialogs.messages) lines.push_back(message.substr(0, message.find("行目")));
    EXPECT_EQ(lines, (Strings{"[エラー] test.nrs(3", "[エラー] test.nrs(3", "[エラー] test.nrs(3",
                               "[エラー] test.nrs(4", "[エラー] test.nrs(4"}))
        << kept;
  }
}

// A loop or "もし" that fails to start (a bound that is no number or past
// 32 bits, a count, items or a condition that fails) is the whole
// statement: with errors ignored, continued or resumed from a label, the
// run goes on behind its blocks, one-line or multi-line, never inside them.
TEST_F(EngineTest, StatementsThatFailToStartSkipTheirBlocks) {
  RegisterErrorModeCommands();
  const std::string statements =
      "N=\"abc\"\nIを1からNまで繰り返す(\n  「中」と言う\n)\n「後1」と言う\n"
      "Iを1から99999999999まで繰り返す(「中」と言う)\n「後2」と言う\n"
      "Iを1から99999999999まで繰り返す(A=1)\n「後3」と言う\n"
      "99999999999回(\n  「中」と言う\n)\n「後4」と言う\n"
      "3/0回(「中」と言う)\n「後5」と言う\n"
      "(1/0)を反復(\n  「中」と言う\n)\n「後6」と言う\n"
      "もし1/0=1ならば\n  「中」と言う\n違えば\n  「中」と言う\n「後7」と言う\n"
      "もし1/0=1ならば(\n  「中」と言う\n)違えば(\n  「中」と言う\n)\n「後8」と言う\n"
      "Iを1から2まで繰り返す(\n  Iと言う\n)\n";
  const Strings after = {"後1", "後2", "後3", "後4", "後5", "後6", "後7", "後8", "1", "2"};
  dialogs.choice = ErrorChoice::Continue;
  for (const char* mode : {"", "エラー時にエラー処理設定\n", "エラーを無視\n"}) {
    dialogs.messages.clear();
    ASSERT_TRUE(Run(mode + statements + "終わり\n*エラー時\nエラーから復帰\n"));
    EXPECT_EQ(dialogs.messages, after) << mode;
    if (!*mode) {
      // Continued from the error dialog: each error at its statement's line.
      ASSERT_EQ(dialogs.errorLogs.size(), 8u) << dialogs.errorLogs.back();
      EXPECT_EQ(LoggedLines(dialogs.errorLogs, ""), "2,6,8,10,14,16,20,25");
    }
  }
}

// A syntax error is reported with its own message alone, at the line where
// its statement starts; an unclosed 「 at the line where it opens, also
// when the next line's 「 closes the literal it began.
TEST_F(EngineTest, SyntaxErrorsTellOnlyTheirOwnMessage) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("A=1\n(1+2\n「b」と言う\nA=(2\n"));
  ASSERT_EQ(dialogs.errorLogs.size(), 2u);
  EXPECT_EQ(dialogs.errorLogs[0], "[エラー] test.nrs(2行目): \")\"が対応していません。\r\n");
  EXPECT_EQ(dialogs.errorLogs[1], dialogs.errorLogs[0] + "[エラー] test.nrs(4行目): \")\"が対応していません。\r\n");
  EXPECT_EQ(dialogs.messages, Strings{"b"});
  const std::pair<const char*, const char*> unclosed[] = {
      {"「一」と言う\n「二 と言う\n「三」と言う\n", "[エラー] test.nrs(2行目): 「」または\"\"が対応していません。『二 と言う\n「三」と言』の近く"},
      {"「一」と言う\n「二」と言う\n「三 と言う\n", "[エラー] test.nrs(3行目): 「」または\"\"が対応していません。『三 と言う\n』の近く"},
      {"A=\"一\n\"二\" と言う\n", "[エラー] test.nrs(2行目): 「」または\"\"が対応していません。『 と言う\n』の近く"},
  };
  for (const auto& [script, error] : unclosed) {
    EXPECT_FALSE(Run(script));
    EXPECT_EQ(prepareError, error) << script;
  }
}

}  // namespace
}  // namespace nura::test
