/*
 * Tests the support helpers for file-name wildcards, folder listing, deleting folder trees,
 * numbered file names, version names and saving text. Each fixture test works in a fresh folder
 * through Put, Get, Has and P. Names with Japanese characters go to the helpers as Shift-JIS
 * bytes.
 */
#include "support/dir_util.h"
#include "support/shell_helpers.h"

#include "file_test_support.h"
#include "platform/native_path.h"

namespace nura {
namespace {

TEST(FileNamePattern, StarsQuestionMarksAndCase) {
  EXPECT_TRUE(MatchFileName("*.txt", "a.TXT"));
  EXPECT_TRUE(MatchFileName("*.*", "noext"));
  EXPECT_TRUE(MatchFileName("a?c", "abc"));
  EXPECT_TRUE(MatchFileName("?.txt", SJ("表.txt")));  // one two-byte character
  // Two "?" need two characters, so the one two-byte character does not match.
  EXPECT_FALSE(MatchFileName("??.txt", SJ("表.txt")));
  EXPECT_TRUE(MatchFileName("*b*b*", "abxxbz"));
  // The pattern must cover the whole name, so a trailing ".bak" or "b" leaves it unmatched.
  EXPECT_FALSE(MatchFileName("*.txt", "a.txt.bak"));
  EXPECT_FALSE(MatchFileName("a", "ab"));
  EXPECT_TRUE(HasFileWildcard("a/*.txt"));
  EXPECT_FALSE(HasFileWildcard(SJ("表.txt")));
  // A listed name's escaped "*", "?" or ":" is no wildcard: it matches that
  // character alone, also when a script types it.
  const std::string star = NativePathToScript("a*"), drive = NativePathToScript("c:x.txt");
  EXPECT_FALSE(HasFileWildcard(star));
  EXPECT_TRUE(MatchFileName(star, star));
  EXPECT_FALSE(MatchFileName(star, "abc"));
  // Used as the pattern, "a*" still treats the escaped name as text its star can match.
  EXPECT_TRUE(MatchFileName("a*", star));
  EXPECT_TRUE(MatchFileName("?:*", drive));
  EXPECT_FALSE(MatchFileName(NativePathToScript("?.txt"), "a.txt"));
}

class DirUtil : public FileFixture {};

TEST_F(DirUtil, GlobSortsFilesAndFoldersAndSkipsDotFolders) {
  Put("b.txt", "");
  Put("a.txt", "");
  Put(".hidden", "");
  Put("sub/x", "");
  std::filesystem::create_directory(P(".git"));
  // A trailing backslash names the folder, which comes back ending in "/". Files are sorted by
  // name with dot files kept, while the ".git" folder is left out.
  const TGlob glob(Utf8ToSjis(dir_) + "\\");
  EXPECT_EQ(glob.Folder(), Utf8ToSjis(dir_ + "/"));
  EXPECT_EQ(glob.Files(), (std::vector<std::string>{".hidden", "a.txt", "b.txt"}));
  EXPECT_EQ(glob.Folders(), std::vector<std::string>{"sub"});
  const TGlob one("a.txt");
  EXPECT_EQ(one.Folder(), "");
  EXPECT_EQ(one.Files(), std::vector<std::string>{"a.txt"});
}

TEST_F(DirUtil, RecursiveListFindsMatchesBelowAFolderWithout) {
  Put("top.dat", "");
  Put("下/表.txt", "");
  Put("下/更に/z.txt", "");
  EXPECT_EQ(JoinLines(ListFilesRecursive("*.txt")), SJ("下/表.txt\r\n下/更に/z.txt\r\n"));
}

TEST_F(DirUtil, DeleteFolderTreeFailsOnADotSubfolder) {
  Put("t/a/b.txt", "");
  Put("t/.keep/c.txt", "");
  // The dot subfolder makes the call fail, but the other parts are already gone.
  EXPECT_FALSE(DeleteFolderTree("t"));
  EXPECT_TRUE(Has("t/.keep/c.txt"));
  EXPECT_FALSE(Has("t/a"));
  std::filesystem::remove_all(P("t/.keep"));
  Put("t/x.txt", "");
  EXPECT_TRUE(DeleteFolderTree("t/"));
  EXPECT_FALSE(Has("t"));
}

TEST_F(DirUtil, DeleteFolderTreeOfALinkKeepsTheTarget) {
  Put("real/a.txt", "a");
  std::filesystem::create_directory_symlink(P("real"), P("link"));
  // Deleting through the link removes only the link.
  EXPECT_TRUE(DeleteFolderTree("link/"));
  EXPECT_FALSE(Has("link"));
  EXPECT_EQ(Get("real/a.txt"), "a");
}

TEST_F(DirUtil, NumberedFileNamesAndVersionNames) {
  Put("tmp1.txt", "");
  Put("tmp2.txt", "");
  // Numbering skips taken names, and the case of the given name counts: "TMP" gets 1, while "tmp"
  // skips 1 and 2 to get 3.
  EXPECT_EQ(MakeNumberedFileName(Utf8ToSjis(dir_), "TMP.txt"), Utf8ToSjis(dir_) + "/TMP1.txt");
  EXPECT_EQ(MakeNumberedFileName(Utf8ToSjis(dir_ + "/"), "tmp.txt"), Utf8ToSjis(dir_) + "/tmp3.txt");
  EXPECT_EQ(WindowsVersionName(4, 10, 1, 0), "Windows 98");
  EXPECT_EQ(WindowsVersionName(4, 0, 2, 0), "Windows NT 4.0");
  EXPECT_EQ(WindowsVersionName(5, 2, 2, 0), "");
  EXPECT_EQ(WindowsVersionName(10, 0, 2, 0x4A610A), SJ("不明 Version = ") + std::to_string(0x4A610A));
}

TEST_F(DirUtil, SaveTextEndsEveryLineWithCrLf) {
  // A bare "\n" becomes CRLF, an existing CRLF is not doubled, and an unended last line gets one.
  EXPECT_TRUE(SaveTextToFile("s.txt", "a\nb\r\nc"));
  EXPECT_EQ(Get("s.txt"), "a\r\nb\r\nc\r\n");
}

}  // namespace
}  // namespace nura
