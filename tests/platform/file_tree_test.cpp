// The file-tree layer on its own: trees copied, moved, trashed and
// removed with their links as links, never into themselves, and without
// set-id bits, also from one file system to another.
#include "platform/file_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/run_program.h"
#include "platform/shell.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

class FileTree : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    if (!far_.empty()) fs::remove_all(far_, ec);
  }
  std::string P(const std::string& relative) const { return dir_ + "/" + relative; }
  void Put(const std::string& relative, const std::string& bytes, unsigned mode = 0644) const {
    fs::create_directories(fs::path(P(relative)).parent_path());
    std::ofstream(P(relative), std::ios::binary) << bytes;
    ::chmod(P(relative).c_str(), mode);
  }
  // A tree with a file, a set-id program, a link inside it and a link out.
  void MakeTree(const std::string& relative) const {
    Put(relative + "/sub/b.txt", "b");
    Put(relative + "/run", "#!/bin/sh\n", 04755);
    fs::create_symlink("sub/b.txt", P(relative + "/inside"));
    fs::create_symlink(P("private"), P(relative + "/out"));
    Put("private/secret", "secret");
  }
  // The tree as MakeTree made it, at `path`.
  static void ExpectTree(const std::string& path) {
    std::ifstream in(path + "/sub/b.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "b");
    EXPECT_EQ(fs::read_symlink(path + "/inside"), "sub/b.txt");
    EXPECT_TRUE(fs::is_symlink(path + "/out"));
    struct stat st {};
    ASSERT_EQ(::stat((path + "/run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
  }
  // A folder on another file system than the test's, or "".
  std::string Far() {
    char far[] = "/dev/shm/nura-tree-XXXXXX";
    struct stat here {}, there {};
    if (!::mkdtemp(far)) return "";
    far_ = far;
    if (::stat(far, &there) != 0 || ::stat(dir_.c_str(), &here) != 0 || here.st_dev == there.st_dev) return "";
    return far_;
  }

  std::string dir_ = test::MakeTempFolder();
  std::string far_;
};

TEST_F(FileTree, CopiesKeepLinksAsLinksDropSetIdAndNeverGoIntoThemselves) {
  MakeTree("t");
  ASSERT_TRUE(CopyPath(P("t"), P("c")));
  ExpectTree(P("c"));
  // Into itself, or below itself: refused, nothing made.
  EXPECT_FALSE(CopyPath(P("t"), P("t/sub")));
  EXPECT_FALSE(CopyPath(P("t"), P("t/new")));
  EXPECT_FALSE(CopyPath(P("t/"), P("t")));
  EXPECT_FALSE(fs::exists(P("t/sub/t")));
  EXPECT_FALSE(fs::exists(P("t/new")));
  EXPECT_FALSE(fs::exists(P("t/t")));
}

TEST_F(FileTree, RemovalTakesLinksAloneAndLeavesDotFoldersWhenAsked) {
  MakeTree("t");
  Put("t/.keep/k", "k");
  TFd folder(OpenFolder(dir_));
  ASSERT_TRUE(folder.Valid());
  EXPECT_FALSE(RemoveTreeAt(folder.Get(), "t", true));
  EXPECT_TRUE(fs::exists(P("t/.keep/k")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("t/out"))));
  EXPECT_FALSE(fs::exists(P("t/sub")));
  EXPECT_TRUE(RemoveTree(P("t")));
  EXPECT_FALSE(fs::exists(P("t")));
  EXPECT_TRUE(fs::exists(P("private/secret")));
}

TEST_F(FileTree, MovesAndTheTrashAcrossFileSystemsCopyTheTreeAsItIs) {
  const std::string far = Far();
  if (far.empty()) GTEST_SKIP() << "no other file system at /dev/shm";
  MakeTree("t");
  TFd folder(OpenFolder(dir_));
  ASSERT_TRUE(MoveEntry(folder.Get(), "t", far));
  EXPECT_FALSE(fs::exists(P("t")));
  ExpectTree(far + "/t");
  // Back into the trash, which lies on the first file system.
  const char* data = getenv("XDG_DATA_HOME");
  const std::string saved = data ? data : "";
  setenv("XDG_DATA_HOME", P("xdg").c_str(), 1);
  TFd farFolder(OpenFolder(far));
  const bool trashed = TrashEntry(farFolder.Get(), "t", far + "/t");
  if (data) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(trashed);
  EXPECT_FALSE(fs::exists(far + "/t"));
  ExpectTree(P("xdg/Trash/files/t"));
  EXPECT_TRUE(fs::exists(P("xdg/Trash/info/t.trashinfo")));
}

}  // namespace
}  // namespace nura
