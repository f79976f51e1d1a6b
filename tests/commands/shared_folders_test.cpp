// Scripts of one user at work in folders that another local user can write
// (an inbox everyone fills, sticky /tmp, a group's project folder), run as
// the program runs: names the other user chose are listed and used exactly,
// their links lead no write, and their files set nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/run_program.h"
#include "common/second_user.h"
#include "platform/sjis.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

class SharedFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    second = test::SecondUser();
    if (!second) GTEST_SKIP() << "needs root to make a second user (useradd) who shares the folders";
    root = test::MakeTempFolder();
    ::chmod(root.c_str(), 0755);
    fs::create_directories(root + "/home");
    ::chmod((root + "/home").c_str(), 0700);
    Put("home/secret.txt", "mine");
  }
  void TearDown() override {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  // A folder under the test's folder with `mode`, its group the second
  // user's; its native path.
  std::string Shared(const std::string& name, mode_t mode) {
    const std::string path = root + "/" + name;
    fs::create_directories(path);
    EXPECT_EQ(::chown(path.c_str(), 0, second->gid), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  void Put(const std::string& relative, const std::string& bytes) {
    std::ofstream(root + "/" + relative, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // What the second user leaves: a file of theirs, or a link.
  void PlantFile(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(test::AsSecondUser(*second, [&] {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      return ::close(fd) == 0 && ok;
    })) << path;
  }
  void PlantLink(const std::string& target, const std::string& path) {
    ASSERT_TRUE(test::AsSecondUser(*second, [&] { return ::symlink(target.c_str(), path.c_str()) == 0; })) << path;
  }
  // Runs the script (UTF-8) as `folder`/t.nrs from that folder.
  test::ProgramResult Run(const std::string& utf8, const std::string& folder = "",
                          const std::vector<std::string>& switches = {},
                          const std::map<std::string, std::string>& environment = {}) {
    const std::string where = folder.empty() ? root : folder;
    test::WriteSjisFile(where + "/t.nrs", utf8);
    std::vector<std::string> args = switches;
    args.push_back("t.nrs");
    return test::RunProgram(args, where, "", "", environment);
  }
  // Script text that lists `what` with `command` and runs `body` (lines)
  // with each listed name in 名.
  static std::string ForEachListed(const std::string& what, const std::string& body,
                                   const std::string& command = "ファイル列挙") {
    return "「" + what + "」の" + command + "\n一覧=それ\n一覧を反復(\n  名=それ\n" + body + ")\n";
  }
  bool Has(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
  }

  std::optional<test::TSecondUser> second;
  std::string root;
};

// Removing each listed upload but one's own, unattended (at the low level,
// where a "*" asks nothing): the listed "*" is that file alone, not a
// pattern that takes every file of the folder.
TEST_F(SharedFolders, RemovingTheListedStarRemovesOnlyIt) {
  const std::string inbox = Shared("inbox", 01777);
  Put("inbox/keep.txt", "kept");
  PlantFile(inbox + "/*", "star");
  PlantFile(inbox + "/junk.txt", "junk");
  const auto r = Run(ForEachListed(inbox + "/*", "  もし名が「keep.txt」でなければ(「" + inbox + "/」&名をファイル完全削除)\n"),
                     "", {"-security", "low"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Get(inbox + "/keep.txt"), "kept");
  EXPECT_FALSE(Has(inbox + "/*"));
  EXPECT_FALSE(Has(inbox + "/junk.txt"));
}

// Copying each listed file by its name: the listed "?.txt" copies itself,
// not the other one-letter names beside it.
TEST_F(SharedFolders, CopyingTheListedQuestionMarkCopiesOnlyIt) {
  const std::string inbox = Shared("inbox", 01777);
  fs::create_directories(root + "/archive");
  Put("inbox/a.txt", "private a");
  PlantFile(inbox + "/?.txt", "question");
  const auto r = Run(ForEachListed(inbox + "/*.txt", "  「" + inbox + "/」&名から「" + root + "/archive/」&名へファイルコピー\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Get(root + "/archive/?.txt"), "question");
  EXPECT_EQ(Get(root + "/archive/a.txt"), "private a");
}

// A name with a line break is one listed name that reads and removes its
// own file; its second line never names another file (here the job's own
// important.db, found in its folder).
TEST_F(SharedFolders, ANameWithALineBreakIsListedAsOneName) {
  const std::string inbox = Shared("inbox", 01777);
  Put("important.db", "precious");
  PlantFile(inbox + "/x\nimportant.db", "planted");
  PlantFile(inbox + "/tab\tand\rcr", "controls");
  auto r = Run(ForEachListed(inbox + "/*", "  中身に名を読む\n  中身を言う\n", "全ファイル列挙") + "一覧の行数\nそれを言う\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "controls\nplanted\n2\n");
  r = Run(ForEachListed(inbox + "/*", "  名をファイル完全削除\n", "全ファイル列挙"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Get(root + "/important.db"), "precious");
  EXPECT_TRUE(fs::is_empty(inbox));
}

// Linux names that look like a drive ("c:x.txt", "q:") are listed so that
// reading and deleting them reaches them, not "x.txt" or nothing; a drive
// written in a script still is one, and a typed ":" still matches.
TEST_F(SharedFolders, NamesThatLookLikeADriveAreTheirOwnFiles) {
  const std::string inbox = Shared("inbox", 01777);
  Put("inbox/x.txt", "victim");
  PlantFile(inbox + "/c:x.txt", "colon");
  PlantFile(inbox + "/q:", "q");
  const auto r = Run("「" + inbox + "」へ作業フォルダ変更\n" +
                     ForEachListed("?:*", "  中身に名を読む\n  中身を言う\n  名をファイル完全削除\n") +
                     "中身に「C:" + inbox + "/x.txt」を読む\n中身を言う\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "colon\nq\nvictim\n");
  EXPECT_EQ(Get(inbox + "/x.txt"), "victim");
  EXPECT_FALSE(Has(inbox + "/c:x.txt"));
  EXPECT_FALSE(Has(inbox + "/q:"));
}

// In a group's project folder (not sticky) a save follows no link of
// another member's: the file it names stays as it was, and the save fails.
// (The job runs unattended, at the low level: a link's target would else be
// asked about as a place outside the script's folder.)
TEST_F(SharedFolders, ASaveInAGroupFolderFollowsNoOtherMembersLink) {
  const std::string group = Shared("group", 02775);
  PlantLink(root + "/home/secret.txt", group + "/report.txt");
  auto r = Run("「報告」を「" + group + "/report.txt」へ書く\n", "", {"-security", "low"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("report.txt\"の、読み込みか書き込みに、失敗しました。"), std::string::npos) << r.err;
  PlantLink(root + "/home/secret.txt", group + "/app.ini");
  r = Run("「" + group + "/app.ini」のINIファイル開く\n「1」を「s」の「k」へINIファイル書く\n", "", {"-security", "low"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("INIファイル書き込みに失敗。"), std::string::npos) << r.err;
  EXPECT_EQ(Get(root + "/home/secret.txt"), "mine");
  EXPECT_TRUE(fs::is_symlink(group + "/report.txt"));
}

// In sticky /tmp neither an append nor a file handle writes through
// another user's link (unattended, at the low level, as above).
TEST_F(SharedFolders, AppendsAndHandlesInStickyTmpFollowNoOtherUsersLink) {
  const std::string tmp = Shared("tmp", 01777);
  PlantLink(root + "/home/secret.txt", tmp + "/log.txt");
  auto r = Run("「追記」を「" + tmp + "/log.txt」へ追加保存\n", "", {"-security", "low"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("log.txt\"の、読み込みか書き込みに、失敗しました。"), std::string::npos) << r.err;
  r = Run("Hで「" + tmp + "/log.txt」のハンドルを開く\n「追記」をHのハンドルへ一行書く\n", "", {"-security", "low"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("log.txt\"を開けません。"), std::string::npos) << r.err;
  EXPECT_EQ(Get(root + "/home/secret.txt"), "mine");
  // The user's own link there still leads both.
  fs::create_symlink(root + "/home/secret.txt", tmp + "/own.txt");
  r = Run("「+」を「" + tmp + "/own.txt」へ追加保存\nHで「" + tmp + "/own.txt」のハンドルを開く\n"
          "Hのハンドルを最後に移動\n「!」をHのハンドルへ一行書く\n", "", {"-security", "low"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Get(root + "/home/secret.txt"), "mine+!\r\n");
}

// A registry folder that others may write is refused as it stands (its
// mode kept), and the link planted in it is never written through.
TEST_F(SharedFolders, ARegistryFolderOthersMayWriteIsRefusedNotRepaired) {
  const std::string store = root + "/config/nurasera";
  fs::create_directories(store);
  ::chmod(store.c_str(), 0777);
  PlantLink(root + "/home/secret.txt", store + "/registry");
  const auto r = Run("1の「Software」をレジストリ開く\n5を「名前」にレジストリにDWORDを書く\n", "", {"-security", "low"},
                     {{"XDG_CONFIG_HOME", root + "/config"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("レジストリを使えません。(" + store + ": other users may write to it)"), std::string::npos)
      << r.err;
  EXPECT_EQ(Get(root + "/home/secret.txt"), "mine");
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0777u);
}

// "security.ini" beside a script in a group's folder says nothing: another
// member's file would turn the questions off (writing outside the script's
// folder then asks, and the end of input refuses). The user's own file in
// a folder only they may write still sets the level.
TEST_F(SharedFolders, SecurityIniCountsOnlyWhereNoOtherUserCanChangeIt) {
  const std::string project = Shared("project", 02775);
  PlantFile(project + "/security.ini", "[t.nrs]\r\nsecurity=low\r\n");
  auto r = Run("「外」を「" + root + "/outside.txt」へ書く\n「済み」と言う\n", project);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Has(root + "/outside.txt"));
  const std::string own = root + "/own";
  fs::create_directories(own);
  std::ofstream(own + "/security.ini") << "[t.nrs]\r\nsecurity=high\r\n";
  r = Run("「中」を「" + own + "/inside.txt」へ書く\n", own);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Has(own + "/inside.txt"));
  // The same file of the user's own in the group's folder counts for nothing.
  fs::remove(project + "/security.ini");
  std::ofstream(project + "/security.ini") << "[t.nrs]\r\nsecurity=high\r\n";
  r = Run("「中」を「" + project + "/inside.txt」へ書く\n", project);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(project + "/inside.txt"));
}

}  // namespace
}  // namespace nura
