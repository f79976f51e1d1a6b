// Corners of the formats that other programs write or read: LHA level-2
// headers without their optional CRC, empty LZMA members in a ZIP, and ar
// archives with long names, files in folders, or GNU ar's tables.
#include <filesystem>
#include <string>

#include "archive_test_support.h"

namespace nura::test {
namespace {

namespace fs = std::filesystem;

class ArchiveFormats : public ArchiveFixture {
 protected:
  std::string Unpack(const std::string& archive, const std::string& dest) {
    return SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg(archive), Arg(dest)}));
  }
};

TEST_F(ArchiveFormats, LhaHeaderCrcIsCheckedOnlyWhereTheHeaderCarriesIt) {
  WriteBytes(Path("mixed.lzh"), CraftedLhaMember("a.txt", "without", false) + CraftedLhaMember("b.txt", "with", true) +
                                    CraftedLhaMember("c.txt", std::string(70000, 'c'), false) + std::string(1, '\0'));
  if (HaveTool("lhasa")) {
    const ToolResult tested = RunTool("lhasa t '" + Path("mixed.lzh") + "'");
    EXPECT_EQ(tested.status, 0) << tested.output;
  }
  ASSERT_EQ(Unpack("mixed.lzh", "out"), "");
  EXPECT_EQ(ReadBytes(Path("out/a.txt")), "without");
  EXPECT_EQ(ReadBytes(Path("out/b.txt")), "with");
  EXPECT_EQ(ReadBytes(Path("out/c.txt")), std::string(70000, 'c'));

  // A CRC that is there and wrong is still an error.
  WriteBytes(Path("bad.lzh"), CraftedLhaMember("a.txt", "x", false) + CraftedLhaMember("d.txt", "x", true, 0x1234) +
                                  std::string(1, '\0'));
  EXPECT_NE(Unpack("bad.lzh", "bad").find("CRC"), std::string::npos);
}

// Damaged member data is an error, never a file: a stored member whose
// bytes fail their CRC, in a ZIP and in an LHA archive, and a compressed
// LHA member cut short (the library warns about it again and again
// without reading on).
TEST_F(ArchiveFormats, DamagedMemberDataIsAnError) {
  const ToolResult made = RunPython(
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "  z.writestr('a.txt', b'intact data')\n"
      "data = bytearray(open(sys.argv[1], 'rb').read())\n"
      "data[data.index(b'intact')] ^= 1\n"
      "open(sys.argv[1], 'wb').write(data)\n",
      Path("crc.zip"));
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_NE(Unpack("crc.zip", "zip").find("CRC"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("zip/a.txt")));

  std::string member = CraftedLhaMember("a.txt", "intact data", true);
  member.back() ^= 1;
  WriteBytes(Path("crc.lzh"), member + std::string(1, '\0'));
  EXPECT_NE(Unpack("crc.lzh", "crc").find("CRC"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("crc/a.txt")));

  // A level-0 header: 100 bytes packed, 10 bytes long, of which 10 are there.
  std::string cut = std::string("\0\0-lh1-\x64\0\0\0\x0a\0\0\0\0\0\x21\x58\x20\0\x05", 22) + "b.txt" +
                    std::string(2, '\0');
  cut[0] = static_cast<char>(cut.size() - 2);
  for (size_t i = 2; i < cut.size(); ++i) cut[1] = static_cast<char>(cut[1] + cut[i]);
  WriteBytes(Path("cut.lzh"), cut + std::string(10, 'b'));
  EXPECT_NE(Unpack("cut.lzh", "cut"), "");
  EXPECT_FALSE(fs::exists(Path("cut/b.txt")));
}

TEST_F(ArchiveFormats, AnEmptyLzmaMemberIsAnEmptyFile) {
  const ToolResult made = RunPython(
      "import zipfile,sys\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', compression=zipfile.ZIP_LZMA) as z:\n"
      "  z.writestr('empty.txt', b'')\n"
      "  z.writestr('one.txt', b'one')\n",
      Path("lzma.zip"));
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_EQ(Unpack("lzma.zip", "out"), "");
  EXPECT_TRUE(fs::is_regular_file(Path("out/empty.txt")));
  EXPECT_EQ(fs::file_size(Path("out/empty.txt")), 0u);
  EXPECT_EQ(ReadBytes(Path("out/one.txt")), "one");
}

TEST_F(ArchiveFormats, ArArchivesHoldLongNamesAndRefuseFolders) {
  WriteBytes(Path("a/averyveryverylongname.o"), "long");
  WriteBytes(Path("a/another-long-name-too.o"), "longer");
  WriteBytes(Path("a/x.o"), "short");
  const std::string list = Jp(Path("a/averyveryverylongname.o") + "\r\n" + Path("a/another-long-name-too.o") +
                              "\r\n" + Path("a/x.o"));
  ASSERT_EQ(ErrorOf(CommandId::Pack, {list, Arg("lib.a")}), "");
  if (HaveTool("ar")) {
    const ToolResult listed = RunTool("ar t '" + Path("lib.a") + "'");
    EXPECT_EQ(listed.output, "another-long-name-too.o\naveryveryverylongname.o\nx.o\n");
    EXPECT_EQ(RunTool("ar p '" + Path("lib.a") + "' another-long-name-too.o").output, "longer");
  }
  ASSERT_EQ(Unpack("lib.a", "out"), "");
  EXPECT_EQ(ReadBytes(Path("out/averyveryverylongname.o")), "long");
  EXPECT_EQ(ReadBytes(Path("out/x.o")), "short");

  // A file in a folder below the base folder cannot go into an ar archive.
  WriteBytes(Path("a/sub/y.o"), "y");
  const std::string error =
      SjisToUtf8(ErrorOf(CommandId::Pack, {Jp(Path("a/sub/y.o") + "\r\n" + Path("a/x.o")), Arg("dir.a")}));
  EXPECT_NE(error.find("ar 書庫はフォルダを持てない"), std::string::npos) << error;
}

TEST_F(ArchiveFormats, GnuArArchivesWithSymbolAndNameTablesAreRead) {
  if (!HaveTool("ar") || !HaveTool("cc")) GTEST_SKIP() << "binutils or cc is not installed";
  WriteBytes(Path("src/a_rather_long_object_name.c"), "int a_rather_long_symbol(void) { return 1; }\n");
  ASSERT_EQ(RunTool("cd '" + Path("src") + "' && cc -c a_rather_long_object_name.c && "
                    "printf short > s.o && ar rcs ../gnu.a a_rather_long_object_name.o s.o").status, 0);
  ASSERT_EQ(Unpack("gnu.a", "out"), "");
  EXPECT_EQ(ReadBytes(Path("out/a_rather_long_object_name.o")), ReadBytes(Path("src/a_rather_long_object_name.o")));
  EXPECT_EQ(ReadBytes(Path("out/s.o")), "short");
}

}  // namespace
}  // namespace nura::test
