// Program modules and image plug-ins come only from the installed program's
// module folder (lib/nurasera beside its bin/ folder), and only when no
// other user can change them: a second user who plants a window module and
// a plug-in beside a copy of the program in a shared folder, or where the
// copy's module folder would be, gets none of their code run. A copy
// without usable modules says why and runs what needs no window.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "common/run_program.h"
#include "common/second_user.h"
#include "engine/filemix.h"
#include "platform/program_module.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(NURA_BIN_DIR) + "/nurasera";
const std::string kModules = std::string(NURA_BIN_DIR) + "/../lib/nurasera";
// A window command that loads a picture through the plug-ins.
const std::string kPictureScript = "「前」と言う\n「a.tiny」を画像表示\n「後」と言う\n";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ModuleTrust : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempFolder();
    ::chmod(root_.c_str(), 0755);  // the second user may pass through
    marker_ = root_ + "/marker";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs `script` (UTF-8, as t.nrs beside `exe`) with the program `exe`.
  test::ProgramResult Run(const std::string& exe, const std::string& script,
                          std::map<std::string, std::string> environment = {}) {
    const std::string folder = fs::path(exe).parent_path().string();
    test::WriteSjisFile(folder + "/t.nrs", script);
    std::ofstream(folder + "/a.tiny", std::ios::binary) << std::string("TINY\0\0\xFF\0\xFF\0\0\0\0\1\1\0", 16);
    environment["NURA_PLANTED_MARKER"] = marker_;
    return test::RunProgram({"t.nrs"}, folder, "", exe, environment);
  }

  // A copy of the program carrying `script` as its packed program.
  std::string PackedCopy(const std::string& exe, const std::string& script) {
    test::WriteSjisFile(root_ + "/packed.nrs", script);
    TFileMixWriter writer;
    writer.lines = {root_ + "/packed.nrs=nurasera.nrs=1"};
    EXPECT_TRUE(writer.SaveToFile(root_ + "/box.mix"));
    fs::copy_file(kProgram, exe);
    std::ifstream box(root_ + "/box.mix", std::ios::binary);
    std::ofstream(exe, std::ios::binary | std::ios::app) << box.rdbuf();
    return exe;
  }

  bool PlantedCodeRan() const { return fs::exists(marker_); }

  std::string root_, marker_;
};

TEST_F(ModuleTrust, WhatASecondUserPlantsBesideACopyInASharedFolderNeverRuns) {
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd) who plants the module";
  const std::string shared = root_ + "/shared";
  fs::create_directories(shared + "/bin");
  ::chmod(shared.c_str(), 01777);
  // The victim's copies: one in a bin/ folder of its own, one loose in the
  // shared folder, and a packed one.
  fs::copy_file(kProgram, shared + "/bin/nurasera");
  fs::copy_file(kProgram, shared + "/nurasera");
  PackedCopy(shared + "/packed", kPictureScript);
  // The second user plants beside the copies and where the first copy's
  // module folder would be.
  ASSERT_TRUE(test::AsSecondUser(*second, [&] {
    std::error_code ec;
    fs::create_directories(shared + "/lib/nurasera", ec);
    for (const char* name : {"/libnura_window.so", "/planted.spi", "/lib/nurasera/libnura_window.so",
                             "/lib/nurasera/planted.spi"}) {
      fs::copy_file(NURA_PLANTED_MODULE, shared + name, ec);
      if (ec) return false;
    }
    return true;
  }));

  for (const std::string& exe : {shared + "/bin/nurasera", shared + "/nurasera", shared + "/packed"}) {
    const test::ProgramResult r = Run(exe, kPictureScript);
    EXPECT_EQ(r.status, 1) << exe;
    EXPECT_EQ(r.out, "前\n") << exe;
    EXPECT_TRUE(Contains(r.err, "ウィンドウを使えません。")) << exe << ": " << r.err;
  }
  const test::ProgramResult mine = Run(shared + "/bin/nurasera", kPictureScript);
  EXPECT_TRUE(Contains(mine.err, "libnura_window.so: belongs to another user (nura-second)")) << mine.err;
  // With a display the copies say why they have no window and run in
  // console mode what needs none.
  const std::map<std::string, std::string> display = {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":97"}};
  for (const std::string& exe : {shared + "/bin/nurasera", shared + "/packed"}) {
    const test::ProgramResult r = Run(exe, "「端末で」と言う\n", display);
    if (exe == shared + "/packed") EXPECT_EQ(r.out, "前\n");
    else EXPECT_EQ(r.out, "端末で\n");
    EXPECT_TRUE(Contains(r.err, "ウィンドウを使えません。(")) << r.err;
  }
  EXPECT_FALSE(PlantedCodeRan());
}

// An installed layout of the victim's own: the window module and a plug-in
// of its own load; a plug-in file that another user owns does not, nor one
// beside the program, nor anything of a module folder that others may write.
TEST_F(ModuleTrust, OnlyTheProgramsOwnPluginsInItsModuleFolderLoad) {
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd) who owns a plug-in";
  const std::string home = root_ + "/installed";
  fs::create_directories(home + "/bin");
  fs::create_directories(home + "/lib/nurasera");
  fs::copy_file(kProgram, home + "/bin/nurasera");
  fs::copy_file(kModules + "/libnura_window.so", home + "/lib/nurasera/libnura_window.so");
  fs::copy_file(NURA_SPI_TINY, home + "/lib/nurasera/tiny.spi");
  fs::copy_file(NURA_PLANTED_MODULE, home + "/lib/nurasera/their.spi");
  ASSERT_EQ(::chown((home + "/lib/nurasera/their.spi").c_str(), second->uid, second->gid), 0);
  fs::copy_file(NURA_PLANTED_MODULE, home + "/bin/beside.spi");

  test::ProgramResult r = Run(home + "/bin/nurasera", kPictureScript);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "前\n後\n");
  EXPECT_TRUE(Contains(r.err, "画像プラグインを読み込みません。(" + home +
                                  "/lib/nurasera/their.spi: belongs to another user (nura-second))"))
      << r.err;

  ::chmod((home + "/lib/nurasera").c_str(), 0777);
  r = Run(home + "/bin/nurasera", kPictureScript);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "/lib/nurasera: other users may write to it")) << r.err;
  EXPECT_FALSE(PlantedCodeRan());
}

// A module of another build (another version of the program) is refused:
// it would call functions of the program that are not what it expects.
TEST_F(ModuleTrust, AModuleOfAnotherBuildIsRefused) {
  fs::copy_file(NURA_PLANTED_OTHER_BUILD, root_ + "/libnura_window.so");
  SetProgramModuleFolder(root_ + "/");
  std::string error;
  EXPECT_EQ(ProgramModuleSymbol("window", "NuraWindowMain", error), nullptr);
  EXPECT_TRUE(Contains(error, "libnura_window.so: built for another version of the program (0.0-other, this is "))
      << error;
  EXPECT_FALSE(ProgramModuleLoaded("window"));
}

}  // namespace
}  // namespace nura
