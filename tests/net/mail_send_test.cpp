// "メール送信" against an aiosmtpd server on 127.0.0.1:25.
#include <gmock/gmock.h>

#include <memory>

#include "support/jconvert.h"
#include "net/mime_reader.h"
#include "net/net_test_support.h"
#include "platform/sjis.h"

namespace nura::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// SetUp starts the SMTP peer on port 25 and sets the host, recipient, body and sender, so each
// test changes only what it checks. For each mail the peer writes the raw message as N.eml and the
// envelope as N.env: the sender, then each recipient, one per line.
class MailSendTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    if (IsSkipped()) return;
    inbox = SubFolder("inbox");
    peer = std::make_unique<TPeer>(std::vector<std::string>{PeerScript("smtp_peer.py"), inbox}, 25);
    Set("メールホスト", "127.0.0.1");
    Set("メール送信先", "to@example.jp");
    Set("メール本文", "本文");
    Set("メール送信元", "me@example.jp");
  }
  void TearDown() override {
    // The peer is stopped before the base teardown runs.
    peer.reset();
    NetTest::TearDown();
  }
  std::string Received(const std::string& name) { return ReadFile(inbox + "/" + name); }
  // Sets a variable to Shift-JIS bytes as they are (a lead byte alone).
  void SetBytes(const std::string& name, const std::string& bytes) {
    engine.Base().words.FindNode(SJ(name), false)->SetValue(bytes);
  }

  std::string inbox;
  std::unique_ptr<TPeer> peer;
};

TEST_F(MailSendTest, ChecksBeforeSending) {
  Set("メール本文", "");
  EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("メールの送信エラー。本文が未設定です。"));
  Set("メール送信先", "");
  EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("メールの送信エラー。送信先が未設定です。"));
  Set("メールホスト", "");
  EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("メールの送信エラー。ホスト名が未設定です。"));
  Set("メールホスト", "127.0.0.1");
  Set("メール送信先", "to@example.jp");
  Set("メール本文", "x");
  const std::string missing = folder + "/missing.txt";
  Set("メール添付ファイル", missing);
  EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("メールの送信エラー。添付ファイル\"" + missing + "\"がありません。"));
  EXPECT_TRUE(FilesIn(inbox).empty());
  // Nothing listens on 127.0.0.2.
  Set("メール添付ファイル", "");
  Set("メールホスト", "127.0.0.2");
  EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("接続に失敗"));
  EXPECT_FALSE(dialogs.visible);
}

// The CC is trimmed of its blanks and line break. The BCC appears only in the envelope, after the
// To and CC recipients. The body's "." and ".." lines must survive SMTP dot-stuffing, and the
// parsed body gains a closing CRLF.
TEST_F(MailSendTest, JapaneseHeadersCopiesAndABodyDotLine) {
  Set("メールタイトル", "日本語");
  Set("メール送信者名", "山田");
  Set("メールCC", " cc@example.jp \r\n");
  Set("メールBCC", "bcc@example.jp");
  Set("メール本文", "一行目\r\n.\r\n..二つ\r\n最後");
  EXPECT_EQ(ErrorOf(CommandId::SendMail), "");
  const std::string eml = Received("1.eml");
  EXPECT_THAT(eml, HasSubstr("\r\nSubject: =?ISO-2022-JP?B?GyRCRnxLXDhsGyhK?=\r\n"));
  EXPECT_THAT(eml, HasSubstr("\r\nCc: cc@example.jp\r\n"));
  EXPECT_THAT(eml, Not(HasSubstr("bcc@example.jp")));
  EXPECT_THAT(eml, Not(HasSubstr("Bcc")));
  EXPECT_EQ(Received("1.env"), "me@example.jp\nto@example.jp\ncc@example.jp\nbcc@example.jp\n");
  const TMailMessage m = ParseMailMessage(eml);
  EXPECT_EQ(SjisToUtf8(m.body), "一行目\r\n.\r\n..二つ\r\n最後\r\n");
  EXPECT_EQ(SjisToUtf8(RenderAddressList(m.from)), "山田 <me@example.jp>");
  EXPECT_EQ(dialogs.stages, (std::vector<std::string>{"サーバーに接続中", "メール送信", "完了(^v^)Y"}));
  EXPECT_EQ(dialogs.positions.back(), 100);
  EXPECT_FALSE(dialogs.visible);
}

// Each CR and LF in the subject becomes one blank, so "\r\n\r\n" becomes four blanks. The line
// break in the recipient list splits it into two envelope recipients.
TEST_F(MailSendTest, LineBreaksInjectNoHeader) {
  Set("メールタイトル", "hello\r\nBcc: evil@example.jp\r\n\r\nbody");
  Set("メール送信者名", "x\r\nX-Evil: 1");
  Set("メール送信先", "to@example.jp\r\nsecond@example.jp");
  EXPECT_EQ(ErrorOf(CommandId::SendMail), "");
  const std::string eml = Received("1.eml");
  EXPECT_THAT(eml, HasSubstr("\r\nSubject: hello  Bcc: evil@example.jp    body\r\n"));
  EXPECT_THAT(eml, Not(HasSubstr("\r\nBcc:")));
  EXPECT_THAT(eml, Not(HasSubstr("\r\nX-Evil")));
  EXPECT_EQ(Received("1.env"), "me@example.jp\nto@example.jp\nsecond@example.jp\n");
}

// Line breaks in the envelope would be SMTP commands of their own: the
// sender's could add a recipient and a whole second mail.
TEST_F(MailSendTest, ControlCharactersInTheEnvelopeAreRefused) {
  // The sender's line breaks would each start a new SMTP command, so such a sender is refused
  // rather than cleaned.
  const std::string injected =
      "me@example.jp>\r\nRCPT TO:<evil@example.jp>\r\nDATA\r\nSubject: injected\r\n\r\nevil\r\n.\r\n"
      "MAIL FROM:<me@example.jp";
  Set("メール送信元", injected);
  EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("メールの送信エラー。送信元に制御文字があります。"));
  Set("メール送信元", "me@example.jp");
  for (const char* list : {"メール送信先", "メールCC", "メールBCC"}) {
    // The vertical tab is refused in any of the three lists. Afterwards the recipient is restored
    // and CC or BCC cleared, so the next round fails only on its own list.
    Set(list, "to@example.jp\x0bRCPT TO:<evil@example.jp>");
    EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("メールの送信エラー。送信先に制御文字があります。")) << list;
    Set(list, list == std::string("メール送信先") ? "to@example.jp" : "");
  }
  Set("メールホスト", "127.0.0.1\r\nRCPT TO:<evil@example.jp>");
  EXPECT_THAT(ErrorOf(CommandId::SendMail), EndsWith("メールの送信エラー。ホスト名に制御文字があります。"));
  EXPECT_TRUE(FilesIn(inbox).empty());
  EXPECT_FALSE(dialogs.visible);

  // Blanks and line breaks around the sender are trimmed as before; the
  // server sees one mail to one recipient.
  Set("メールホスト", "127.0.0.1");
  // Blanks and line breaks only at the sender's ends are trimmed, not refused.
  Set("メール送信元", " me@example.jp\r\n");
  EXPECT_EQ(ErrorOf(CommandId::SendMail), "");
  EXPECT_EQ(FilesIn(inbox), (std::vector<std::string>{"1.eml", "1.env"}));
  EXPECT_EQ(Received("1.env"), "me@example.jp\nto@example.jp\n");
}

// A lead byte before a line break does not take the break into a header.
TEST_F(MailSendTest, ALeadByteTakesNoLineBreakIntoAHeader) {
  // The lone lead byte 0x81 becomes "?" and the line break after it a blank, giving "a? X-Evil: 1"
  // on the Subject line.
  SetBytes("メールタイトル", "a\x81\nX-Evil: 1");
  SetBytes("メール送信者名", "b\x81\rX-Evil: 2");
  EXPECT_EQ(ErrorOf(CommandId::SendMail), "");
  const std::string eml = Received("1.eml");
  EXPECT_THAT(eml, Not(HasSubstr("\nX-Evil")));
  EXPECT_THAT(eml, Not(HasSubstr("\rX-Evil")));
  EXPECT_THAT(eml, HasSubstr("\r\nSubject: a? X-Evil: 1\r\n"));
  // The From line is the first line of the mail, and the name keeps the "?" and blank as well.
  EXPECT_THAT(eml, testing::StartsWith("From: b? X-Evil: 2 <me@example.jp>\r\n"));
}

// Attachment paths are separated by CRLF. The bytes 0x00 and 0xff must come back exactly through
// base64, and the body part comes first with a closing CRLF added.
TEST_F(MailSendTest, AttachmentsAsBase64Parts) {
  const std::string name = folder + "/" + "資料.bin";
  WriteFile(name, std::string("\x00\x01\xfe\xff", 4));
  WriteFile(folder + "/b.txt", "plain");
  Set("メール添付ファイル", name + "\r\n" + folder + "/b.txt");
  EXPECT_EQ(ErrorOf(CommandId::SendMail), "");
  const TMailMessage m = ParseMailMessage(Received("1.eml"));
  ASSERT_EQ(m.parts.size(), 3u);
  EXPECT_EQ(SjisToUtf8(m.parts[0].content), "本文\r\n");
  EXPECT_EQ(SjisToUtf8(m.parts[1].fileName), "資料.bin");
  EXPECT_EQ(m.parts[1].content, std::string("\x00\x01\xfe\xff", 4));
  EXPECT_EQ(m.parts[2].fileName, "b.txt");
  EXPECT_EQ(m.parts[2].content, "plain");
}

}  // namespace
}  // namespace nura::test
