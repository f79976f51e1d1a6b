// ARJ archives through the `arj` program: archives made here by `arj`,
// listed, checked, found by content and extracted by "解凍"; a member
// renamed to climb out is refused; without the program the format names it.
#include <zlib.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "archive/archive_file.h"
#include "archive_test_support.h"

namespace nura::test {
namespace {

namespace fs = std::filesystem;

// Renames the member `from` to `to` (of the same length) in an ARJ file,
// with the header's CRC-32 made right again.
bool RenameArjMember(const std::string& path, const std::string& from, const std::string& to) {
  // The name is found by its first occurrence in the file.
  std::string bytes = ReadBytes(path);
  const size_t at = bytes.find(from);
  // The lengths must match, because the header's size field is left as it is.
  if (at == std::string::npos || from.size() != to.size()) return false;
  // The nearest two-byte marker before the name is taken as the start of that member's header.
  size_t header = bytes.rfind("\x60\xEA", at);
  if (header == std::string::npos) return false;
  // The two bytes after the marker are the header size, low byte first. The CRC-32 covers that
  // many bytes from header + 4 and is stored in the four bytes right after them. For example, a
  // size of 48 puts the CRC at header + 52.
  const size_t size = static_cast<unsigned char>(bytes[header + 2]) |
                      static_cast<unsigned char>(bytes[header + 3]) << 8;
  // Checked before writing, so a size that runs past the file leaves it untouched.
  if (header + 4 + size + 4 > bytes.size()) return false;
  bytes.replace(at, to.size(), to);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + header + 4),
                          static_cast<uInt>(size));
  for (int i = 0; i < 4; ++i) bytes[header + 4 + size + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  WriteBytes(path, bytes);
  return true;
}

class ArjArchives : public ArchiveFixture {
 protected:
  void SetUp() override {
    ArchiveFixture::SetUp();
    // A skip in SetUp skips the test body as well.
    if (!HaveTool("arj")) GTEST_SKIP() << "arj is not installed";
    WriteBytes(Path("a.txt"), "alpha");
    WriteBytes(Path("sub/b.txt"), std::string(4000, 'b'));
    // The archive is made from inside the test folder, so the members are stored under relative
    // names.
    const ToolResult made = RunTool("cd '" + dir_ + "' && arj a t.arj a.txt sub/b.txt");
    ASSERT_EQ(made.status, 0) << made.output;
  }
};

TEST_F(ArjArchives, ListedCheckedDetectedAndExtracted) {
  TArchiveFile file;
  file.SetFileName(Path("t.arj"));
  TArchiver* arj = file.Archiver();
  ASSERT_NE(arj, nullptr);
  const TArchiveHandle handle = arj->OpenArchive(nullptr, Path("t.arj"), 0);
  ASSERT_NE(handle, 0u);
  TIndividualInfo info;
  std::vector<std::string> names;
  // The loop runs while FindFirst or FindNext returns 0, recording each member's name and its
  // original size.
  for (int found = arj->FindFirst(handle, "*", info); found == 0; found = arj->FindNext(handle, info))
    names.push_back(std::string(info.szFileName) + ":" + std::to_string(info.dwOriginalSize));
  arj->CloseArchive(handle);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt:5", "sub/b.txt:4000"}));
  EXPECT_TRUE(arj->CheckArchive(Path("t.arj"), 0));
  WriteBytes(Path("junk.arj"), "not an archive at all");
  EXPECT_FALSE(arj->CheckArchive(Path("junk.arj"), 0));
  fs::copy_file(Path("t.arj"), Path("t.exe"));
  // The .exe copy can only be recognised by its content.
  EXPECT_EQ(DetectArchiveTypeByContent(Path("t.exe")), TArchiverType::atArj);

  // ErrorOf gives an empty string when the unpack command succeeds.
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("t.arj"), Arg("out")}), "");
  EXPECT_EQ(ReadBytes(Path("out/a.txt")), "alpha");
  EXPECT_EQ(ReadBytes(Path("out/sub/b.txt")), std::string(4000, 'b'));
  // "-x0" drops the folders.
  AddVariable(engine, SJ("解凍オプション"), "-x0 -c1", "s");
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("t.arj"), Arg("flat")}), "");
  EXPECT_EQ(ReadBytes(Path("flat/b.txt")), std::string(4000, 'b'));
}

TEST_F(ArjArchives, HostileNamesAreRefused) {
  WriteBytes(Path("aa/evil.txt"), "bad");
  ASSERT_EQ(RunTool("cd '" + dir_ + "' && arj a h.arj a.txt aa/evil.txt").status, 0);
  // Both names are eleven bytes long. With "in/out" as the destination, "../evil.txt" would land
  // at in/evil.txt.
  ASSERT_TRUE(RenameArjMember(Path("h.arj"), "aa/evil.txt", "../evil.txt"));
  fs::create_directories(Path("in"));
  const std::string error = SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg("h.arj"), Arg("in/out")}));
  EXPECT_NE(error.find("展開先の外を指す名前"), std::string::npos) << error;
  // a.txt, which comes before the refused member, is still extracted; the three checks after it
  // show that nothing escaped.
  EXPECT_EQ(ReadBytes(Path("in/out/a.txt")), "alpha");
  EXPECT_FALSE(fs::exists(Path("in/evil.txt")));
  EXPECT_FALSE(fs::exists(Path("in/out/evil.txt")));
  EXPECT_FALSE(fs::exists(Path("evil.txt")));
}

// Staged on another file system, the members are copied into their
// folders and put in place there, an older file replaced.
TEST_F(ArjArchives, MembersStagedOnAnotherFileSystemArriveWhole) {
  // The folder name carries the process id. If the folder cannot be created, for example because
  // there is no /dev/shm, the test is skipped.
  const std::string staging = "/dev/shm/nuraarj-test-" + std::to_string(::getpid());
  std::error_code ec;
  if (!fs::create_directories(staging, ec)) GTEST_SKIP() << "no /dev/shm to stage in";
  // The older copy must be replaced by the extraction.
  WriteBytes(Path("out/a.txt"), "older");
  SetModified(Path("out/a.txt"), 1000000000);
  // TMPDIR directs the staging to the other file system, and it is unset again straight after the
  // one command.
  setenv("TMPDIR", staging.c_str(), 1);
  const std::string error = SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg("t.arj"), Arg("out")}));
  unsetenv("TMPDIR");
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadBytes(Path("out/a.txt")), "alpha");
  EXPECT_EQ(ReadBytes(Path("out/sub/b.txt")), std::string(4000, 'b'));
  // No temporary ".tmp" name may remain in the destination, and the staging folder must be left
  // empty.
  for (const auto& entry : fs::recursive_directory_iterator(Path("out")))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_TRUE(fs::is_empty(staging));
  fs::remove_all(staging);
}

TEST_F(ArjArchives, WithoutTheProgramTheFormatNamesIt) {
  // The script is written in Shift-JIS and run as a separate program, so the changed PATH reaches
  // it.
  WriteSjisFile(Path("x.nrs"), "「t.arj」を「d」へ解凍\n");
  const char* path = getenv("PATH");
  const std::string saved = path ? path : "";
  // PATH names a folder that does not exist, so the arj program cannot be found.
  setenv("PATH", Path("nothing").c_str(), 1);
  const ProgramResult run = RunProgram({"x.nrs"}, dir_);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("ARJ 形式書庫 を扱うには arj が 必要です。"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace nura::test
