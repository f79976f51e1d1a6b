// "圧縮", "解凍" and "自己解凍書庫作成" on real files: round trips per
// format checked by the Debian tools, replacement of existing archives,
// failures that carry the library's message, and extraction that never
// leaves its folder.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "archive/archive_io.h"
#include "archive/lha_writer.h"
#include "engine/dialogs.h"
#include "archive_test_support.h"
#include "common/second_user.h"

namespace nura::test {
namespace {

namespace fs = std::filesystem;

// Fixture helpers share one three-file tree under "src": PackTree writes it and packs it from
// absolute paths, and Stored and ExpectExtracted predict and check the member names that the
// base-folder rule gives that list.
class ArchiveCommands : public ArchiveFixture {
 protected:
  // Two files in a folder with a Shift-JIS name, one in a subfolder.
  std::string MakeTree() {
    WriteBytes(Path("src/日本語.txt"), "日本語の本文\n");
    WriteBytes(Path("src/フォルダ/深い.txt"), std::string(5000, 'x') + "end");
    WriteBytes(Path("src/a.txt"), "alpha");
    // The returned list joins fixture-relative names with CRLF, the same separator PackTree uses
    // in its absolute list.
    return "src/日本語.txt\r\nsrc/フォルダ/深い.txt\r\nsrc/a.txt";
  }
  std::string PackTree(const std::string& archive) {
    std::string list;
    // Each absolute path is followed by CRLF, so the list also ends with a line break.
    for (const char* name : {"src/日本語.txt", "src/フォルダ/深い.txt", "src/a.txt"})
      list += dir_ + "/" + name + "\r\n";
    MakeTree();
    // The result is the command's error text; callers treat an empty string as success.
    return ErrorOf(CommandId::Pack, {Jp(list), Arg(archive)});
  }
  // The base folder is that of the longest line: src/フォルダ/, so the
  // other two keep their full (rooted) path, stored without the "/".
  std::string Stored(const std::string& name) const {
    // Only 深い.txt sits in the base folder and keeps its bare name. For the others, with dir_
    // "/tmp/t", "a.txt" becomes "tmp/t/src/a.txt": the full path with the leading "/" removed.
    return name == "深い.txt" ? name : (dir_ + "/src/" + name).substr(1);
  }
  void ExpectExtracted(const std::string& folder) {
    EXPECT_EQ(ReadBytes(Path(folder + "/深い.txt")), std::string(5000, 'x') + "end");
    EXPECT_EQ(ReadBytes(Path(folder + "/" + Stored("日本語.txt"))), "日本語の本文\n");
    EXPECT_EQ(ReadBytes(Path(folder + "/" + Stored("a.txt"))), "alpha");
  }
};

TEST_F(ArchiveCommands, RoundTripsPerFormatCheckedByTheirTools) {
  struct Case {
    const char* archive;
    const char* check;  // the tool's test command
    const char* list;   // the tool's listing command
  };
  const Case cases[] = {
      {"out.zip", "unzip -t", "unzip -l"},    {"out.tar.gz", "tar tzf", "tar tzf"},
      {"out.7z", "7zz t", "7zz l"},           {"out.lzh", "lhasa t", "lhasa l"},
      {"out.cab", "cabextract -t", "cabextract -l"}, {"out.tar", "tar tf", "tar tf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    ASSERT_EQ(PackTree(c.archive), "");
    const std::string check = c.check;
    // The tool name is the text before the first space, so "cabextract -t" gives "cabextract".
    // Without the tool, the outside check is skipped, but the pack and unpack round trip below
    // still runs.
    if (HaveTool(check.substr(0, check.find(' ')))) {
      const ToolResult checked = RunTool(check + " '" + Path(c.archive) + "'");
      EXPECT_EQ(checked.status, 0) << checked.output;
      const ToolResult listed = RunTool(std::string(c.list) + " '" + Path(c.archive) + "'");
      // Only a.txt is looked for because its ASCII name shows up in every tool's listing.
      EXPECT_NE(listed.output.find("a.txt"), std::string::npos) << listed.output;
    }
    // Each format extracts into its own folder, e.g. "dest-out.tar.gz", so files from an earlier
    // case cannot satisfy a later case's checks.
    const std::string dest = std::string("dest-") + c.archive;
    ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg(c.archive), Arg(dest)}), "");
    ExpectExtracted(dest);
  }
}

TEST_F(ArchiveCommands, ZipNamesAreShiftJisWithoutTheUtf8Flag) {
  ASSERT_EQ(PackTree("names.zip"), "");
  // Python reads the names as cp932 and prints each entry's 0x800 flag bit before its name;
  // testzip returning None means every member's CRC matched.
  const ToolResult listed = RunPython(
      "import zipfile,sys\n"
      "z = zipfile.ZipFile(sys.argv[1], metadata_encoding='cp932')\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist(): print(i.flag_bits & 0x800, i.filename)",
      Path("names.zip"));
  ASSERT_EQ(listed.status, 0) << listed.output;
  // "0 深い.txt" shows both a clear flag bit and a name that decodes back to the original under
  // cp932.
  EXPECT_NE(listed.output.find("0 深い.txt"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("日本語.txt"), std::string::npos) << listed.output;
}

TEST_F(ArchiveCommands, LhaHoldsShiftJisNamesAndReadsBackThroughLhasa) {
  if (!HaveTool("lhasa")) GTEST_SKIP() << "lhasa is not installed";
  ASSERT_EQ(PackTree("names.lzh"), "");
  fs::create_directories(Path("lhasa"));
  // lhasa extracts into the current folder, so the command first changes into the empty "lhasa"
  // folder.
  const ToolResult extracted = RunTool("cd '" + Path("lhasa") + "' && lhasa x '" + Path("names.lzh") + "'");
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  // lhasa writes the stored bytes: the Shift-JIS name.
  EXPECT_TRUE(fs::exists(Path("lhasa/") + "\x90\x5B\x82\xA2.txt")) << extracted.output;
}

TEST_F(ArchiveCommands, RelativeLinesInOtherFoldersAreNotLost) {
  WriteBytes(Path("one/long-name.txt"), "1");
  WriteBytes(Path("two/b.txt"), "2");
  // The lines are relative, and the longer first line makes one/ the base folder.
  ASSERT_EQ(ErrorOf(CommandId::Pack, {Jp("one/long-name.txt\ntwo/b.txt"), Arg("r.zip")}), "");
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("r.zip"), Arg("r")}), "");
  EXPECT_EQ(ReadBytes(Path("r/long-name.txt")), "1");
  // b.txt lies outside the base folder, so it is stored under its full path without the leading
  // "/", as Path("two/b.txt").substr(1) gives it.
  EXPECT_EQ(ReadBytes(Path("r/" + Path("two/b.txt").substr(1))), "2");
}

TEST_F(ArchiveCommands, AnArchiveNeverPacksItself) {
  WriteBytes(Path("w/a.txt"), "a");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("w/*.*"), Arg("w/self.zip")}), "");
  }
  // unzip -Z1 prints one member name per line, so the exact output proves a.txt is the only
  // member.
  const ToolResult listed = RunTool("unzip -Z1 '" + Path("w/self.zip") + "'");
  EXPECT_EQ(listed.output, "a.txt\n");
  EXPECT_NE(ErrorOf(CommandId::Unpack, {Arg("self.zip"), Arg("w/a.txt")}), "");  // not a folder
}

TEST_F(ArchiveCommands, RandomListedTreesComeBackFromTarWithTheirBytesTimesAndModes) {
  // Folders with "\\" as the second byte of a character ("表" 95 5C,
  // "ソ" 83 5C), files around the 64 KiB reading block, links to files
  // (packed as the file they name), listed in random order and twice.
  const std::vector<std::string> folders = {"tree", "tree/表", "tree/ソフト", "tree/a/b"};
  // A fixed seed makes every run build the same four trees.
  std::mt19937 random(11);
  // The umask can only be read by setting it, so it is set back to its value at once.
  const mode_t mask = umask(0);
  umask(mask);
  for (int round = 0; round < 4; ++round) {
    const std::string tree = "r" + std::to_string(round) + "/";
    std::vector<std::string> listed;  // relative to the tree's folder
    std::map<std::string, std::string> target;  // listed name -> the file it reads
    for (int i = 0; i < 40; ++i) {
      const std::string name = folders[random() % folders.size()] + "/f" + std::to_string(i) + ".bin";
      // About one file in four gets 65535, 65536 or 65537 bytes, straddling the reading block. The
      // rest get fewer than 3000 bytes.
      const size_t size = random() % 4 == 0 ? 65536 + random() % 3 - 1 : random() % 3000;
      std::string bytes(size, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      WriteBytes(Path(tree + name), bytes);
      // Times fall between 1500000000 and 1599999999 seconds, so each file has its own checkable
      // mtime.
      SetModified(Path(tree + name), 1500000000 + static_cast<time_t>(random() % 100000000));
      listed.push_back(name);
      target[name] = name;
      // i = 0, 7, 14, 21, 28 and 35 each get a link, which makes six per round.
      if (i % 7 == 0) {
        const std::string link = name + ".ln";
        // The target is the bare file name, so the relative link resolves to the file beside it.
        fs::create_symlink(fs::path(name).filename(), Path(tree + link));
        listed.push_back(link);
        // A link is expected back as a regular file holding the bytes of the file it names.
        target[link] = name;
      }
    }
    // The longest line makes "tree" the base folder: the members are named
    // from there.
    const std::string longest = "tree/" + std::string(120, 'z') + ".txt";
    // At 125 characters this is the longest listed name, which makes tree/ the base folder.
    WriteBytes(Path(tree + longest), "base");
    listed.push_back(longest);
    target[longest] = longest;
    // One name is listed twice. target is a map, so it is still expected only once.
    listed.push_back(listed[random() % listed.size()]);
    std::shuffle(listed.begin(), listed.end(), random);
    std::string list;
    for (const std::string& name : listed) list += Path(tree + name) + "\r\n";
    const std::string archive = tree + "out.tar", out = tree + "x";
    ASSERT_EQ(ErrorOf(CommandId::Pack, {Jp(list), Arg(archive)}), "");
    ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg(archive), Arg(out)}), "");
    std::set<std::string> extracted;
    for (const auto& entry : fs::recursive_directory_iterator(Path(out))) {
      if (!entry.is_directory()) extracted.insert(entry.path().lexically_relative(Path(out)).string());
    }
    std::set<std::string> expected;
    for (const auto& [name, file] : target) {
      // Dropping the five characters "tree/" gives the member's path, e.g. "表/f3.bin" from
      // "tree/表/f3.bin".
      const std::string relative = name.substr(5);
      expected.insert(relative);
      const std::string back = Path(out + "/" + relative);
      struct stat made {}, source {};
      // lstat does not follow links, so a link extracted as a link would fail the S_ISREG check
      // below.
      ASSERT_EQ(::lstat(back.c_str(), &made), 0) << name;
      ASSERT_EQ(::stat(Path(tree + file).c_str(), &source), 0) << name;
      EXPECT_TRUE(S_ISREG(made.st_mode)) << name;
      // Modes come back as 0644 with the current umask applied, e.g. 0644 under umask 022.
      EXPECT_EQ(made.st_mode & 07777, 0644 & ~mask) << name;
      // For a link, source comes from stat on the file it names, so its time is the one compared.
      EXPECT_EQ(made.st_mtime, source.st_mtime) << name;
      EXPECT_EQ(ReadBytes(back), ReadBytes(Path(tree + file))) << name;
    }
    // Set equality catches both missing and extra files in the output.
    EXPECT_EQ(extracted, expected);
  }
}

TEST_F(ArchiveCommands, NameWithoutExtensionBecomesLha) {
  WriteBytes(Path("one.txt"), "1");
  // A destination with no extension is written as bare.lzh.
  ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("one.txt"), Arg("bare")}), "");
  EXPECT_TRUE(fs::exists(Path("bare.lzh")));
  // Unpacking the same bare name has to find bare.lzh.
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("bare"), Arg("x")}), "");
  EXPECT_EQ(ReadBytes(Path("x/one.txt")), "1");
}

TEST_F(ArchiveCommands, ExistingArchiveIsReplacedOnlyWhenTheNewOneIsComplete) {
  WriteBytes(Path("a.txt"), "a");
  WriteBytes(Path("b.txt"), "b");
  ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("a.txt"), Arg("keep.zip")}), "");
  const std::string before = ReadBytes(Path("keep.zip"));
  const mode_t mask = umask(0);
  umask(mask);
  // The packed archive gets 0666 filtered by the umask, the same as any newly created file.
  EXPECT_EQ(fs::status(Path("keep.zip")).permissions() & fs::perms::all,
            static_cast<fs::perms>(0666 & ~mask));  // as any new file
  // A file that cannot be read fails the pack: the old archive stays.
  if (getuid() != 0) {
    WriteBytes(Path("locked.txt"), "x");
    // Removing every permission makes the file unreadable to a non-root user. Root would still
    // read it, which is why that block is skipped for root.
    fs::permissions(Path("locked.txt"), fs::perms::none);
    const std::string error =
        ErrorOf(CommandId::Pack, {Jp(Path("b.txt") + "\n" + Path("locked.txt")), Arg("keep.zip")});
    // Permissions are restored right after the call, before any assertion can end the test.
    fs::permissions(Path("locked.txt"), fs::perms::owner_all);
    EXPECT_NE(SjisToUtf8(error).find("ファイル圧縮のエラー。コマンドライン="), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("keep.zip")), before);
  }
  // A format that cannot be written leaves the file of that name.
  WriteBytes(Path("keep.rpm"), "not touched");
  // .rpm is a format the library can only read, so packing fails before the existing file is
  // touched.
  EXPECT_NE(ErrorOf(CommandId::Pack, {Arg("b.txt"), Arg("keep.rpm")}), "");
  EXPECT_EQ(ReadBytes(Path("keep.rpm")), "not touched");
  // A listed file that is missing, or a pattern that matches nothing, is
  // an error too, and leaves the archive.
  EXPECT_NE(SjisToUtf8(ErrorOf(CommandId::Pack, {Arg("missing.txt"), Arg("keep.zip")}))
                .find("ファイル\"" + Path("missing.txt") + "\"が見つかりません。"),
            std::string::npos);
  // A pattern that matches nothing gets its own message, different from the one for a named file
  // that is missing.
  EXPECT_NE(SjisToUtf8(ErrorOf(CommandId::Pack, {Arg("*.none"), Arg("keep.zip")}))
                .find("圧縮するファイルが見つかりません。"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(Path("keep.zip")), before);
  // A successful pack replaces it with exactly the new list.
  ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("b.txt"), Arg("keep.zip")}), "");
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("keep.zip"), Arg("k")}), "");
  EXPECT_TRUE(fs::exists(Path("k/b.txt")));
  EXPECT_FALSE(fs::exists(Path("k/a.txt")));
  // None of the packs above may leave a name containing ".~" in the fixture folder.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
}

TEST_F(ArchiveCommands, ExtractingAMissingOrDamagedArchiveFails) {
  const std::string missing = SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg("none.lzh"), Arg("d")}));
  // The message for a missing archive names the destination and, further on, the extraction
  // options.
  EXPECT_NE(missing.find("解凍のエラー。解凍先\""), std::string::npos) << missing;
  EXPECT_NE(missing.find("が見つかりません"), std::string::npos) << missing;
  EXPECT_NE(missing.find("。オプション=\"-a1 -r2 -x1 -jp1 -c0 -m1\"。"), std::string::npos) << missing;
  WriteBytes(Path("junk.zip"), "this is no archive at all");
  EXPECT_NE(ErrorOf(CommandId::Unpack, {Arg("junk.zip"), Arg("d")}), "");
  // A truncated LHA archive: the header is there, the data is not.
  std::ostringstream lha;
  // The writer builds a complete LHA archive in memory. Keeping only its first 200 bytes of the
  // 20000-byte member leaves the header without its data.
  TLhaWriter writer(lha);
  writer.AddFile("big.txt", 1700000000, std::string(20000, 'q'), true);
  writer.Finish();
  WriteBytes(Path("cut.lzh"), lha.str().substr(0, 200));
  EXPECT_NE(ErrorOf(CommandId::Unpack, {Arg("cut.lzh"), Arg("d")}), "");
}

TEST_F(ArchiveCommands, UnknownAndMissingFormatsGiveTheirMessages) {
  WriteBytes(Path("a.txt"), "a");
  EXPECT_NE(SjisToUtf8(ErrorOf(CommandId::Pack, {Arg("a.txt"), Arg("x.gca")}))
                .find("書庫の形式を特定できませんでした。"),
            std::string::npos);
  EXPECT_NE(SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg("x.gza"), Arg("d")}))
                .find("BGA 形式書庫 を扱うには BGA32.DLL が 必要です。"),
            std::string::npos);
}

// ---- extraction stays in its folder ----

// The link, when given, comes after the first `linkAfter` members.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members,
              const std::string& link = "", const std::string& linkTarget = "", size_t linkAfter = 0) {
  // The libarchive write calls go straight to the file, so the member order equals the order of
  // the add calls.
  struct archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_open_filename(a, path.c_str());
  // A link member carries its target in data and has no body. A regular member gets its size set
  // before its bytes are written.
  auto add = [&](const std::string& name, const std::string& data, bool symlink) {
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, symlink ? AE_IFLNK : AE_IFREG);
    archive_entry_set_perm(e, 0644);
    if (symlink) archive_entry_set_symlink(e, data.c_str());
    else archive_entry_set_size(e, static_cast<la_int64_t>(data.size()));
    archive_write_header(a, e);
    if (!symlink) archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
  };
  // The loop runs one index past the last member, so a link can come first, between members, or
  // last. With linkAfter 2 and three members, the order is m0, m1, link, m2.
  for (size_t i = 0; i <= members.size(); ++i) {
    // An empty link name means the archive holds only regular members.
    if (i == linkAfter && !link.empty()) add(link, linkTarget, true);
    if (i < members.size()) add(members[i].first, members[i].second, false);
  }
  archive_write_close(a);
  archive_write_free(a);
}

TEST_F(ArchiveCommands, CraftedMembersNeverLeaveTheDestination) {
  const std::string outside = Path("outside");
  fs::create_directories(outside);
  const std::string absolute = outside + "/abs.txt";
  // The names are a parent-relative path, an absolute path inside "outside", a plain name, and
  // backslash and drive-letter forms.
  WriteZip(Path("evil.zip"), {{"../evil.txt", "bad"}, {absolute, "bad"}, {"ok.txt", "good"},
                              {"..\\back.txt", "bad"}, {"C:\\drive.txt", "bad"}});
  // A single zero byte after the members ends the LHA archive.
  WriteBytes(Path("evil.lzh"), CraftedLhaMember("../evil.txt", "bad") +
                                   CraftedLhaMember(absolute, "bad") +
                                   CraftedLhaMember("ok.txt", "good") + std::string(1, '\0'));
  for (const char* archive : {"evil.zip", "evil.lzh"}) {
    SCOPED_TRACE(archive);
    const std::string dest = std::string("in/") + archive;
    // The error names the refused members, yet ok.txt is still extracted, so extraction goes on
    // past them.
    const std::string error = SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg(archive), Arg(dest)}));
    EXPECT_NE(error.find("展開先の外を指す名前"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(Path(dest + "/ok.txt")), "good");
    EXPECT_FALSE(fs::exists(Path("in/evil.txt")));
    EXPECT_FALSE(fs::exists(Path("evil.txt")));
    EXPECT_FALSE(fs::exists(absolute));
    EXPECT_FALSE(fs::exists(Path("in/back.txt")));
    // No member of either archive may reach the folder that the absolute name points into.
    EXPECT_TRUE(fs::is_empty(outside));
  }
}

TEST_F(ArchiveCommands, SymbolicLinkMembersNeverRedirectLaterMembers) {
  fs::create_directories(Path("outside"));
  // A link that climbs out is refused; the member after it lands inside.
  WriteZip(Path("up.zip"), {{"up/x.txt", "inside"}}, "up", "../outside");
  EXPECT_NE(ErrorOf(CommandId::Unpack, {Arg("up.zip"), Arg("u")}), "");
  // The refused link leaves a real folder u/up, and x.txt is written there.
  EXPECT_EQ(ReadBytes(Path("u/up/x.txt")), "inside");
  EXPECT_TRUE(fs::is_empty(Path("outside")));
  // A link inside the folder is made, but nothing is written through it.
  WriteZip(Path("in.zip"), {{"sub/keep.txt", "k"}, {"via/y.txt", "through"}}, "via", "sub");
  EXPECT_NE(ErrorOf(CommandId::Unpack, {Arg("in.zip"), Arg("v")}), "");
  EXPECT_FALSE(fs::exists(Path("v/sub/y.txt")));
  // A folder found free of links before a link member is looked at again
  // after it.
  WriteZip(Path("late.zip"), {{"sub/keep.txt", "k"}, {"gone/a.txt", "a"}, {"via/b.txt", "through"}}, "via", "sub", 2);
  // The error is ignored here; only what reaches the disk is checked.
  ErrorOf(CommandId::Unpack, {Arg("late.zip"), Arg("w")});
  EXPECT_EQ(ReadBytes(Path("w/gone/a.txt")), "a");
  EXPECT_FALSE(fs::exists(Path("w/sub/b.txt")));
  // via already exists as a real folder, so it is checked before the link member replaces it.
  fs::create_directories(Path("w2/via"));
  // Order: via/a.txt, the link via to sub, then via/b.txt, which needs via checked again after the
  // link.
  WriteZip(Path("same.zip"), {{"via/a.txt", "a"}, {"via/b.txt", "b"}}, "via", "sub", 1);
  ErrorOf(CommandId::Unpack, {Arg("same.zip"), Arg("w2")});
  EXPECT_FALSE(fs::exists(Path("w2/sub/b.txt")));
}

TEST_F(ArchiveCommands, DefaultOptionsKeepNewerFilesAndReplaceOlderOnes) {
  WriteBytes(Path("f.txt"), "archived");
  // The archived copy is dated 1600000000. The file written next in d is newer, so the default
  // options keep it.
  SetModified(Path("f.txt"), 1600000000);
  ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("f.txt"), Arg("t.zip")}), "");
  WriteBytes(Path("d/f.txt"), "newer on disk");
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("t.zip"), Arg("d")}), "");
  EXPECT_EQ(ReadBytes(Path("d/f.txt")), "newer on disk");
  // Making the file on disk older than the archived copy lets the same extraction replace it.
  SetModified(Path("d/f.txt"), 1500000000);
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("t.zip"), Arg("d")}), "");
  EXPECT_EQ(ReadBytes(Path("d/f.txt")), "archived");
  // "-c1" replaces whatever is there.
  WriteBytes(Path("d/f.txt"), "newest");
  // The option stays set for the rest of the test.
  AddVariable(engine, SJ("解凍オプション"), "-x1 -c1", "s");
  ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg("t.zip"), Arg("d")}), "");
  EXPECT_EQ(ReadBytes(Path("d/f.txt")), "archived");
}

TEST_F(ArchiveCommands, OptionC1ReplacesNewerFilesFromTarArchivesToo) {
  for (const char* archive : {"t.tar", "t.tgz", "t.tar.bz2"}) {
    // The option is reset for each format because the previous iteration left -c1 set.
    AddVariable(engine, SJ("解凍オプション"), "-x1", "s");
    WriteBytes(Path("f.txt"), "archived");
    SetModified(Path("f.txt"), 1600000000);
    ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("f.txt"), Arg(archive)}), "") << archive;
    WriteBytes(Path("d/f.txt"), "newer on disk");
    ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg(archive), Arg("d")}), "") << archive;
    EXPECT_EQ(ReadBytes(Path("d/f.txt")), "newer on disk") << archive;
    AddVariable(engine, SJ("解凍オプション"), "-x1 -c1", "s");
    ASSERT_EQ(ErrorOf(CommandId::Unpack, {Arg(archive), Arg("d")}), "") << archive;
    EXPECT_EQ(ReadBytes(Path("d/f.txt")), "archived") << archive;
    // Removing d makes the next format start with no file in place.
    fs::remove_all(Path("d"));
  }
}

TEST_F(ArchiveCommands, SelfExtractorReplacesTheTargetAndCleansUp) {
  WriteBytes(Path("a.txt"), "a");
  WriteBytes(Path("prog.exe"), "old program");
  fs::permissions(Path("prog.exe"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(Path("tmp"));
  const char* previous = getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  setenv("TMPDIR", Path("tmp").c_str(), 1);
  const std::string fromList =
      SjisToUtf8(ErrorOf(CommandId::MakeSelfExtracting, {Arg("a.txt"), Arg("prog.exe")}));
  if (previous) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_EQ(fromList, "");
  EXPECT_NE(ReadBytes(Path("prog.exe")), "old program");
  EXPECT_NE(fs::status(Path("prog.exe")).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(fs::is_empty(Path("tmp")));
  // From an archive whose name is longer than eight characters: the
  // program reaches the target, nothing stays under the short name.
  ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("a.txt"), Arg("long-archive-name.lzh")}), "");
  EXPECT_EQ(ErrorOf(CommandId::MakeSelfExtracting, {Arg("long-archive-name.lzh"), Arg("p2.bin")}), "");
  EXPECT_TRUE(fs::exists(Path("p2.bin")));
  // "long-arc" is the first eight characters of the archive's name; no program stays under that
  // name.
  EXPECT_FALSE(fs::exists(Path("long-arc.exe")));
  EXPECT_TRUE(fs::exists(Path("long-archive-name.lzh")));
  // A source that is no LHA archive fails with the library's message.
  WriteBytes(Path("fake.lzh"), "not an archive");
  EXPECT_NE(SjisToUtf8(ErrorOf(CommandId::MakeSelfExtracting, {Arg("fake.lzh"), Arg("p3.bin")}))
                .find("LHA 書庫として読めません"),
            std::string::npos);
  // A failed build creates no target.
  EXPECT_FALSE(fs::exists(Path("p3.bin")));
}

TEST_F(ArchiveCommands, SelfExtractorIsNeverWrittenThroughALinkInItsPlace) {
  WriteBytes(Path("a.txt"), "a");
  WriteBytes(Path("victim.txt"), "precious");
  ASSERT_EQ(ErrorOf(CommandId::Pack, {Arg("a.txt"), Arg("planted.lzh")}), "");
  // planted.exe is the archive's name with .exe and links to victim.txt; the command has to refuse
  // to write through it.
  fs::create_symlink(Path("victim.txt"), Path("planted.exe"));
  const std::string error =
      SjisToUtf8(ErrorOf(CommandId::MakeSelfExtracting, {Arg("planted.lzh"), Arg("p.bin")}));
  EXPECT_NE(error.find("シンボリックリンク"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(Path("victim.txt")), "precious");
  EXPECT_FALSE(fs::exists(Path("p.bin")));
}

// In a shared temporary folder, another user's link under the name of the
// temporary archive's program neither stops the command nor is written
// through: the numbered name is passed over. A program that cannot be made
// leaves the old target as it was.
TEST_F(ArchiveCommands, APlantedTemporaryProgramIsPassedOverAndTheOldTargetKept) {
  const std::optional<TSecondUser> second = SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user who plants the link";
  ::chmod(dir_.c_str(), 0755);
  fs::create_directories(Path("tmp"));
  ::chmod(Path("tmp").c_str(), 01777);
  WriteBytes(Path("victim.txt"), "precious");
  ASSERT_TRUE(AsSecondUser(*second, [&] {
    // The link is owned by the second user and takes the name nupack1.exe.
    return ::symlink(Path("victim.txt").c_str(), Path("tmp/nupack1.exe").c_str()) == 0;
  }));
  WriteBytes(Path("a.txt"), "a");
  WriteBytes(Path("prog.exe"), "old program");
  WriteBytes(Path("fake.lzh"), "not an archive");
  WriteBytes(Path("p3.bin"), "old");
  setenv("TMPDIR", Path("tmp").c_str(), 1);
  const std::string fromList = SjisToUtf8(ErrorOf(CommandId::MakeSelfExtracting, {Arg("a.txt"), Arg("prog.exe")}));
  // This build fails, and the existing p3.bin must keep its bytes.
  const std::string fromFake = SjisToUtf8(ErrorOf(CommandId::MakeSelfExtracting, {Arg("fake.lzh"), Arg("p3.bin")}));
  unsetenv("TMPDIR");
  EXPECT_EQ(fromList, "");
  EXPECT_NE(ReadBytes(Path("prog.exe")), "old program");
  EXPECT_NE(fs::status(Path("prog.exe")).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(ReadBytes(Path("victim.txt")), "precious");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(Path("tmp"))) left.insert(entry.path().filename().string());
  // Only the planted link is left, so the command took another number and removed its own files.
  EXPECT_EQ(left, std::set<std::string>{"nupack1.exe"});
  EXPECT_NE(fromFake.find("LHA 書庫として読めません"), std::string::npos) << fromFake;
  EXPECT_EQ(ReadBytes(Path("p3.bin")), "old");
}

// Answers the security question with `answer` and records the questions.
class TAnsweringDialogs : public TDialogHost {
 public:
  // The fixed reply used once answers is empty.
  std::string answer;
  // Consumed from the front, one per question.
  std::vector<std::string> answers;  // the next answers, before `answer`
  std::vector<std::string> asked;    // UTF-8
  void ShowMessage(const std::string&, const std::string&) override {}
  void ShowWarning(const std::string&, const std::string&) override {}
  // Yes/no questions are always answered no.
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  // Each question is recorded in UTF-8. Queued answers are returned first, in order, and the fixed
  // answer after them.
  std::string AskButtons(const std::string& text, const std::string&,
                         const std::vector<std::string>&) override {
    asked.push_back(SjisToUtf8(text));
    if (answers.empty()) return answer;
    const std::string next = answers.front();
    answers.erase(answers.begin());
    return next;
  }
  // Input is always cancelled, with an empty reply.
  std::string AskInput(const std::string&, const std::string&, bool& cancelled) override {
    cancelled = true;
    return "";
  }
  ErrorChoice ShowErrorDialog(const std::string&) override { return ErrorChoice::End; }
};

TEST_F(ArchiveCommands, EachCommandAsksTheSecurityQuestionFirst) {
  TAnsweringDialogs dialogs;
  SetDialogs(&dialogs);
  // The files lie outside this base folder, which makes every command ask first.
  engine.Base().baseFolder = Utf8ToSjis(Path("script/"));  // the files lie outside it
  WriteBytes(Path("a.txt"), "a");
  // "いいえ" refuses each command. The commands return no error, but nothing is written.
  dialogs.answer = SJ("いいえ");
  EXPECT_EQ(ErrorOf(CommandId::Pack, {Arg("a.txt"), Arg("q.zip")}), "");
  EXPECT_EQ(ErrorOf(CommandId::Unpack, {Arg("q.zip"), Arg("qd")}), "");
  EXPECT_EQ(ErrorOf(CommandId::MakeSelfExtracting, {Arg("a.txt"), Arg("q.exe")}), "");
  EXPECT_EQ(dialogs.asked,
            (std::vector<std::string>{"\"" + Path("q.zip") + "\"へ圧縮します。",
                                      "\"" + Path("qd") + "\"へ解凍します。",
                                      "\"" + Path("q.exe") + "\"へ自己解凍書庫を作成します。"}));
  EXPECT_FALSE(fs::exists(Path("q.zip")));
  EXPECT_FALSE(fs::exists(Path("qd")));
  // Allowed: the packing step of the self-extractor asks for its own
  // temporary archive.
  dialogs.asked.clear();
  dialogs.answer = SJ("はい");
  EXPECT_EQ(ErrorOf(CommandId::MakeSelfExtracting, {Arg("a.txt"), Arg("q.exe")}), "");
  // Two questions are asked: the command's own, then the one for the temporary archive of the
  // packing step.
  ASSERT_EQ(dialogs.asked.size(), 2u);
  EXPECT_NE(dialogs.asked[1].find("nupack"), std::string::npos) << dialogs.asked[1];
  EXPECT_NE(dialogs.asked[1].find(".lzh\"へ圧縮します。"), std::string::npos) << dialogs.asked[1];
  // The packing step refused: the command ends there, as any refused
  // command does, and the program made before stays.
  const std::string made = ReadBytes(Path("q.exe"));
  // The command itself is allowed, and its packing step is refused.
  dialogs.answers = {SJ("はい"), SJ("いいえ")};
  EXPECT_EQ(ErrorOf(CommandId::MakeSelfExtracting, {Arg("a.txt"), Arg("q.exe")}), "");
  EXPECT_EQ(ReadBytes(Path("q.exe")), made);
  // The fixture is left holding no pointer to the local dialogs object.
  SetDialogs(nullptr);
}

}  // namespace
}  // namespace nura::test
