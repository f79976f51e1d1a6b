// "HTTPダウンロード" against python3 -m http.server on 127.0.0.1:80.
#include <gmock/gmock.h>

#include <QProcess>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "net/net_test_support.h"
#include "common/file_size_limit.h"
#include "common/run_program.h"
#include "common/small_file_system.h"

namespace nura::test {
namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::Eq;
using ::testing::EndsWith;
using ::testing::HasSubstr;

class HttpTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (IsSkipped()) return;
    site = SubFolder("site");
    local = SubFolder("local");
    peer = std::make_unique<TPeer>(
        std::vector<std::string>{"-m", "http.server", "80", "--bind", "127.0.0.1", "--directory", site}, 80);
  }
  void TearDown() override {
    peer.reset();
    NetTest::TearDown();
  }
  std::string Failure(const std::string& url) { return "\"" + url + "\"からのダウンロードに失敗"; }

  std::string site;
  std::string local;
  std::unique_ptr<TPeer> peer;
};

TEST_F(HttpTest, FilesEmptyFilesAndRedirects) {
  WriteFile(site + "/a.bin", std::string("\x00\x01\xff", 3) + std::string(100000, 'z'));
  WriteFile(site + "/empty.txt", "");
  SubFolder("site/dir");
  EXPECT_EQ(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1/a.bin", local + "/a.bin"}), "");
  EXPECT_EQ(ReadFile(local + "/a.bin"), ReadFile(site + "/a.bin"));
  // The window shows the stage all the time, stop offered.
  EXPECT_THAT(dialogs.stages, Each(Eq("\"http://127.0.0.1/a.bin\" よりHTTPデータ取得中")));
  EXPECT_FALSE(dialogs.stages.empty());
  EXPECT_TRUE(dialogs.stopOffered);
  EXPECT_FALSE(dialogs.visible);
  EXPECT_EQ(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1/empty.txt", local + "/empty.txt"}), "");
  EXPECT_TRUE(Exists(local + "/empty.txt"));
  EXPECT_EQ(ReadFile(local + "/empty.txt"), "");
  // "/dir" answers with a redirect to "/dir/", whose listing arrives.
  EXPECT_EQ(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1/dir", local + "/dir.html"}), "");
  EXPECT_THAT(ReadFile(local + "/dir.html"), HasSubstr("Directory listing"));
  // An existing file is replaced.
  EXPECT_EQ(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1/empty.txt", local + "/a.bin"}), "");
  EXPECT_EQ(ReadFile(local + "/a.bin"), "");
}

TEST_F(HttpTest, FailuresWriteNoFile) {
  WriteFile(local + "/kept.txt", "old");
  // Each failure says why after the message.
  EXPECT_THAT(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1/missing", local + "/kept.txt"}),
              AllOf(HasSubstr(Failure("http://127.0.0.1/missing") + "。"), HasSubstr("404")));
  EXPECT_EQ(ReadFile(local + "/kept.txt"), "old");
  EXPECT_THAT(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1:81/a", local + "/closed.txt"}),
              AllOf(HasSubstr(Failure("http://127.0.0.1:81/a") + "。"), HasSubstr("onnect")));
  EXPECT_THAT(ErrorOf(CommandId::HttpDownload, {"file:///etc/hostname", local + "/file.txt"}),
              HasSubstr(Failure("file:///etc/hostname") + "。"));
  WriteFile(site + "/a.txt", "a");
  EXPECT_THAT(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1/a.txt", local + "/no/such/folder.txt"}),
              EndsWith(Failure("http://127.0.0.1/a.txt") + "。cannot create the file"));
  // A disk that fills up is named as the reason.
  WriteFile(site + "/big.bin", std::string(200000, 'b'));
  {
    FileSizeLimit limit(100000);
    EXPECT_THAT(ErrorOf(CommandId::HttpDownload, {"http://127.0.0.1/big.bin", local + "/big.bin"}),
                HasSubstr(Failure("http://127.0.0.1/big.bin") + "。cannot write the file"));
  }
  EXPECT_EQ(FilesIn(local), std::vector<std::string>{"kept.txt"});
  EXPECT_FALSE(dialogs.visible);
}

// A server whose bodies never end.
class EndlessHttpTest : public NetTest {
 protected:
  static constexpr int kPort = 8080;
  void SetUp() override {
    NetTest::SetUp();
    if (IsSkipped()) return;
    peer = std::make_unique<TPeer>(std::vector<std::string>{PeerScript("endless_http_peer.py"), std::to_string(kPort)},
                                   kPort);
  }
  void TearDown() override {
    peer.reset();
    NetTest::TearDown();
  }
  static std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(kPort) + path; }
  // The temporary files of `name` in the test's folder.
  std::vector<std::string> Temporaries(const std::string& name) {
    std::vector<std::string> found;
    for (const std::string& file : FilesIn(folder)) {
      if (file.starts_with(name + ".tmp")) found.push_back(folder + "/" + file);
    }
    return found;
  }
  static void Age(const std::string& path, std::chrono::seconds age) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
  }

  std::unique_ptr<TPeer> peer;
};

TEST_F(EndlessHttpTest, ABodyStopsBeforeItFillsTheFileSystem) {
  SmallFileSystem small(folder, 16 << 20);
  if (small.Folder().empty()) GTEST_SKIP() << small.Failure();
  // Without a length the body stops at the reserve; a length beyond it is
  // refused at once. Neither leaves a file.
  for (const std::string path : {"/endless", "/huge"}) {
    EXPECT_THAT(ErrorOf(CommandId::HttpDownload, {Url(path), small.Folder() + "/body.bin"}),
                EndsWith("\"" + Url(path) + "\"からのダウンロードに失敗。ディスクの空き容量が足りません。"));
    EXPECT_TRUE(FilesIn(small.Folder()).empty()) << path;
  }
  EXPECT_EQ(ErrorOf(CommandId::HttpDownload, {Url("/short"), small.Folder() + "/short.txt"}), "");
  EXPECT_EQ(ReadFile(small.Folder() + "/short.txt"), "short");
}

// A download cut off with its program leaves its temporary file; the next
// start of the download removes it, while a download still under way in
// another program keeps its own.
TEST_F(EndlessHttpTest, TheNextDownloadRemovesTheTemporaryOfAnInterruptedOne) {
  WriteSjisFile(folder + "/trickle.nrs", "「" + Url("/trickle") + "」を「got.bin」へHTTPダウンロード\n");
  WriteSjisFile(folder + "/short.nrs", "「" + Url("/short") + "」を「got.bin」へHTTPダウンロード\n");
  QProcess program;
  program.setWorkingDirectory(QString::fromStdString(folder));
  program.start(QString(NURA_BIN_DIR) + "/nurasera", {"trickle.nrs"});
  ASSERT_TRUE(program.waitForStarted(10000));
  for (int i = 0; i < 200 && Temporaries("got.bin").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::vector<std::string> left = Temporaries("got.bin");
  ASSERT_EQ(left.size(), 1u);
  Age(left[0], std::chrono::hours(2));
  EXPECT_EQ(ErrorOf(CommandId::HttpDownload, {Url("/short"), folder + "/got.bin"}), "");
  EXPECT_EQ(Temporaries("got.bin"), left);  // still written by the other program

  program.kill();
  program.waitForFinished();
  EXPECT_EQ(Temporaries("got.bin"), left);
  Age(left[0], std::chrono::seconds(10));  // the next start comes a little later
  std::filesystem::remove(folder + "/got.bin");
  const ProgramResult next = RunProgram({"short.nrs"}, folder);
  EXPECT_EQ(next.err, "");
  EXPECT_TRUE(Temporaries("got.bin").empty());
  EXPECT_EQ(ReadFile(folder + "/got.bin"), "short");
}

}  // namespace
}  // namespace nura::test
