/*
 * Tests TRegistryStore, the registry kept in a file, and TRegistry, which writes into it. Values
 * written through one store object come back from a fresh object on the same path. Key and value
 * names match in any case and with a trailing backslash. Damaged lines in the file are dropped
 * while the rest is kept. The default path follows XDG_CONFIG_HOME or the account's home. A folder
 * or file that another user owns, or that is a link, is refused, and Problem() gives the reason.
 * Tests that need a second account skip when not run as root.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sjis.h"
#include "common/run_program.h"
#include "common/second_user.h"

namespace nura {
namespace {

class RegistryStoreTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder, so stores never see each other's files.
  void SetUp() override { folder = test::MakeTempFolder(); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // The store lies two folders below the temporary one, so the store itself must make its folder.
  std::string StorePath() const { return folder + "/nurasera/registry"; }
  std::string folder;
};

TEST_F(RegistryStoreTest, ValuesOfEveryTypeSurviveARestart) {
  const std::string key = SJ("HKEY_CURRENT_USER\\Software\\ぬらせら\\表ソ");
  {
    TRegistryStore store(StorePath());
    ASSERT_TRUE(store.WriteValue(key, SJ("名前"), TRegistryValue::FromString(SJ("値ソ"))));
    // 0xFFFFFFFE uses the top bit, so the value must come back as the same unsigned number.
    ASSERT_TRUE(store.WriteValue(key, "Count", TRegistryValue::FromDWord(0xFFFFFFFEu)));
    // A NUL, CR, LF and 0xFF byte would break a line-based file if written raw.
    ASSERT_TRUE(store.WriteValue(key, "Bin", TRegistryValue::FromBinary(std::string("a\0\r\n\xFF", 5))));
  }
  // The first store went out of scope above, so everything below is read back from the file.
  TRegistryStore store(StorePath());
  auto s = store.ReadValue(key, SJ("名前"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type, TRegistryType::String);
  EXPECT_EQ(s->data, SJ("値ソ"));
  // Lower case and a trailing backslash still find the key, and "count" finds "Count".
  auto d = store.ReadValue(SJ("hkey_current_user\\software\\ぬらせら\\表ソ\\"), "count");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->type, TRegistryType::DWord);
  EXPECT_EQ(d->AsDWord(), 0xFFFFFFFEu);
  auto b = store.ReadValue(key, "Bin");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->type, TRegistryType::Binary);
  EXPECT_EQ(b->data, std::string("a\0\r\n\xFF", 5));
  // A value that was never written reads as an empty optional, not as an empty string.
  EXPECT_FALSE(store.ReadValue(key, "missing"));
  // Parents were made with the key.
  EXPECT_TRUE(store.KeyExists("HKEY_CURRENT_USER\\Software"));
}

TEST_F(RegistryStoreTest, SubKeysAndDeletion) {
  TRegistryStore store(StorePath());
  ASSERT_TRUE(store.CreateKey("R\\A\\B\\C"));
  // "a" names the same key as "A", so D lands under the existing A and the first spelling is kept.
  ASSERT_TRUE(store.CreateKey("R\\a\\D"));
  ASSERT_TRUE(store.CreateKey("R\\Z"));
  // Names come sorted, and each appears once despite the two spellings.
  EXPECT_EQ(store.SubKeyNames("R"), (std::vector<std::string>{"A", "Z"}));
  EXPECT_EQ(store.SubKeyNames("R\\A"), (std::vector<std::string>{"B", "D"}));
  ASSERT_TRUE(store.WriteValue("R\\Z", "v", TRegistryValue::FromString("1")));
  // Deletion matches the value name in any case, and the second try finds nothing and returns
  // false.
  EXPECT_TRUE(store.DeleteValue("R\\Z", "V"));
  EXPECT_FALSE(store.DeleteValue("R\\Z", "V"));
  // Deleting a key removes its whole subtree.
  EXPECT_TRUE(store.DeleteKey("R\\A"));
  EXPECT_FALSE(store.KeyExists("R\\A\\B\\C"));
  EXPECT_FALSE(store.DeleteKey("R\\A"));
  EXPECT_EQ(store.SubKeyNames("R"), (std::vector<std::string>{"Z"}));
}

TEST_F(RegistryStoreTest, DamagedLinesAreSkippedAndTheRestKept) {
  std::filesystem::create_directories(folder + "/nurasera");
  {
    std::ofstream out(StorePath(), std::ios::binary);
    // Each value line for n is malformed in a different way, and one line is not a record at all,
    // so only the last value line survives.
    out << "nurasera-registry 1\nK 52\nV 1 6e 7a7\nV 4 6e 01\nV 9 6e 00\ngarbage\xFF\nV 1 6b 6f6b\n";
  }
  TRegistryStore store(StorePath());
  EXPECT_EQ(store.ReadValue("R", "k")->data, "ok");
  EXPECT_FALSE(store.ReadValue("R", "n"));
  // A write saves the file again, and the kept value k must still be there afterwards.
  ASSERT_TRUE(store.WriteValue("R", "x", TRegistryValue::FromString("y")));
  EXPECT_EQ(store.ReadValue("R", "k")->data, "ok");
}

TEST_F(RegistryStoreTest, DefaultPathFollowsXdgConfigHome) {
  // The variable is saved and put back so that later tests see the environment unchanged.
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_EQ(TRegistryStore::DefaultPath(), folder + "/nurasera/registry");
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryStoreTest, RegistryKeyUnderNumberedRoots) {
  TRegistry reg(StorePath());
  // An unknown root number is refused, and no key can be opened until a valid root is set.
  EXPECT_FALSE(reg.SetRootKey(0x80000007u));
  EXPECT_FALSE(reg.OpenKey("X", true));
  ASSERT_TRUE(reg.SetRootKey(0x80000001u));
  // With false, a missing key is not created, so opening it fails.
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  ASSERT_TRUE(reg.OpenKey("\\Software\\Test", true));
  // The leading backslash is dropped from the current path.
  EXPECT_EQ(reg.CurrentPath(), "Software\\Test");
  ASSERT_TRUE(reg.WriteValue("n", TRegistryValue::FromString("1")));
  // A separate store on the same path sees the value, so TRegistry writes through to the file.
  TRegistryStore store(StorePath());
  EXPECT_EQ(store.ReadValue("HKEY_CURRENT_USER\\Software\\Test", "n")->data, "1");
}

// Without HOME the store lies in the home folder of the user's account,
// never under a fixed name in the shared /tmp.
TEST_F(RegistryStoreTest, WithoutHomeTheStoreIsInTheAccountsHome) {
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  // With both variables unset, DefaultPath can only fall back to the passwd entry of the current
  // user.
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(TRegistryStore::DefaultPath(), std::string(user->pw_dir) + "/.config/nurasera/registry");
  if (home) setenv("HOME", saved.c_str(), 1);
  if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

// The store's folder is made private to the user; one that a second user
// made first in a shared folder, with a store of theirs in it, is neither
// read nor written, and the reason names them.
TEST_F(RegistryStoreTest, AFolderOfAnotherUserIsNeitherReadNorWritten) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\mail";
  {
    TRegistryStore own(StorePath());
    ASSERT_TRUE(own.WriteValue(key, "password", TRegistryValue::FromString("secret")));
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/nurasera").c_str(), &st), 0);
    // The store makes its own folder readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd) who squats the store";
  // The shared folder is world-writable and sticky, like /tmp, so another user can make a folder
  // there first.
  const std::string shared = folder + "/shared";
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(test::AsSecondUser(*second, [&] {
    TRegistryStore theirs(shared + "/nurasera/registry");
    if (!theirs.WriteValue(key, "server", TRegistryValue::FromString("their.example"))) return false;
    // The second user also opens their folder to everyone, so a check of permissions alone would
    // not stop us.
    return ::chmod((shared + "/nurasera").c_str(), 0777) == 0;
  }));
  const auto read = [&] {
    std::ifstream in(shared + "/nurasera/registry", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The squatter's file is kept as it was, to prove later that nothing was written into it.
  const std::string planted = read();
  TRegistryStore squatted(shared + "/nurasera/registry");
  // The reason names the owning account.
  EXPECT_EQ(squatted.Problem(), shared + "/nurasera: belongs to another user (nura-second)");
  EXPECT_FALSE(squatted.ReadValue(key, "server"));
  EXPECT_FALSE(squatted.WriteValue(key, "password", TRegistryValue::FromString("secret")));
  EXPECT_FALSE(squatted.KeyExists(key));
  EXPECT_EQ(read(), planted);
}

// A store that is a link, or another user's file, is not used even in the
// user's own private folder (it was put there while the folder was open):
// neither is what it names written, nor read as the registry.
TEST_F(RegistryStoreTest, APlantedStoreIsNeitherReadNorWrittenThrough) {
  const std::string key = "HKEY_CURRENT_USER\\Software";
  std::filesystem::create_directories(folder + "/nurasera");
  ::chmod((folder + "/nurasera").c_str(), 0700);
  std::ofstream(folder + "/victim") << "mine";
  // The store path is a link to an ordinary file of ours.
  std::filesystem::create_symlink(folder + "/victim", StorePath());
  TRegistryStore linked(StorePath());
  EXPECT_EQ(linked.Problem(), StorePath() + ": is a symbolic link");
  EXPECT_FALSE(linked.WriteValue(key, "n", TRegistryValue::FromString("v")));
  std::ifstream in(folder + "/victim");
  // The target still holds its old bytes, so nothing was written through the link.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd) whose store it is";
  std::filesystem::remove(StorePath());
  ASSERT_TRUE(TRegistryStore(StorePath()).WriteValue(key, "n", TRegistryValue::FromString("ours")));
  // The store is now a real file in our private folder, but another user owns it.
  ASSERT_EQ(::chown(StorePath().c_str(), second->uid, second->gid), 0);
  TRegistryStore theirs(StorePath());
  EXPECT_EQ(theirs.Problem(), StorePath() + ": belongs to another user (nura-second)");
  EXPECT_FALSE(theirs.ReadValue(key, "n"));
}

}  // namespace
}  // namespace nura
