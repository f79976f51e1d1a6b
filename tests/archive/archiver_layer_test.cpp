// The archiver layer: type detection, the command lines that the wrappers
// build, missing libraries, switch parsing, listing and progress.
#include <filesystem>

#include "archive/archive_file.h"
#include "archive/archivers.h"
#include "archive/command_line_reader.h"
#include "archive/cmd_opt.h"
#include "archive_test_support.h"

namespace nura::test {
namespace {

namespace fs = std::filesystem;

// Adds two helpers to the archive fixture: a lookup of each switch variable's built-in default,
// and the quoted absolute path form that the wrappers put on their command lines.
class ArchiverLayer : public ArchiveFixture {
 protected:
  // The built-in default of a switch variable.
  static std::string DefaultOf(const char* utf8Name) {
    // Names are compared after conversion to UTF-8, but the value is returned as stored. A name
    // that matches no built-in variable gives an empty string.
    for (const auto& v : BuiltinVariables()) {
      if (SjisToUtf8(v.name) == utf8Name) return v.value;
    }
    return "";
  }
  // For example, Quote("ARC.lzh") gives the test folder's full path to ARC.lzh in double quotes,
  // which is the form expected in LastCommandLine.
  std::string Quote(const std::string& relative) const { return "\"" + Path(relative) + "\""; }
};

// Extensions are matched without regard to case ("X.JAR", "b.TAR"). ".exe" leaves the decision to
// the content, and only the last path component counts, so "dir.zip/g" gives atNone.
TEST_F(ArchiverLayer, TypeFollowsTheExtension) {
  EXPECT_EQ(DetectArchiveTypeByName("X.JAR"), TArchiverType::atZip);
  EXPECT_EQ(DetectArchiveTypeByName("a.tar.gz"), TArchiverType::atTgz);
  EXPECT_EQ(DetectArchiveTypeByName("b.TAR"), TArchiverType::atTar);
  EXPECT_EQ(DetectArchiveTypeByName("c.deb"), TArchiverType::atTar);
  EXPECT_EQ(DetectArchiveTypeByName("d.Z"), TArchiverType::atTgz);
  EXPECT_EQ(DetectArchiveTypeByName("e.7z"), TArchiverType::at7z);
  EXPECT_EQ(DetectArchiveTypeByName("f.exe"), TArchiverType::atAutoDetect);
  EXPECT_EQ(DetectArchiveTypeByName("dir.zip/g"), TArchiverType::atNone);
  TArchiveFile file;
  // An extension that detection does not know makes SetFileName throw at once, before any file is
  // touched.
  try {
    file.SetFileName("x.gca");
    ADD_FAILURE() << "no error";
  } catch (const EArchiver& e) {
    EXPECT_EQ(SjisToUtf8(e.what()), "書庫の形式を特定できませんでした。");
  }
  file.SetFileName("a.tar.gz");
  EXPECT_EQ(file.ArchiverType(), TArchiverType::atTgz);
  file.SetFileName("notes.txt");  // atNone keeps the type
  EXPECT_EQ(file.ArchiverType(), TArchiverType::atTgz);
}

// A copy of a ZIP under an .exe name starts as atAutoDetect, and Extract settles the type from the
// bytes. Content that matches no format gives a different message from the name-based one above.
TEST_F(ArchiverLayer, ContentDecidesForExeAndUnknownNames) {
  WriteBytes(Path("a.txt"), "a");
  TArchiveFile zip;
  zip.SetFileName(Path("x.zip"));
  // Names are relative to the base folder given as the last argument, and 0 means success.
  ASSERT_EQ(zip.Pack(nullptr, nullptr, {"a.txt"}, dir_), 0);
  fs::copy_file(Path("x.zip"), Path("x.exe"));
  TArchiveFile file;
  file.SetFileName(Path("x.exe"));
  ASSERT_EQ(file.Extract(nullptr, nullptr, {}, Path("out")), 0);
  EXPECT_EQ(file.ArchiverType(), TArchiverType::atZip);
  EXPECT_EQ(ReadBytes(Path("out/a.txt")), "a");
  WriteBytes(Path("y.exe"), "MZ nothing");
  TArchiveFile unknown;
  unknown.SetFileName(Path("y.exe"));
  try {
    unknown.Extract(nullptr, nullptr, {}, Path("out"));
    ADD_FAILURE() << "no error";
  } catch (const EArchiver& e) {
    EXPECT_EQ(SjisToUtf8(e.what()), "書庫の形式を判別できません。");
  }
}

TEST_F(ArchiverLayer, MissingLibrariesGiveTheirMessages) {
  struct Case {
    const char* name;
    const char* message;
  };
  // (ARJ's library is the arj program: arj_test.cpp runs without it.)
  for (const Case& c : {Case{"a.gza", "BGA 形式書庫 を扱うには BGA32.DLL が 必要です。"}}) {
    TArchiveFile file;
    try {
      file.SetFileName(c.name);
      ADD_FAILURE() << c.name;
    } catch (const ENoArchiverDLL& e) {
      EXPECT_EQ(SjisToUtf8(e.what()), c.message);
    }
  }
  // RAR reads but has no pack operation.
  TArchiveFile rar;
  rar.SetFileName(Path("r.rar"));
  // a.txt does not exist here; the error expected is the format's lack of a pack operation.
  rar.Options().PackFilter = TPackFilter::pfArchiver;
  try {
    rar.Pack(nullptr, nullptr, {"a.txt"}, dir_);
    ADD_FAILURE() << "no error";
  } catch (const EArchiver& e) {
    EXPECT_EQ(SjisToUtf8(e.what()), "この形式では書庫ファイルの作成をサポートしておりません。");
  }
}

TEST_F(ArchiverLayer, CmdOptPieces) {
  TCmdOpt fresh("x");
  // The constructor's text starts the line. PathOpt puts the switch and the path together inside
  // one pair of quotes and adds a trailing backslash: "-w" + "C:\tmp" + "\".
  fresh.PathOpt("w", "C:\\tmp");
  EXPECT_EQ(fresh.Text(), "x \"-wC:\\tmp\\\"");
  TCmdOpt quoted;
  // In the quoting style, StrOpt writes the value in its own quotes after a blank. A switch text
  // that already starts with a blank (" --x=") gets no added "-". A NumOpt of -1 and a false
  // FlagOpt add nothing.
  quoted.SetQuoteStyle(true);
  quoted.StrOpt("o", "dir");
  quoted.StrOpt(" --x=", "v");
  quoted.NumOpt("a", -1);
  quoted.FlagOpt("q", false);
  EXPECT_EQ(quoted.Text(), " -o \"dir\" --x= \"v\"");
  // A folder whose last character is a two-byte one ending in 0x5C still
  // gets its separator.
  TCmdOpt sjis;
  sjis.PathOpt("", SJ("表"));
  EXPECT_EQ(sjis.Text(), " \"" + SJ("表") + "\\\"");
  TCmdOpt response;
  // Each name is written quoted and CRLF-ended, and the count of names is returned. The line then
  // carries only the quoted "@" form of the list file's path.
  EXPECT_EQ(response.AddResponseFile({"a.txt", "b c.txt"}, Path("list.rsp")), 2);
  EXPECT_EQ(response.Text(), " \"@" + Path("list.rsp") + "\"");
  EXPECT_EQ(ReadBytes(Path("list.rsp")), "\"a.txt\"\r\n\"b c.txt\"\r\n");
}

// The wrapper is used directly: "x" or "u", then "-+", the set switches in a fixed order, the
// archive, and the folder with a trailing backslash.
TEST_F(ArchiverLayer, LhaLinesAndTheirPreconditions) {
  std::unique_ptr<TArchiver> lha = CreateArchiver(TArchiverType::atLha);
  TArchiverOptions fresh;
  TArcOutput output{"", 100};
  fresh.jse = 1;
  fresh.jso = 1;
  lha->Extract(nullptr, "A.lzh", output, false, {}, "D", fresh);
  EXPECT_EQ(lha->LastCommandLine(), "x -+ -jse1 -jso1 \"A.lzh\" \"D\\\"");
  EXPECT_FALSE(output.text.empty());  // the archive is missing: the library says so
  fresh.jso = -1;
  // An unset jso (-1) is refused with EAssertionFailed. The check comes before a new line is
  // built, because LastCommandLine still holds the previous call's line.
  EXPECT_THROW(lha->Extract(nullptr, "A.lzh", output, false, {}, "D", fresh), EAssertionFailed);
  EXPECT_EQ(lha->LastCommandLine(), "x -+ -jse1 -jso1 \"A.lzh\" \"D\\\"");
  fresh.jso = 1;
  fresh.jse = -1;
  fresh.w = "work";
  fresh.jx = {"*.bak"};
  fresh.UserOptions = "-gm1";
  fresh.UserFileList = "\"extra\"";
  // jse at -1 drops out. w becomes a quoted path switch, and each jx pattern is quoted as
  // "-jx<pattern>". UserOptions is inserted as it stands after the switches, and UserFileList is
  // inserted as it stands after the names.
  lha->Pack(nullptr, "A.lzh", output, false, {"a.txt"}, "B", fresh);
  EXPECT_EQ(lha->LastCommandLine(),
            "u -+ \"-wwork\\\" -jso1 \"-jx*.bak\" -gm1 \"A.lzh\" \"B\\\" \"a.txt\" \"extra\"");
}

// The switches keep a fixed order, not the order in which they were set: x and jso, set after the
// defaults are parsed, appear between and after the default switches.
TEST_F(ArchiverLayer, DefaultSwitchLinesOfTheCommands) {
  WriteBytes(Path("BASE/a.txt"), "a");
  WriteBytes(Path("BASE/bb.txt"), "bb");
  TArchiveFile pack;
  pack.SetFileName(Path("ARC.lzh"));
  ParseArchiverOptions(pack, DefaultOf("圧縮オプション"));
  pack.Options().x = 1;
  pack.Options().jso = 1;
  ASSERT_EQ(pack.Pack(nullptr, nullptr, {"a.txt", "bb.txt"}, Path("BASE")), 0);
  EXPECT_EQ(pack.LastCommandLine(), "u -+ -a1 -l1 -o2 -p1 -x1 -ji0 -jp1 -jso1 " + Quote("ARC.lzh") +
                                        " \"" + Path("BASE") + "\\\" \"a.txt\" \"bb.txt\"");
  TArchiveFile unpack;
  unpack.SetFileName(Path("ARC.lzh"));
  // The unpack defaults are parsed the same way. jse and jso are set by hand here, as every
  // extraction in these tests does.
  ParseArchiverOptions(unpack, DefaultOf("解凍オプション"));
  unpack.Options().jse = 1;
  unpack.Options().jso = 1;
  ASSERT_EQ(unpack.Extract(nullptr, nullptr, {}, Path("DEST")), 0);
  EXPECT_EQ(unpack.LastCommandLine(), "x -+ -a1 -c0 -m1 -r2 -x1 -jp1 -jse1 -jso1 " +
                                          Quote("ARC.lzh") + " \"" + Path("DEST") + "\\\"");
  EXPECT_EQ(ReadBytes(Path("DEST/bb.txt")), "bb");
}

TEST_F(ArchiverLayer, NamesThroughAResponseFile) {
  WriteBytes(Path("r/a b.txt"), "spaced");
  WriteBytes(Path("r/" + std::string("表.txt")), "sjis");
  TArchiveFile file;
  file.SetFileName(Path("resp.lzh"));
  file.Options().jso = 1;
  // With ResFileName set, the names go only through the list file: the line holds "@names.rsp" and
  // none of the names.
  file.Options().ResFileName = Path("names.rsp");
  // The script side names the file in Shift-JIS while the file on disk was written with a UTF-8
  // name. The pack finds it, and extraction writes it back under the UTF-8 name.
  ASSERT_EQ(file.Pack(nullptr, nullptr, {"a b.txt", SJ("表.txt")}, Path("r")), 0) << file.Output();
  EXPECT_NE(file.LastCommandLine().find("\"@" + Path("names.rsp") + "\""), std::string::npos);
  EXPECT_EQ(file.LastCommandLine().find("a b.txt"), std::string::npos);
  file.Options().jse = 1;
  file.Options().ResFileUsage = ruOnPack;  // extraction names no response file
  ASSERT_EQ(file.Extract(nullptr, nullptr, {}, Path("back")), 0) << file.Output();
  EXPECT_EQ(ReadBytes(Path("back/a b.txt")), "spaced");
  EXPECT_EQ(ReadBytes(Path("back/表.txt")), "sjis");
}

TEST_F(ArchiverLayer, ParsingSwitchTexts) {
  TArchiveFile file;
  // Traced: "x3" sets x without its "-". "-Jp1" is ignored, because names keep their case. "-a"
  // and "-jp" without digits change nothing, so a stays 1 and jp stays -1. "-w5" and "-jx1" leave
  // w and jx empty, and "--" is skipped.
  ParseArchiverOptions(file, " -a1   -r2 x3 -jso1 -gx0 -Jp1 -a -jp -w5 -jx1 -- ");
  const TArchiverOptions& o = file.Options();
  EXPECT_EQ(o.a, 1);
  EXPECT_EQ(o.r, 2);
  EXPECT_EQ(o.x, 3);  // the "-" is optional
  EXPECT_EQ(o.jso, 1);
  EXPECT_EQ(o.jp, -1);  // "-Jp1": names are compared with their case
  EXPECT_TRUE(o.w.empty());
  EXPECT_TRUE(o.jx.empty());
  TArchiveFile untouched;
  ParseArchiverOptions(untouched, "-a -gx0 -qq1");
  TArchiverOptions fresh;
  // NumericSwitches pairs each name with a pointer to its field. Every numeric field must still
  // equal a default-constructed one after "-a -gx0 -qq1".
  for (const auto& s : TArchiverOptions::NumericSwitches())
    EXPECT_EQ(untouched.Options().*s.field, fresh.*s.field) << s.name;
}

// Blanks part the pieces, quotes group and go, a backslash stays, and a
// two-byte character is never parted at its second byte ("\x83\x5C" ends
// in a backslash; a lead byte takes even a quote with it).
TEST(CommandLinePieces, QuotesBlanksAndTwoByteCharacters) {
  // Traced: the tab and CRLF part pieces. "\"b c\"d" joins to "b cd". "\"\"" is an empty quoted
  // piece. The 0x5C inside "\x83\x5C" does not hide the closing quote. The quote after "z" is
  // never closed, so "q r" runs to the end of the line.
  const std::string line = " a -x1\t\"b c\"d\r\n\"\" e\\ \"\x83\x5C\" \x81\x40z\"q r";
  const std::vector<TCommandPiece> pieces = SplitArchiverCommandLine(line);
  std::vector<std::string> texts;
  for (const TCommandPiece& piece : pieces) texts.push_back(piece.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "-x1", "b cd", "", "e\\", "\x83\x5C", "\x81\x40zq r"}));
  ASSERT_EQ(pieces.size(), 7u);
  EXPECT_FALSE(pieces[1].quoted);
  EXPECT_TRUE(pieces[2].quoted);
  EXPECT_TRUE(pieces[3].quoted);
  EXPECT_TRUE(SplitArchiverCommandLine(" \t\r\n").empty());
  // Here 0x81 is a lead byte, so the quote after it is its second byte and opens no group. The
  // blank then splits the line into two unquoted pieces.
  const std::vector<TCommandPiece> lead = SplitArchiverCommandLine("x\x81\" y");
  ASSERT_EQ(lead.size(), 2u);
  EXPECT_EQ(lead[0].text, "x\x81\"");
  EXPECT_FALSE(lead[0].quoted);
}

TEST_F(ArchiverLayer, ZipLinesTransformNames) {
  std::unique_ptr<TArchiver> zip = CreateArchiver(TArchiverType::atZip);
  TArchiverOptions o;
  TArcOutput output{"", 100};
  o.x = 0;
  // With x = 0 the line carries "-j", and with x = 1 it does not. A leading "-" becomes "[-]", "["
  // becomes "[[]" and the backslash becomes "/". The empty base folder adds nothing to the line.
  zip->Pack(nullptr, "z.zip", output, false, {"-lead", "a[1]\\" + SJ("表") + ".txt"}, "", o);
  EXPECT_EQ(zip->LastCommandLine(),
            " -D -j \"z.zip\" \"[-]lead\" \"a[[]1]/" + SJ("表") + ".txt\"");
  o.x = 1;
  zip->Pack(nullptr, "z.zip", output, false, {"b.txt"}, "", o);
  EXPECT_EQ(zip->LastCommandLine().find("-j"), std::string::npos);
  // The ZIP library reads the names back: "-lead" and "a[1]" are packed.
  WriteBytes(Path("-lead"), "l");
  // The files are created under the original names, so the escaped patterns must match them for
  // the pack to succeed.
  WriteBytes(Path("a[1]/" + std::string("表.txt")), "t");
  o.x = 1;
  output.text.clear();
  ASSERT_EQ(zip->Pack(nullptr, Path("n.zip"), output, false, {"-lead", "a[1]\\" + SJ("表") + ".txt"},
                      dir_, o),
            0)
      << output.text;
  // The system unzip lists the stored names, which shows that the escapes were undone.
  const ToolResult listed = RunTool("unzip -l '" + Path("n.zip") + "'");
  EXPECT_NE(listed.output.find("-lead"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("a[1]/"), std::string::npos) << listed.output;
}

TEST_F(ArchiverLayer, ListingFillsTheEntryRecord) {
  // The name is 200 + 1 + 200 + 1 + 204 = 606 bytes, longer than the entry's name field.
  const std::string longName =
      std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c') + ".txt";
  WriteBytes(Path(longName), "12345");
  WriteBytes(Path("日本.txt"), "x");
  TArchiveFile file;
  file.SetFileName(Path("l.lzh"));
  file.Options().jso = 1;
  // The time is set in whole seconds and compared after conversion to the FILETIME form that the
  // entry record uses.
  SetModified(Path("日本.txt"), 1600000000);
  ASSERT_EQ(file.Pack(nullptr, nullptr, {longName, SJ("日本.txt")}, dir_), 0);
  TArchiver& lha = *file.Archiver();
  // A handle of 0 means failure. FindFirst and FindNext return 0 for each entry in pack order and
  // -1 after the last.
  const TArchiveHandle h = lha.OpenArchive(nullptr, Path("l.lzh"), 0);
  ASSERT_NE(h, 0u);
  TIndividualInfo info;
  ASSERT_EQ(lha.FindFirst(h, "*.*", info), 0);
  EXPECT_EQ(std::string(info.szFileName).size(), 512u);  // cut to the field
  EXPECT_EQ(uint64_t{info.llOriginalSize}, 5u);
  ASSERT_EQ(lha.FindNext(h, info), 0);
  EXPECT_EQ(std::string(info.szFileName), SJ("日本.txt"));
  EXPECT_EQ(uint64_t{info.ftLastWriteTime}, UnixTimeToFileTime(1600000000));
  EXPECT_EQ(lha.FindNext(h, info), -1);
  // An exact name as the pattern matches that single member.
  ASSERT_EQ(lha.FindFirst(h, SJ("日本.txt"), info), 0);
  EXPECT_EQ(lha.FindNext(h, info), -1);
  EXPECT_EQ(lha.CloseArchive(h), 0);
  char field[6];
  // Six bytes leave room for five characters and the terminator. "ab日" is four bytes, and "本"
  // would need bytes five and six, so the copy stops at four rather than keep half of it.
  CopyNameField(field, sizeof field, "ab" + SJ("日本"));  // never half a character
  EXPECT_EQ(std::string(field), "ab" + SJ("日"));
}

// A name named twice is packed once, whether the names come in order or
// not and whether a wildcard names it again before or after.
TEST_F(ArchiverLayer, ALibraryLinePacksEachNameOnce) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(Path("d/") + name, name);
  // The TAR library is called with a raw command line: "-f" names the archive, "-o" names the base
  // folder, and the output buffer is capped at 1024 bytes.
  TArchiverLibrary* tar = LoadArchiverLibrary("TAR32.DLL");
  ASSERT_NE(tar, nullptr);
  // Traced: "b a b" keeps first occurrences, giving b, a. In "a c *.txt" the wildcard adds only b.
  // A leading "*.txt" adds a, b, c, and the later explicit names add nothing.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"a.txt b.txt c.txt", "a.txt\nb.txt\nc.txt\n"},
      {"b.txt a.txt b.txt", "b.txt\na.txt\n"},
      {"a.txt c.txt c.txt", "a.txt\nc.txt\n"},
      {"a.txt c.txt *.txt", "a.txt\nc.txt\nb.txt\n"},
      {"*.txt b.txt c.txt", "a.txt\nb.txt\nc.txt\n"}};
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string archive = Path("once" + std::to_string(i) + ".tar");
    std::string output;
    ASSERT_EQ(tar->Command(nullptr, "c -f" + Quote("once" + std::to_string(i) + ".tar") + " -o" + Quote("d/") +
                                        " " + lines[i].first, output, 1024), 0) << output;
    // The system tar lists one member per line in archive order.
    EXPECT_EQ(RunTool("tar tf '" + archive + "'").output, lines[i].second) << lines[i].first;
  }
}

TEST_F(ArchiverLayer, ProgressReportsAndCancels) {
  WriteBytes(Path("p/a.txt"), "a");
  WriteBytes(Path("p/b.txt"), "b");
  TArchiveFile file;
  file.SetFileName(Path("p.lzh"));
  file.Options().jso = 1;
  std::vector<int> states;
  // Setting abort on the second call cancels. Both calls come while the names are gathered
  // (kArcPackListAdd), and no archive file is left behind.
  file.OnProgress = [&](TArchiveFile&, int state, TExtractingInfo* info, bool& abort) {
    states.push_back(state);
    EXPECT_NE(std::string(info->szSourceFileName).find(".txt"), std::string::npos);
    abort = states.size() == 2;
  };
  EXPECT_EQ(file.Pack(nullptr, nullptr, {"p/*.txt"}, dir_), kArcErrorUserCancel);
  EXPECT_FALSE(fs::exists(Path("p.lzh")));
  EXPECT_EQ(states, (std::vector<int>{kArcPackListAdd, kArcPackListAdd}));
  states.clear();
  file.OnProgress = [&](TArchiveFile&, int state, TExtractingInfo*, bool&) { states.push_back(state); };
  // Without a cancel, the two list calls are followed by one kArcExtractBegin for each member
  // written.
  ASSERT_EQ(file.Pack(nullptr, nullptr, {"p/*.txt"}, dir_), 0);
  EXPECT_EQ(states, (std::vector<int>{kArcPackListAdd, kArcPackListAdd, kArcExtractBegin,
                                      kArcExtractBegin}));
  states.clear();
  file.OnProgress = [&](TArchiveFile&, int state, TExtractingInfo*, bool& abort) {
    states.push_back(state);
    abort = true;
  };
  file.Options().jse = 1;
  // An abort from the first extraction callback stops at once, with a single call made.
  EXPECT_EQ(file.Extract(nullptr, nullptr, {}, Path("q")), kArcErrorUserCancel);
  EXPECT_EQ(states.size(), 1u);
  // No file to pack: 0, an empty output, and no library call.
  file.OnProgress = nullptr;
  file.SetOutputSize(50);
  EXPECT_EQ(file.Pack(nullptr, nullptr, {"p/*.none"}, dir_), 0);
  EXPECT_EQ(file.Output(), "");
}

TEST_F(ArchiverLayer, LibraryOperationsOnAnLhaArchive) {
  WriteBytes(Path("s/a.txt"), "a");
  WriteBytes(Path("s/b.txt"), "b");
  WriteBytes(Path("s/deep/c.txt"), "c");
  std::unique_ptr<TArchiver> lha = CreateArchiver(TArchiverType::atLha);
  TArchiverOptions o;
  o.jso = 1;
  o.r = 1;  // the library expands the pattern itself (pfArchiver)
  TArcOutput output{"", 1000};
  const std::string archive = Path("ops.lzh");
  // With r = 1 the pattern also reaches s/deep, as the following ExtractMem of "deep/c.txt" shows.
  ASSERT_EQ(lha->Pack(nullptr, archive, output, false, {"*.txt"}, Path("s"), o), 0) << output.text;
  std::string buffer;
  // ExtractMem reads one member into a string, with 100 as the buffer limit.
  ASSERT_EQ(lha->ExtractMem(nullptr, archive, buffer, 100, SJ("deep/c.txt"), o), 0);
  EXPECT_EQ(buffer, "c");
  // A member whose data fails its CRC is damage, not a missing member.
  std::string damaged = CraftedLhaMember("d.txt", "dx", true);
  // Flipping a bit of the last data byte breaks only the data CRC; the header and its CRC stay
  // right.
  damaged.back() ^= 1;
  // One zero byte after the member, where a next header would start, ends the archive.
  WriteBytes(Path("bad.lzh"), damaged + std::string(1, '\0'));
  EXPECT_EQ(lha->ExtractMem(nullptr, Path("bad.lzh"), buffer, 100, "d.txt", o), kArcErrorBrokenData);
  // Delete one member; freshen another only when its file is newer.
  ASSERT_EQ(lha->Delete(nullptr, archive, output, false, {"a.txt"}, o), 0) << output.text;
  WriteBytes(Path("s/b.txt"), "newer b");
  // The time is put 100 seconds ahead, so b.txt is newer than its packed copy. deep/c.txt is
  // unchanged, so it is not replaced.
  SetModified(Path("s/b.txt"), time(nullptr) + 100);
  ASSERT_EQ(lha->Update(nullptr, archive, output, false, {"b.txt", "deep/c.txt"}, Path("s"), o), 0)
      << output.text;
  TArchiverOptions x;
  x.jse = 1;
  x.jso = 1;
  ASSERT_EQ(lha->Extract(nullptr, archive, output, false, {}, Path("ops"), x), 0) << output.text;
  EXPECT_FALSE(fs::exists(Path("ops/a.txt")));
  EXPECT_EQ(ReadBytes(Path("ops/b.txt")), "newer b");
  EXPECT_EQ(ReadBytes(Path("ops/deep/c.txt")), "c");
  // Specs select members; x = 0 drops their folders.
  x.x = 0;
  // The spec "c.txt" matches deep/c.txt, which lands in flat without its folder. b.txt is not
  // selected.
  ASSERT_EQ(lha->Extract(nullptr, archive, output, false, {"c.txt"}, Path("flat"), x), 0);
  EXPECT_EQ(ReadBytes(Path("flat/c.txt")), "c");
  EXPECT_FALSE(fs::exists(Path("flat/b.txt")));
}

TEST_F(ArchiverLayer, SevenZipOverwriteSwitches) {
  WriteBytes(Path("f.txt"), "archived");
  TArchiveFile file;
  file.SetFileName(Path("o.7z"));
  ASSERT_EQ(file.Pack(nullptr, nullptr, {"f.txt"}, dir_), 0) << file.Output();
  // Each call builds fresh options, so only the switches passed differ from the unset value -1. m,
  // jn and c map to different 7-Zip overwrite modes.
  auto extract = [&](Shortint m, Shortint jn, Shortint c) {
    TArchiverOptions o;
    o.m = m;
    o.jn = jn;
    o.c = c;
    return file.Extract(nullptr, &o, {}, Path("d"));
  };
  WriteBytes(Path("d/f.txt"), "on disk");
  ASSERT_EQ(extract(-1, 1, -1), 0);  // "-aos": kept
  // The overwrite mode comes straight after "x".
  EXPECT_EQ(file.LastCommandLine().substr(0, 6), "x -aos");
  EXPECT_EQ(ReadBytes(Path("d/f.txt")), "on disk");
  ASSERT_EQ(extract(2, -1, -1), 0);  // "-aou": written beside it
  EXPECT_EQ(ReadBytes(Path("d/f_1.txt")), "archived");
  ASSERT_EQ(extract(-1, -1, 1), 0);  // "-aoa": replaced
  EXPECT_EQ(ReadBytes(Path("d/f.txt")), "archived");
}

TEST_F(ArchiverLayer, SelfExtractorsNeedTheirStubs) {
  WriteBytes(Path("a.txt"), "a");
  TArchiverOptions o;
  TArcOutput output{"", 100};
  // Gives the text of the EArchiver thrown by MakeSfx, or an empty string when nothing is thrown.
  auto message = [&](TArchiverType type, const std::string& archive) {
    try {
      CreateArchiver(type)->MakeSfx(nullptr, archive, output, "", o);
    } catch (const EArchiver& e) {
      return SjisToUtf8(e.what());
    }
    return std::string();
  };
  const char* previous = getenv("PATH");
  const std::string saved = previous ? previous : "";
  // PATH points at a folder that does not exist yet, so no stub can be found on the search path.
  setenv("PATH", Path("bin").c_str(), 1);
  EXPECT_EQ(message(TArchiverType::atZip, "z.zip"),
            "zip 書庫からのDOS自己解凍書庫の作成には 'sfx16.dat' ファイルが必要です。");
  EXPECT_EQ(message(TArchiverType::atTgz, "t.tgz"),
            "tar/tgz 書庫からの自己解凍書庫の作成には 'kmtarsef.exe' ファイルが必要です。");
  EXPECT_EQ(message(TArchiverType::atBZ2, "t.bz2"), "BZ2 形式書庫は自己解凍形式にできません。");
  EXPECT_EQ(message(TArchiverType::at7z, "s.7z"), "16bit SFX を作成することはできません。");
  // Setting gw to 4 gets past the 16-bit refusal, to the lookup of the 7-Zip stub.
  o.gw = 4;
  EXPECT_EQ(message(TArchiverType::at7z, "s.7z"),
            "7z 書庫からの自己解凍書庫の作成には '7z.sfx' ファイルが必要です。");
  EXPECT_EQ(message(TArchiverType::atCab, "c.cab"),
            "この形式では自己解凍書庫の作成をサポートしておりません。");
  // With the stub on the search path the program is the stub and the archive.
  WriteBytes(Path("bin/kmtarsef.exe"), "STUB");
  TArchiveFile tar;
  tar.SetFileName(Path("t.tgz"));
  ASSERT_EQ(tar.Pack(nullptr, nullptr, {"a.txt"}, dir_), 0);
  // With "out" as the destination the program is written to out/t.EXE. Given an empty destination,
  // as the ZIP below is, it lands beside the archive as z.EXE.
  EXPECT_EQ(tar.MakeSfx(nullptr, nullptr, Path("out")), 0);
  WriteBytes(Path("bin/sfx16.dat"), "MZ stub of a program");
  TArchiveFile zip;
  zip.SetFileName(Path("z.zip"));
  ASSERT_EQ(zip.Pack(nullptr, nullptr, {"a.txt"}, dir_), 0);
  EXPECT_EQ(zip.MakeSfx(nullptr, nullptr, ""), 0);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(ReadBytes(Path("out/t.EXE")), "STUB" + ReadBytes(Path("t.tgz")));
  // The program still reads as a ZIP archive (found by content).
  TArchiveFile program;
  program.SetFileName(Path("z.EXE"));
  ASSERT_EQ(program.Extract(nullptr, nullptr, {}, Path("from-exe")), 0) << program.Output();
  EXPECT_EQ(ReadBytes(Path("from-exe/a.txt")), "a");
}

}  // namespace
}  // namespace nura::test
