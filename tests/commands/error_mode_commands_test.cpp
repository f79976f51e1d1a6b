// The error modes run from program text: the run loop reads what the
// commands set (ignore, warn, error label and resume); the shutdown label.
#include <gtest/gtest.h>

#include "engine/error_mode_commands.h"
#include "engine/engine_fixture.h"

namespace nura::test {
namespace {

class ErrorModes : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterErrorModeCommands();
  }
  bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

// エラーを無視 turns off the dialog: the unknown command フガフガ fails without a log, the run goes on to
// 「二」, and エラーメッセージ then holds text naming the failed command, so a third message is said.
TEST_F(ErrorModes, IgnoredErrorSetsTheMessageAndTheRunGoesOn) {
  ASSERT_TRUE(Run("エラーを無視\n"
                  "「一」と言う\n"
                  "フガフガ\n"
                  "「二」と言う\n"
                  "エラーメッセージを言う\n"))
      << prepareError;
  EXPECT_TRUE(dialogs.errorLogs.empty());
  ASSERT_EQ(dialogs.messages.size(), 3u);
  EXPECT_EQ(dialogs.messages[0], "一");
  EXPECT_EQ(dialogs.messages[1], "二");
  EXPECT_TRUE(Contains(dialogs.messages[2], "フガフガ")) << dialogs.messages[2];
  EXPECT_FALSE(engine.Base().warnOnError);
}

// The first failure フガ comes while errors are ignored and is not logged. エラーを警告 turns the dialog
// back on, so only ホゲ is logged, and the Continue choice lets the run reach 「終」.
TEST_F(ErrorModes, WarnModeShowsTheDialogAgain) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("エラーを無視\n"
                  "フガ\n"
                  "エラーを警告\n"
                  "ホゲ\n"
                  "「終」と言う\n"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_TRUE(Contains(dialogs.errorLogs[0], "ホゲ"));
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"終"}));
}

// Trace: 一; フガフガ fails, so *ERR says 捕捉 and エラーから復帰 resumes at 「三」. On the line joined by ";", ホゲ
// fails after a, and the resume goes on with b on that same line. So resuming is per statement,
// not per line.
TEST_F(ErrorModes, ErrorLabelCatchesAndResumesAfterTheFailingStatement) {
  ASSERT_TRUE(Run("ERRにエラー処理設定\n"
                  "「一」と言う\n"
                  "フガフガ\n"
                  "「三」と言う\n"
                  "「a」と言う;ホゲ;「b」と言う\n"
                  "終わり\n"
                  "*ERR\n"
                  "「捕捉」と言う\n"
                  "エラーから復帰\n"))
      << prepareError;
  EXPECT_TRUE(dialogs.errorLogs.empty());
  EXPECT_EQ(dialogs.messages,
            (std::vector<std::string>{"一", "捕捉", "三", "a", "捕捉", "b"}));
  EXPECT_TRUE(Contains(Var("エラーメッセージ"), "ホゲ"));
}

// Each round's フガ jumps to *ERR and resumes straight back into the loop. The loop keeps its
// counter, so 回数 says 1, 2 and 3 before 「終」.
TEST_F(ErrorModes, ErrorInsideALoopResumesInTheLoop) {
  ASSERT_TRUE(Run("ERRにエラー処理設定\n"
                  "3回(回数と言う;フガ)\n"
                  "「終」と言う\n"
                  "終わり\n"
                  "*ERR\n"
                  "エラーから復帰\n"))
      << prepareError;
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"1", "2", "3", "終"}));
}

// ERR is bound first. The failed NOLABEL binding is logged through the dialog, not sent to *ERR,
// and errorLabel ends null, so the earlier binding is not kept either.
TEST_F(ErrorModes, UnknownErrorLabelFailsAndLeavesNoLabel) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("*ERR\n"
                  "ERRにエラー処理設定\n"
                  "NOLABELにエラー処理設定\n"
                  "「続き」と言う\n"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_TRUE(Contains(dialogs.errorLogs[0], "未定義のラベル\"NOLABEL\"に、ジャンプしようとしました。"));
  EXPECT_EQ(engine.Base().errorLabel, nullptr);
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"続き"}));
}

TEST_F(ErrorModes, ResumeWithoutAnErrorDoesNothing) {
  ASSERT_TRUE(Run("エラーから復帰\n「次」と言う\n"));
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"次"}));
}

// Trace of 終了不可能: bound to BYE gives 1, the empty name unbinds (0), BYE again gives 1. The
// undefined XYZ is logged, but unlike the error label (see the test above) it leaves BYE bound.
TEST_F(ErrorModes, ShutdownLabelBindingAndRemoval) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("*BYE\n"
                  "BYEに終了処理設定\n"
                  "終了不可能を言う\n"
                  "「」に終了処理設定\n"
                  "終了不可能を言う\n"
                  "BYEに終了処理設定\n"
                  "XYZに終了処理設定\n"
                  "終了不可能を言う\n"
                  "改行で実行を止める\n"));
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"1", "0", "1"}));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_TRUE(Contains(dialogs.errorLogs[0], "未定義のラベル\"XYZ\"に、ジャンプしようとしました。"));
  ASSERT_NE(engine.Base().exitLabel, nullptr);
  EXPECT_EQ(engine.Base().exitLabel->name, "BYE");
  EXPECT_TRUE(engine.Base().lineStop);
}

TEST_F(ErrorModes, ShutdownLabelMustBeALabel) {
  dialogs.choice = ErrorChoice::Continue;
  ASSERT_TRUE(Run("V=1\nVに終了処理設定\n"));
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_EQ(engine.Base().exitLabel, nullptr);
}

// A loop that fails on purpose while errors are ignored: the log keeps its
// last part only, "エラーメッセージ" the last error whole, and the dialog
// shown when errors are warned of again begins with the note of the drop.
TEST_F(ErrorModes, IgnoredErrorsKeepTheLogBounded) {
  dialogs.choice = ErrorChoice::Continue;
  // 3000 ignored failures would far exceed kErrorLogBound, so this shows the bounding at work.
  ASSERT_TRUE(Run("エラーを無視\n3000回(フガフガ)\nエラーメッセージを言う\nエラーを警告\nホゲ\n")) << prepareError;
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0],
            "[エラー] test.nrs(2行目): \"フガフガ\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！");
  ASSERT_EQ(dialogs.errorLogs.size(), 1u);
  EXPECT_LT(dialogs.errorLogs[0].size(), 2 * kErrorLogBound);
  // rfind with start 0 is a prefix test: the dropped-errors note opens the dialog text.
  EXPECT_EQ(dialogs.errorLogs[0].rfind("（これより前のエラーは省略しました）\r\n", 0), 0u);
  EXPECT_TRUE(Contains(dialogs.errorLogs[0], "ホゲ"));
}

}  // namespace
}  // namespace nura::test
