// Names in archives: what zip, tar, 7-Zip, jlha and gcab pack comes out
// under its exact names, byte for byte, and what "圧縮" packs from a folder
// holding ASCII, Japanese and names outside Shift-JIS reads back through
// unzip, tar, 7-Zip, lhasa and cabextract with the same names. Names that
// are neither UTF-8 nor Shift-JIS are errors that name the member.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/member_names.h"
#include "archive_test_support.h"

namespace nura::test {
namespace {

namespace fs = std::filesystem;

using TFiles = std::map<std::string, std::string>;  // relative native name -> bytes

// "表ソ" has 0x5C as the second byte of both characters.
const TFiles kSjisTree = {
    {"ascii.txt", "alpha"},
    {"表ソ.txt", "hyou-so"},
    {"日本語/ファイル.txt", "in a folder"},
};
const TFiles kOutsideTree = {
    {"café.txt", "cafe"},
    {"한글.txt", "hangul"},
    {"😀/🎉.txt", "emoji folder"},
};

TFiles WholeTree() {
  TFiles all = kSjisTree;
  all.insert(kOutsideTree.begin(), kOutsideTree.end());
  return all;
}

// jlha writes a folder name outside the BMP as "??": its emoji is a file.
TFiles JlhaTree() {
  TFiles all = kSjisTree;
  all.insert({{"café.txt", "cafe"}, {"한글.txt", "hangul"}, {"🎉.txt", "emoji"}});
  return all;
}

// The names as shell words, quoted.
std::string Words(const TFiles& files) {
  std::string words;
  for (const auto& [name, data] : files) words += " '" + name + "'";
  return words;
}

class NativeNames : public ArchiveFixture {
 protected:
  void MakeTree(const std::string& folder, const TFiles& files) {
    for (const auto& [name, data] : files) WriteBytes(Path(folder + "/" + name), data);
  }
  // Every regular file below `folder`, by its name relative to it.
  TFiles Files(const std::string& folder) const {
    TFiles found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(Path(folder), ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file()) found[fs::relative(it->path(), Path(folder)).string()] = ReadBytes(it->path());
    }
    return found;
  }
  std::string Unpack(const std::string& archive, const std::string& dest) {
    return ErrorOf(CommandId::Unpack, {Arg(archive), Arg(dest)});
  }
  // Runs `command` in the test folder; false (with the output traced) when
  // it fails.
  bool Shell(const std::string& command) {
    const ToolResult run = RunTool("cd '" + dir_ + "' && " + command);
    EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
    return run.status == 0;
  }
};

TEST_F(NativeNames, ArchivesOfTheRealProgramsComeOutUnderTheirExactNames) {
  MakeTree("src", WholeTree());
  MakeTree("sjis-src", kSjisTree);
  MakeTree("jlha-src", JlhaTree());
  // Windows keeps Shift-JIS names on disk: a folder of such bytes.
  for (const auto& [name, data] : kSjisTree) WriteBytes(Path("raw-sjis/") + Utf8ToSjis(name), data);
  struct Case {
    const char* tool;
    const char* archive;
    std::string command;  // run in the test folder
    TFiles expected;
  };
  const Case cases[] = {
      {"zip", "zip.zip", "cd src && zip -qr ../zip.zip .", WholeTree()},
      {"zip", "sjis.zip", "cd raw-sjis && zip -qr ../sjis.zip .", kSjisTree},
      {"tar", "tar.tar", "tar cf tar.tar -C src .", WholeTree()},
      {"7zz", "7z.7z", "cd src && 7zz a -bd -bso0 ../7z.7z .", WholeTree()},
      {"7zz", "7z.zip", "cd src && 7zz a -bd -bso0 -tzip ../7z.zip .", WholeTree()},
      {"jlha", "utf8.lzh", "cd jlha-src && JAVA_TOOL_OPTIONS=-Dlha.encoding=UTF-8 jlha a ../utf8.lzh" + Words(JlhaTree()),
       JlhaTree()},
      {"jlha", "sjis.lzh", "cd sjis-src && JAVA_TOOL_OPTIONS=-Dlha.encoding=MS932 jlha a ../sjis.lzh" + Words(kSjisTree),
       kSjisTree},
      {"gcab", "gcab.cab", "cd src && gcab -c ../gcab.cab" + Words(WholeTree()), WholeTree()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    if (!HaveTool(c.tool)) {
      ADD_FAILURE() << c.tool << " is not installed (scripts/install-deps installs it)";
      continue;
    }
    if (!Shell(c.command + " >/dev/null 2>&1")) continue;
    const std::string dest = std::string("out-") + c.archive;
    ASSERT_EQ(Unpack(c.archive, dest), "");
    EXPECT_EQ(Files(dest), c.expected);
  }
}

TEST_F(NativeNames, FoldersOutsideShiftJisArePackedForTheRealPrograms) {
  MakeTree("src", WholeTree());
  // LHA readers on Linux write the stored bytes: Shift-JIS where the name
  // has that form (as LHA archives from Windows hold it), UTF-8 otherwise.
  TFiles lhasaNames = kOutsideTree;
  for (const auto& [name, data] : kSjisTree) lhasaNames[Utf8ToSjis(name)] = data;
  // Info-ZIP's unzip and 7-Zip do the same with names without the UTF-8
  // flag.
  const TFiles unzipNames = lhasaNames;
  struct Case {
    const char* archive;
    const char* tool;
    const char* unpack;  // followed by the archive; run in the output folder
    TFiles expected;
    // 7-Zip reads a "\\" inside a Shift-JIS name in LHA as a separator:
    // only the names outside Shift-JIS are compared.
    bool outsideOnly = false;
  };
  const Case cases[] = {
      {"p.zip", "python3", "/usr/bin/python3 -c \"import sys,zipfile; "
       "zipfile.ZipFile(sys.argv[1], metadata_encoding='cp932').extractall()\"", WholeTree()},
      {"p1.zip", "unzip", "unzip -q", unzipNames},
      {"p2.zip", "7zz", "7zz x -bd -bso0", unzipNames},
      {"p.tar", "tar", "tar xf", WholeTree()},
      {"p.7z", "7zz", "7zz x -bd -bso0", WholeTree()},
      {"p.lzh", "lhasa", "lhasa x", lhasaNames},
      {"p2.lzh", "7zz", "7zz x -bd -bso0", kOutsideTree, true},
      {"p.cab", "cabextract", "cabextract -q", WholeTree()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_EQ(ErrorOf(CommandId::Pack, {Jp(dir_ + "/src"), Arg(c.archive)}), "");
    const std::string out = std::string("read-") + c.archive;
    fs::create_directories(Path(out));
    if (!HaveTool(c.tool)) {
      ADD_FAILURE() << c.tool << " is not installed (scripts/install-deps installs it)";
      continue;
    }
    if (!Shell("cd '" + out + "' && " + c.unpack + " '" + Path(c.archive) + "'")) continue;
    TFiles read = Files(out + "/src");
    if (c.outsideOnly) {
      for (auto it = read.begin(); it != read.end();) it = c.expected.count(it->first) ? std::next(it) : read.erase(it);
    }
    EXPECT_EQ(read, c.expected);
    // And back through "解凍".
    const std::string again = std::string("again-") + c.archive;
    ASSERT_EQ(Unpack(c.archive, again), "");
    EXPECT_EQ(Files(again + "/src"), WholeTree());
  }
}

TEST_F(NativeNames, ZipNamesWithoutTheFlagAreUtf8OrShiftJisNameByName) {
  std::string native;
  EXPECT_TRUE(NativeMemberName("caf\xC3\xA9.txt", native));
  EXPECT_EQ(native, "café.txt");
  EXPECT_TRUE(NativeMemberName(Utf8ToSjis("表ソ/ｱｲ.txt"), native));
  EXPECT_EQ(native, "表ソ/ｱｲ.txt");
  EXPECT_FALSE(NativeMemberName("\x80\xFF.txt", native));
  EXPECT_FALSE(NativeMemberName("\x85\x40.txt", native));  // an empty row of Shift-JIS
  std::string sjis;
  EXPECT_TRUE(SjisMemberName("日本語/ｱ.txt", sjis));
  EXPECT_EQ(sjis, Utf8ToSjis("日本語/ｱ.txt"));
  EXPECT_FALSE(SjisMemberName("café.txt", sjis));
  EXPECT_FALSE(SjisMemberName("\xC2\xA5.txt", sjis));  // the yen sign reads back as "\"

  // A member that is neither is an error that names it; the others come out.
  if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
  WriteBytes(Path("odd/ok.txt"), "ok");
  WriteBytes(Path("odd/bad\x80\xFF.txt"), "bad");
  ASSERT_TRUE(Shell("cd odd && zip -q ../odd.zip ok.txt 'bad\x80\xFF.txt'"));
  const std::string error = SjisToUtf8(Unpack("odd.zip", "odd-out"));
  EXPECT_NE(error.find("bad??.txt: 名前の文字コードが分からないので展開しませんでした。"), std::string::npos) << error;
  EXPECT_EQ(Files("odd-out"), (TFiles{{"ok.txt", "ok"}}));
}

}  // namespace
}  // namespace nura::test
