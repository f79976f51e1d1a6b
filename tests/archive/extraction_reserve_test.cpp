// An archive whose members would fill the disk (a small ZIP of large runs
// of zeros, or the same packed by arj) stops at the file system's reserve,
// as a download does: the last member fails with the reason and the
// reserve stays free for everyone else.
#include <sys/statvfs.h>

#include "archive_test_support.h"
#include "common/small_file_system.h"

namespace nura::test {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kDisk = uint64_t{16} << 20;
constexpr uint64_t kReserve = kDisk / 16;  // that of a file system this small
// Three members that fit the disk only when its reserve is used up.
constexpr size_t kMember = 5452595;  // 5.2 MiB

class ExtractionReserve : public ArchiveFixture {
 protected:
  void SetUp() override {
    ArchiveFixture::SetUp();
    small_ = std::make_unique<SmallFileSystem>(dir_, kDisk);
    if (small_->Folder().empty()) GTEST_SKIP() << small_->Failure();
  }
  void TearDown() override {
    small_.reset();
    ArchiveFixture::TearDown();
  }
  uint64_t Free() const {
    struct statvfs space {};
    EXPECT_EQ(::statvfs(small_->Folder().c_str(), &space), 0);
    return uint64_t{space.f_bavail} * space.f_frsize;
  }
  // Unpacks `archive` onto the small disk: the error, which names the reason.
  void UnpackStopsAtTheReserve(const std::string& archive) {
    const std::string error =
        SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg(archive), Jp(small_->Folder() + "/out")}));
    EXPECT_NE(error.find("m2.bin: 書き込めません。ディスクの空き容量が足りません。"), std::string::npos) << error;
    EXPECT_GE(Free(), kReserve);
    EXPECT_EQ(fs::file_size(small_->Folder() + "/out/m0.bin"), kMember);
    EXPECT_FALSE(fs::exists(small_->Folder() + "/out/m2.bin"));
  }

  std::unique_ptr<SmallFileSystem> small_;
};

TEST_F(ExtractionReserve, AZipBombStopsAtTheReserve) {
  const ToolResult made = RunPython(
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  for i in range(3): z.writestr('m%d.bin' % i, bytes(" + std::to_string(kMember) + "))",
      Path("bomb.zip"));
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_LT(fs::file_size(Path("bomb.zip")), 100000u);
  UnpackStopsAtTheReserve("bomb.zip");
}

// ARJ members are staged by the arj program: on the small disk itself the
// listed sizes are too large for its room, elsewhere the copy onto it stops.
TEST_F(ExtractionReserve, ArjMembersStopAtTheReserveStagedAnywhere) {
  if (!HaveTool("arj")) GTEST_SKIP() << "arj is not installed";
  for (int i = 0; i < 3; ++i) WriteBytes(Path("src/m" + std::to_string(i) + ".bin"), std::string(kMember, '\0'));
  ASSERT_EQ(RunTool("cd '" + Path("src") + "' && arj a ../bomb.arj m0.bin m1.bin m2.bin").status, 0);
  UnpackStopsAtTheReserve("bomb.arj");
  fs::remove_all(small_->Folder() + "/out");
  fs::create_directories(small_->Folder() + "/tmp");
  setenv("TMPDIR", (small_->Folder() + "/tmp").c_str(), 1);
  const std::string error =
      SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg("bomb.arj"), Jp(small_->Folder() + "/out")}));
  unsetenv("TMPDIR");
  EXPECT_NE(error.find("ディスクの空き容量が足りません。"), std::string::npos) << error;
  EXPECT_GE(Free(), kReserve);
}

}  // namespace
}  // namespace nura::test
