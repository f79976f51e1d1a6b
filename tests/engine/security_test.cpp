/*
 * Tests the check a script passes before it touches a file: ConfirmFileOperation takes a
 * TSecurityContext made of the script folder, the script's name, a level and a remembered answer,
 * and returns 0 when the operation may go ahead. A recording dialog host stands in for the user:
 * it records each question, warning and noted refusal, and answers every button question with a
 * preset text. The fixture builds a temporary tree with a sibling folder, an outside folder, and
 * links from inside the script folder to it. That lets the tests tell paths that only look inside
 * from paths that really are inside. The last tests cover reading the level from security.ini and
 * the Shift JIS ini reader.
 */
#include "engine/security.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/dialogs.h"
#include "platform/ini_file.h"
#include "platform/sjis.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

// Records every dialog and answers the button choice with `answer`.
class TRecordingDialogs : public TDialogHost {
 public:
  std::string answer;
  std::vector<std::string> asked, warned;
  void ShowMessage(const std::string&, const std::string&) override {}
  void ShowWarning(const std::string& text, const std::string& caption) override {
    warned.push_back(text + "|" + caption);
  }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::string AskButtons(const std::string& text, const std::string&,
                         const std::vector<std::string>& buttons) override {
    // Each question is kept as its text followed by every button label, joined by "|", so one
    // string checks both the wording and the button order.
    std::string entry = text;
    for (const std::string& b : buttons) entry += "|" + b;
    asked.push_back(entry);
    return answer;
  }
  std::string AskInput(const std::string&, const std::string&, bool& cancelled) override {
    cancelled = true;
    return "";
  }
  ErrorChoice ShowErrorDialog(const std::string&) override { return ErrorChoice::End; }
  void NoteRefusal(const std::string& reason, const std::string& question) override {
    // Converted to UTF-8 so the expectations can be written as plain literals.
    refused.push_back(SjisToUtf8(reason + "|" + question));
  }
  std::vector<std::string> refused;  // UTF-8
};

class Security : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart; any tree left by an earlier run with the
    // same id is removed first.
    root = fs::temp_directory_path() / ("nura_security_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "scripts" / "sub");
    fs::create_directories(root / "scripts2");
    fs::create_directories(root / "outside");
    // Both links lie inside "scripts" by name but resolve to "outside"; the tests expect them to
    // be asked about like any outside path.
    fs::create_directory_symlink(root / "outside", root / "scripts" / "linkdir");
    fs::create_symlink(root / "outside" / "f.txt", root / "scripts" / "link.txt");
    SetDialogs(&dialogs);
  }
  void TearDown() override {
    // The recorder is uninstalled before the fixture, and with it the recorder, goes away.
    SetDialogs(nullptr);
    fs::remove_all(root);
  }
  void WriteIni(const std::string& text) { std::ofstream(root / "scripts" / "security.ini") << text; }
  std::string Script(const std::string& rest) { return (root / "scripts").string() + "/" + rest; }
  int Confirm(const std::string& path) {
    // The fixture's level and answer go into the context, and the tests expect changes made during
    // the call to show in them afterwards. These are a level read from security.ini, or an all-yes
    // or all-no answer, and they carry into the next Confirm.
    TSecurityContext context{(root / "scripts").string(), "C:\\x\\test.nrs", level, answer};
    return ConfirmFileOperation(context, path, "ok?");
  }

  fs::path root;
  TRecordingDialogs dialogs;
  int level = kSecurityDefault;
  TSecurityAnswer answer = TSecurityAnswer::None;
};

TEST_F(Security, InsideTheScriptFolderAsksNothing) {
  EXPECT_EQ(Confirm(Script("a.txt")), 0);
  EXPECT_EQ(Confirm(Script("sub/b.txt")), 0);
  // A relative path is taken from the script folder, with backslashes read as separators.
  EXPECT_EQ(Confirm("sub\\c.txt"), 0);  // relative, Windows separators
  EXPECT_EQ(Confirm(Script("sub/../d.txt")), 0);
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(Security, OutsideAsksWithTheFourButtons) {
  dialogs.answer = SJ("いいえ");
  // Each path leaves the folder, escapes through a link, holds a wildcard, or differs from the
  // folder only in letter case; each must bring exactly one question.
  for (const std::string& path :
       {(root / "scripts2" / "a.txt").string(), (root / "outside" / "a.txt").string(),
        Script("../outside/a.txt"), std::string("..\\outside\\a.txt"), Script("linkdir/a.txt"),
        Script("link.txt"), Script("*.txt"), (root / "Scripts" / "a.txt").string()}) {
    dialogs.asked.clear();
    EXPECT_NE(Confirm(path), 0) << path;
    ASSERT_EQ(dialogs.asked.size(), 1u) << path;
  }
  EXPECT_EQ(dialogs.asked[0], SJ("ok?|はい|いいえ|全てはい|全ていいえ"));
  dialogs.answer = "";
  EXPECT_NE(Confirm("/tmp/x"), 0);
  dialogs.answer = SJ("はい");
  // A single "はい" allows this call only and leaves the level as it was.
  EXPECT_EQ(Confirm("/tmp/x"), 0);
  EXPECT_EQ(level, kSecurityDefault);
}

TEST_F(Security, AnswersForAllHoldForTheRun) {
  WriteIni("[test.nrs]\nsecurity=default\n");
  dialogs.answer = SJ("全てはい");
  EXPECT_EQ(Confirm("/tmp/x"), 0);
  // The all-yes answer is kept in the context, so the second call asks nothing.
  EXPECT_EQ(Confirm("/tmp/y"), 0);  // the file is read again, the answer holds
  EXPECT_EQ(dialogs.asked.size(), 1u);
  // Clearing the remembered answer makes the next call ask again.
  answer = TSecurityAnswer::None;
  dialogs.answer = SJ("全ていいえ");
  EXPECT_NE(Confirm("/tmp/x"), 0);
  EXPECT_NE(Confirm(Script("in.txt")), 0);  // refused even inside, without asking
  EXPECT_EQ(dialogs.asked.size(), 2u);
}

// Every refusal but that of security.ini itself (which a warning tells,
// and which nothing allows) is noted with its reason and the question.
TEST_F(Security, RefusalsAreNotedWithTheirReason) {
  dialogs.answer = SJ("いいえ");
  EXPECT_NE(Confirm("/tmp/x"), 0);
  dialogs.answer = "";
  EXPECT_NE(Confirm("/tmp/x"), 0);
  dialogs.answer = SJ("はい");
  EXPECT_EQ(Confirm("/tmp/x"), 0);
  EXPECT_EQ(Confirm(Script("in.txt")), 0);
  EXPECT_NE(Confirm(Script("security.ini")), 0);
  dialogs.answer = SJ("全ていいえ");
  EXPECT_NE(Confirm("/tmp/x"), 0);
  EXPECT_NE(Confirm(Script("in.txt")), 0);
  answer = TSecurityAnswer::None;
  // At the high level even a path inside the folder is refused, and the refusal is noted with the
  // level as its reason.
  level = kSecurityHigh;
  EXPECT_NE(Confirm(Script("in.txt")), 0);
  EXPECT_EQ(dialogs.refused, (std::vector<std::string>{
                                 "「いいえ」と答えたので|ok?", "答えがなかったので|ok?",
                                 "「全ていいえ」と答えたので|ok?", "「全ていいえ」と答えたので|ok?",
                                 "セキュリティの水準が high なので|ok?"}));
}

TEST_F(Security, HighLevelWritesAndAsksNothing) {
  level = kSecurityHigh;
  EXPECT_NE(Confirm(Script("a.txt")), 0);
  EXPECT_NE(Confirm("/tmp/x"), 0);
  level = kSecurityDefault;
  // Section name, key and value are expected to match ignoring ASCII case, with CRLF line ends and
  // spaces around "=" accepted.
  WriteIni("[TEST.NRS]\r\nSecurity = hIGH\r\n");
  EXPECT_NE(Confirm(Script("a.txt")), 0);
  EXPECT_EQ(level, kSecurityHigh);
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(dialogs.warned.empty());
}

TEST_F(Security, SecurityIniIsRefusedAtEveryLevel) {
  const std::string warning = SJ("このプログラムは、\"security.ini\"を、操作出来ません！|セキュリティの警告");
  for (int l : {kSecurityLow, kSecurityDefault, kSecurityHigh}) {
    level = l;
    dialogs.warned.clear();
    EXPECT_NE(Confirm(Script("SECURITY.ini")), 0);
    // A Windows-style path elsewhere is refused by its file name alone, whatever its case.
    EXPECT_NE(Confirm("C:\\other\\Security.INI"), 0);
    ASSERT_EQ(dialogs.warned.size(), 2u);
    EXPECT_EQ(dialogs.warned[0], warning);
  }
  // A link to the file is the file.
  WriteIni("");
  fs::create_symlink(root / "scripts" / "security.ini", root / "scripts" / "alias.txt");
  level = kSecurityLow;
  EXPECT_NE(Confirm(Script("alias.txt")), 0);
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(Security, ReadSecurityLevelFromTheScriptsSection) {
  const std::string folder = (root / "scripts").string();
  int l = kSecurityDefault;
  ReadSecurityLevel(folder, "test.nrs", l);  // no file: stays
  EXPECT_EQ(l, kSecurityDefault);
  WriteIni("[other.nrs]\nsecurity=high\n[test.nrs]\nsecurity=\"low\"\n");
  // The section is chosen by the script's file name without its folder, and the quotes around the
  // value are dropped.
  ReadSecurityLevel(folder, "/x/test.nrs", l);
  EXPECT_EQ(l, kSecurityLow);
  ReadSecurityLevel(folder, "none.nrs", l);  // no value: stays
  EXPECT_EQ(l, kSecurityLow);
  WriteIni("[test.nrs]\nsecurity=mid\n");
  // A value that names no known level gives the default level.
  ReadSecurityLevel(folder, "test.nrs", l);
  EXPECT_EQ(l, kSecurityDefault);
  // Level low allows everything else without asking.
  level = kSecurityLow;
  WriteIni("");
  EXPECT_EQ(Confirm("/tmp/x"), 0);
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST(IniFile, ReadsShiftJisByteForByte) {
  TIniFile ini;
  // "ゾ" ends in 0x5D ("]"); "ソ" in 0x5C.
  ini.LoadFromText(SJ("; comment\r\n[ゾ]\r\nKey = 'ソ表 '\r\n[Main]\nname=a=b\n[ゾ]\nkey=second\n"));
  // Of the two [ゾ] sections the first one's value is read; the quotes are stripped while the space
  // inside them stays.
  EXPECT_EQ(ini.ReadString(SJ("ゾ"), "KEY").value_or("-"), SJ("ソ表 "));
  // The value is split at the first "=" only, so "a=b" is kept whole.
  EXPECT_EQ(ini.ReadString("main", "NAME").value_or("-"), "a=b");
  EXPECT_FALSE(ini.ReadString("main", "key"));
  EXPECT_FALSE(ini.ReadString("none", "key"));
  EXPECT_TRUE(SjisEqualsIgnoreAsciiCase("abC", "ABc"));
  EXPECT_FALSE(SjisEqualsIgnoreAsciiCase("\x83\x5A", "\x83\x7A"));  // trail bytes exact
}

}  // namespace
}  // namespace nura
