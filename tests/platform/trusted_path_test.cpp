// What another user can change: owners and write permissions along the way
// to a file, and the private folders the program keeps.
#include "platform/trusted_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/run_program.h"
#include "common/second_user.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

class TrustedPath : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempFolder();
    fs::create_directories(root_ + "/a/b");
    std::ofstream(root_ + "/a/b/code.so") << "x";
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string root_;
};

TEST_F(TrustedPath, WritableByOthersAnywhereOnTheWayIsRefusedExceptASticky) {
  const std::string code = root_ + "/a/b/code.so";
  EXPECT_EQ(OthersCanChange(code), "");
  ::chmod((root_ + "/a").c_str(), 0777);
  EXPECT_EQ(OthersCanChange(code), root_ + "/a: other users may write to it");
  // A sticky folder on the way (as /tmp): others cannot replace what is ours.
  ::chmod((root_ + "/a").c_str(), 01777);
  EXPECT_EQ(OthersCanChange(code), "");
  // ... but a sticky folder that is itself what is checked is refused.
  EXPECT_EQ(OthersCanChange(root_ + "/a"), root_ + "/a: other users may write to it");
  ::chmod(code.c_str(), 0646);
  EXPECT_EQ(OthersCanChange(code), code + ": other users may write to it");
  ::chmod(code.c_str(), 0644);
  fs::create_symlink(root_ + "/a/b", root_ + "/link");
  EXPECT_EQ(OthersCanChange(root_ + "/link/code.so"), root_ + "/link: is a symbolic link");
  EXPECT_NE(OthersCanChange(root_ + "/none.so").find("No such file"), std::string::npos);
}

TEST_F(TrustedPath, APrivateFolderIsMadeWithItsWayAndKeptPrivate) {
  const std::string folder = root_ + "/c/d/nurasera";
  EXPECT_EQ(MakeOwnPrivateFolder(folder), "");
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(MakeOwnPrivateFolder(folder), "");
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ofstream(root_ + "/file") << "x";
  EXPECT_EQ(MakeOwnPrivateFolder(root_ + "/file"), root_ + "/file: cannot be made a folder");
  // One that others could write is refused as it stands, never repaired:
  // they may have put something in it.
  for (const mode_t open : {mode_t{0777}, mode_t{0773}, mode_t{01777}}) {
    ::chmod(folder.c_str(), open);
    EXPECT_EQ(MakeOwnPrivateFolder(folder), folder + ": other users may write to it") << std::oct << open;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, open);
  }
}

// A file that sets something (security.ini) counts only where no one else
// could have written it: ours or root's, in a folder only we may write, and
// no link.
TEST_F(TrustedPath, AFileIsReadOnlyWhereNoOtherUserCanChangeIt) {
  const std::string folder = root_ + "/a/b";
  std::string bytes;
  EXPECT_TRUE(ReadFileOnlyWeCanChange(folder, "code.so", bytes));
  EXPECT_EQ(bytes, "x");
  EXPECT_FALSE(ReadFileOnlyWeCanChange(folder, "none", bytes));
  EXPECT_FALSE(ReadFileOnlyWeCanChange(folder, "code.so", bytes, 0));
  ::chmod((folder + "/code.so").c_str(), 0666);
  EXPECT_FALSE(ReadFileOnlyWeCanChange(folder, "code.so", bytes));
  ::chmod((folder + "/code.so").c_str(), 0644);
  for (const mode_t open : {mode_t{0777}, mode_t{01777}}) {
    ::chmod(folder.c_str(), open);
    EXPECT_FALSE(ReadFileOnlyWeCanChange(folder, "code.so", bytes)) << std::oct << open;
  }
  ::chmod(folder.c_str(), 0755);
  fs::create_symlink(folder + "/code.so", folder + "/link.so");
  EXPECT_FALSE(ReadFileOnlyWeCanChange(folder, "link.so", bytes));
  EXPECT_EQ(bytes, "");
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd)";
  ASSERT_EQ(::chown((folder + "/code.so").c_str(), second->uid, second->gid), 0);
  EXPECT_FALSE(ReadFileOnlyWeCanChange(folder, "code.so", bytes));
}

TEST_F(TrustedPath, WhatAnotherUserOwnsIsRefusedByName) {
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd)";
  ASSERT_EQ(::chown((root_ + "/a/b/code.so").c_str(), second->uid, second->gid), 0);
  EXPECT_EQ(OthersCanChange(root_ + "/a/b/code.so"), root_ + "/a/b/code.so: belongs to another user (nura-second)");
  ASSERT_EQ(::chown((root_ + "/a").c_str(), second->uid, second->gid), 0);
  EXPECT_EQ(MakeOwnPrivateFolder(root_ + "/a/b"), root_ + "/a: belongs to another user (nura-second)");
  // A folder the second user made first is never taken as ours.
  const std::string shared = root_ + "/shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  ::chmod(root_.c_str(), 0755);
  ASSERT_TRUE(test::AsSecondUser(*second, [&] { return ::mkdir((shared + "/nurasera").c_str(), 0777) == 0; }));
  EXPECT_EQ(MakeOwnPrivateFolder(shared + "/nurasera"), shared + "/nurasera: belongs to another user (nura-second)");
}

}  // namespace
}  // namespace nura
