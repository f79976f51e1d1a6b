// The FTP commands against pyftpdlib on 127.0.0.1:21, passive and active.
#include <gmock/gmock.h>

#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "net/ftp_client.h"
#include "net/net_test_support.h"
#include "platform/sjis.h"

namespace nura::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The fixture serves `root` through pyftpdlib on port 21 with write access for user "user", and
// fills in the host, user ID and password the connect command reads; the tests expect the spaces
// around " user " to be dropped, since connecting succeeds.
class FtpTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // Skipped environments get no folders and no peer, so TearDown must check IsSkipped again
    // before it disconnects.
    if (IsSkipped()) return;
    root = SubFolder("root");
    local = SubFolder("local");
    peer = std::make_unique<TPeer>(std::vector<std::string>{"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "21", "-w",
                                                            "-d", root, "-u", "user", "-P", "secret"},
                                   21);
    Set("FTPホスト", "127.0.0.1");
    Set("FTPユーザーID", " user ");
    Set("FTPパスワード", "secret");
  }
  void TearDown() override {
    // Disconnecting comes before the peer is destroyed, so the control connection ends while the
    // server still answers.
    if (!IsSkipped()) Call(CommandId::FtpDisconnect);
    peer.reset();
    NetTest::TearDown();
  }

  std::string root;
  std::string local;
  std::unique_ptr<TPeer> peer;
};

// The suite runs once for each mode word passed as the parameter.
class FtpModeTest : public FtpTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FtpModeTest, UploadListDownloadChmodAndFolders) {
  Set("FTP接続方式", GetParam());
  EXPECT_EQ(ErrorOf(CommandId::FtpConnect), "");
  WriteFile(local + "/a.txt", "hello\r\nworld");
  EXPECT_EQ(ErrorOf(CommandId::FtpUpload, {local + "/a.txt", "a.txt"}), "");
  EXPECT_EQ(ReadFile(root + "/a.txt"), "hello\r\nworld");
  // The upload stage names the remote "a.txt"; the download stage further on names the local path
  // instead.
  EXPECT_EQ(dialogs.stages.front(), "a.txtをアップロード中");
  EXPECT_EQ(dialogs.positions.back(), 100);
  EXPECT_TRUE(dialogs.stopOffered);
  EXPECT_FALSE(dialogs.visible);

  EXPECT_EQ(ErrorOf(CommandId::FtpCreateFolder, {"sub"}), "");
  EXPECT_EQ(ErrorOf(CommandId::FtpCreateFolder, {"two words"}), "");
  // Names are joined by CRLF with no trailing separator, and an empty pattern lists everything.
  EXPECT_EQ(Call(CommandId::FtpListFiles, {""}), "a.txt\r\nsub\r\ntwo words");
  EXPECT_EQ(Call(CommandId::FtpListFiles, {"a.txt"}), "a.txt");
  // Folders come from the detailed listing: the last field of each line.
  EXPECT_EQ(Call(CommandId::FtpListFolders, {""}), "sub\r\nwords");
  // A pattern filters the folder list just as it filters file names.
  EXPECT_EQ(Call(CommandId::FtpListFolders, {"s*"}), "sub");
  EXPECT_THAT(Call(CommandId::FtpFileInfo, {"a.txt"}), HasSubstr("a.txt\r\n"));

  // The mode is an octal string; stat's mode is masked to its permission bits before it is
  // compared with 0755.
  EXPECT_EQ(ErrorOf(CommandId::FtpSetAttributes, {"a.txt", "755"}), "");
  struct stat st {};
  ASSERT_EQ(stat((root + "/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  EXPECT_EQ(ErrorOf(CommandId::FtpDownload, {"a.txt", local + "/b.txt"}), "");
  EXPECT_EQ(ReadFile(local + "/b.txt"), "hello\r\nworld");
  EXPECT_EQ(dialogs.stages.back(), local + "/b.txtをダウンロード中");
  // An existing local file is neither overwritten nor resumed.
  EXPECT_THAT(ErrorOf(CommandId::FtpDownload, {"a.txt", local + "/b.txt"}),
              EndsWith("\"" + local + "/b.txt\"へのFTPダウンロードに失敗。ファイルが既にあります。"));
  // A missing remote file fails without creating c.txt, which the FilesIn check below confirms.
  EXPECT_THAT(ErrorOf(CommandId::FtpDownload, {"none.txt", local + "/c.txt"}),
              HasSubstr("\"" + local + "/c.txt\"へのFTPダウンロードに失敗。"));
  EXPECT_EQ(FilesIn(local), (std::vector<std::string>{"a.txt", "b.txt"}));

  // After the change, uploads land in root/sub; the parent-folder step returns to root before the
  // failing change to "missing".
  EXPECT_EQ(ErrorOf(CommandId::FtpWorkingFolder, {"sub"}), "");
  EXPECT_EQ(ErrorOf(CommandId::FtpUpload, {local + "/a.txt", "in-sub.txt"}), "");
  EXPECT_TRUE(Exists(root + "/sub/in-sub.txt"));
  EXPECT_EQ(ErrorOf(CommandId::FtpParentFolder), "");
  EXPECT_THAT(ErrorOf(CommandId::FtpWorkingFolder, {"missing"}), EndsWith("\"missing\"へのFTPフォルダ変更に失敗"));
  // The server's own reply text, "File exists.", follows the message.
  EXPECT_THAT(ErrorOf(CommandId::FtpCreateFolder, {"sub"}), EndsWith("\"sub\"へのFTPフォルダ作成に失敗。File exists."));
  // A folder that still holds a file cannot be deleted; it can once in-sub.txt is gone.
  EXPECT_THAT(ErrorOf(CommandId::FtpDeleteFolder, {"sub"}), EndsWith("\"sub\"へのFTPフォルダ削除に失敗"));
  EXPECT_EQ(ErrorOf(CommandId::FtpDeleteFile, {"sub/in-sub.txt"}), "");
  EXPECT_EQ(ErrorOf(CommandId::FtpDeleteFolder, {"sub"}), "");
  EXPECT_EQ(ErrorOf(CommandId::FtpDeleteFile, {"a.txt"}), "");
  EXPECT_THAT(ErrorOf(CommandId::FtpDeleteFile, {"a.txt"}), EndsWith("\"a.txt\"のFTPファイル削除に失敗"));
  EXPECT_FALSE(dialogs.visible);

  Call(CommandId::FtpDisconnect);
  // After disconnecting, every command fails with the not-connected message rather than connecting
  // again.
  EXPECT_THAT(ErrorOf(CommandId::FtpDeleteFile, {"a.txt"}), EndsWith("FTPで接続が確立されていません。"));
  EXPECT_THAT(ErrorOf(CommandId::FtpListFiles, {""}), EndsWith("FTPで接続が確立されていません。"));
}

// "pasv" selects passive transfers and "PORT" active ones.
INSTANTIATE_TEST_SUITE_P(PassiveAndActive, FtpModeTest, ::testing::Values("pasv", "PORT"));

TEST_F(FtpTest, StopButtonAbortsADownloadAndLeavesNoFile) {
  Set("FTP接続方式", "PASV");
  // 4 << 20 is 4194304 bytes, enough for several progress reports before the transfer ends.
  WriteFile(root + "/big.bin", std::string(4 << 20, 'b'));
  ASSERT_EQ(ErrorOf(CommandId::FtpConnect), "");
  dialogs.pressStopAt = 2;  // the first progress after bytes arrived
  EXPECT_THAT(ErrorOf(CommandId::FtpDownload, {"big.bin", local + "/big.bin"}),
              EndsWith("\"" + local + "/big.bin\"へのFTPダウンロードに失敗。転送を中止しました。"));
  // An aborted download leaves no partial file behind.
  EXPECT_TRUE(FilesIn(local).empty());
  EXPECT_FALSE(dialogs.visible);
  // The control connection goes on after the ABOR.
  dialogs.pressStopAt = -1;
  // Downloading the same name again succeeds only because the aborted run left no file; an
  // existing file would be refused.
  EXPECT_EQ(Call(CommandId::FtpListFiles, {""}), "big.bin");
  EXPECT_EQ(ErrorOf(CommandId::FtpDownload, {"big.bin", local + "/big.bin"}), "");
  EXPECT_EQ(ReadFile(local + "/big.bin").size(), size_t{4} << 20);
}

TEST_F(FtpTest, TransferModeByTheWordBinary) {
  WriteFile(local + "/lines.txt", "a\r\nb\r\n");
  Call(CommandId::FtpTransferMode, {"アスキー"});  // kept until the connection is made
  ASSERT_EQ(ErrorOf(CommandId::FtpConnect), "");
  EXPECT_EQ(ErrorOf(CommandId::FtpUpload, {local + "/lines.txt", "ascii.txt"}), "");
  EXPECT_EQ(ReadFile(root + "/ascii.txt"), "a\nb\n");  // the server stores its own line ends
  Call(CommandId::FtpTransferMode, {"これはバイナリです"});
  EXPECT_EQ(ErrorOf(CommandId::FtpUpload, {local + "/lines.txt", "binary.txt"}), "");
  EXPECT_EQ(ReadFile(root + "/binary.txt"), "a\r\nb\r\n");
}

TEST_F(FtpTest, LineBreaksInNamesAreRefused) {
  WriteFile(root + "/keep.txt", "k");
  ASSERT_EQ(ErrorOf(CommandId::FtpConnect), "");
  // A CRLF inside a name would smuggle a second command; the name is refused, and keep.txt
  // survives, as checked below.
  EXPECT_THAT(ErrorOf(CommandId::FtpDeleteFile, {"x\r\nDELE keep.txt"}), HasSubstr("のFTPファイル削除に失敗"));
  EXPECT_THAT(ErrorOf(CommandId::FtpWorkingFolder, {"x\nCWD /"}), HasSubstr("へのFTPフォルダ変更に失敗"));
  // A pattern holding a line break lists nothing instead of sending the rest as a command.
  EXPECT_EQ(Call(CommandId::FtpListFiles, {"k*\r\nDELE keep.txt"}), "");
  EXPECT_TRUE(Exists(root + "/keep.txt"));
  EXPECT_EQ(Call(CommandId::FtpListFiles, {""}), "keep.txt");
}

TEST_F(FtpTest, ConnectFailuresAndTheTimeLimit) {
  // For a refused login, the server's reply text follows the connect failure.
  Set("FTPパスワード", "wrong");
  EXPECT_THAT(ErrorOf(CommandId::FtpConnect), EndsWith("FTPのエラー。接続に失敗。Authentication failed."));
  Set("FTPホスト", "127.0.0.2");
  EXPECT_THAT(ErrorOf(CommandId::FtpConnect), EndsWith("FTPのエラー。接続に失敗。ホストに接続できません。"));
  // A server that accepts but never greets runs into the time limit.
  TNetListener silent;
  // The listener accepts connections but never sends a greeting; its port comes from Port().
  silent.Listen("127.0.0.1");
  TFtpClient client(TNetWaiting{});
  // A 300 ms limit keeps this case short.
  client.SetConnectTimeout(300);
  try {
    client.Connect("127.0.0.1", silent.Port(), "user", "secret", true);
    ADD_FAILURE() << "no error";
  } catch (const ENetError& e) {
    EXPECT_EQ(SjisToUtf8(e.what()), "通信が時間切れになりました。");
  }
  // After the timeout the client is left disconnected.
  EXPECT_FALSE(client.IsConnected());
}

// A server that never ends what it sends holds the client no longer than
// its limits, cut short here: a second for the login and each transfer.
class HostileFtpTest : public NetTest {
 protected:
  static constexpr int kPort = 2121;
  void Start(const std::string& mode) {
    peer = std::make_unique<TPeer>(std::vector<std::string>{PeerScript("hostile_ftp_peer.py"), std::to_string(kPort), mode},
                                   kPort);
    client.SetConnectTimeout(1000);
    // One second for each limit, so a hostile peer ends a case within seconds.
    client.SetTransferLimits(1000, 1000);
  }
  void Connect() { client.Connect("127.0.0.1", kPort, "user", "secret", true); }
  // The message of the error that `run` raises; its time in `seconds`.
  std::string Failure(const std::function<void()>& run, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    std::string message = "no error";
    try {
      run();
    } catch (const ENetError& e) {
      message = SjisToUtf8(e.what());
    }
    // The time is measured whether or not `run` throws; "no error" is returned when nothing is
    // raised.
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return message;
  }

  // The client is built once per test; Start sets its limits and must run before Connect.
  TFtpClient client{TNetWaiting{}};
  std::unique_ptr<TPeer> peer;
};

TEST_F(HostileFtpTest, AnEndlessGreetingEndsAtTheConnectLimit) {
  Start("greeting");
  double seconds = 0;
  EXPECT_EQ(Failure([&] { Connect(); }, seconds), "通信が時間切れになりました。");
  // Three seconds leaves slack above the 1000 ms connect limit.
  EXPECT_LT(seconds, 3.0);
  EXPECT_FALSE(client.IsConnected());
}

TEST_F(HostileFtpTest, AFloodOfReplyLinesIsCutOff) {
  Start("flood");
  double seconds = 0;
  // An endless run of reply lines fails on length, not on time.
  EXPECT_EQ(Failure([&] { Connect(); }, seconds), "サーバーの応答が長すぎます。");
  EXPECT_FALSE(client.IsConnected());
}

TEST_F(HostileFtpTest, TricklingListingsAndDownloadsEndAtTheirLimit) {
  Start("trickle");
  ASSERT_NO_THROW(Connect());
  double seconds = 0;
  // The trickled listing ends at the transfer limit; four seconds leaves slack above it.
  EXPECT_EQ(Failure([&] { client.NameList(""); }, seconds), "通信が時間切れになりました。");
  EXPECT_LT(seconds, 4.0);
  // The control connection goes on after the broken transfer.
  ASSERT_TRUE(client.IsConnected());
  const std::string local = SubFolder("local");
  EXPECT_EQ(Failure([&] { client.Retrieve("big.bin", local + "/big.bin", nullptr); }, seconds),
            "通信が時間切れになりました。");
  EXPECT_LT(seconds, 4.0);
  // A retrieve that times out leaves no local file.
  EXPECT_TRUE(FilesIn(local).empty());
}

TEST_F(HostileFtpTest, AnEndlessListingIsCutToWholeLines) {
  Start("stream");
  // With limits raised to 60 s, the listing must end by its size cap rather than by time.
  client.SetTransferLimits(60000, 60000);
  ASSERT_NO_THROW(Connect());
  const std::vector<std::string> lines = client.List("");
  size_t bytes = 0;
  // Two bytes are added per line for the CRLF the returned lines lack; a total between 63 MiB and
  // 64 MiB (67108864 bytes) shows a cut near 64 MiB.
  for (const std::string& line : lines) bytes += line.size() + 2;
  EXPECT_LE(bytes, size_t{64} << 20);
  EXPECT_GT(bytes, size_t{63} << 20);
  // With the peer expected to repeat one line, a last line equal to the first shows that no half
  // line was kept.
  EXPECT_EQ(lines.back(), lines.front());
}

}  // namespace
}  // namespace nura::test
