/*
 * Drives a POP3 exchange over one TNetConnection. Each command is sent as one line, and ReadReply
 * turns the status line into the text after "+OK", or throws ENetError carrying the text after
 * "-ERR". Retrieve reads the multi-line response up to the lone dot under its own overall bound,
 * undoing dot-stuffing and keeping the size limit.
 */
#include "net/pop3_client.h"

#include <cstdlib>

#include "platform/sjis.h"

namespace nura {
namespace {

// Lines longer than this are no mail line any more.
constexpr size_t kMaxLineBytes = size_t{16} << 20;

// A CR or LF in the user or password would end the command line early and begin another command.
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

void TPop3Client::Connect(const std::string& host, int port) {
  connection_.Connect(host, port, kConnectTimeoutMs, waiting_);
  ReadReply();
}

std::string TPop3Client::ReadReply() {
  // A reply line arrives whole within the idle time limit, however the server trickles.
  const std::string line = connection_.ReadLine(Within(waiting_, waiting_.idleTimeoutMs));
  // For example, "+OK 3 320" gives "3 320", and a bare "+OK" gives "".
  if (line.starts_with("+OK")) return line.size() > 4 ? line.substr(4) : "";
  // For example, "-ERR no such message" gives "no such message"; any other line is reported whole.
  const std::string text = line.starts_with("-ERR") ? line.substr(std::min<size_t>(line.size(), 5)) : line;
  throw ENetError(text.empty() ? SJ("サーバーがエラーを返しました。") : text);
}

std::string TPop3Client::Command(const std::string& command) {
  connection_.SendAll(command + "\r\n", waiting_);
  return ReadReply();
}

void TPop3Client::Login(const std::string& user, const std::string& password) {
  if (HasLineBreak(user) || HasLineBreak(password)) {
    throw ENetError(SJ("ユーザーIDかパスワードに改行があります。"));
  }
  Command("USER " + user);
  Command("PASS " + password);
}

int TPop3Client::Stat() {
  const std::string reply = Command("STAT");
  // For example, reply "3 320" gives 3; a reply without a leading number gives 0.
  const long count = std::strtol(reply.c_str(), nullptr, 10);
  // Counts outside 0 to 1000000 are refused, so the conversion to int cannot overflow.
  if (count < 0 || count > 1000000) throw ENetError(SJ("サーバーの応答が不正です。"));
  return static_cast<int>(count);
}

std::string TPop3Client::Retrieve(int number) {
  Command("RETR " + std::to_string(number));
  // The whole mail shares one deadline of kMessageLimitMs, on top of each read's idle limit.
  const TNetWaiting bounded = Within(waiting_, kMessageLimitMs);
  std::string message;
  for (;;) {
    std::string line = connection_.ReadLine(bounded, kMaxLineBytes);
    if (line == ".") return message;
    if (line.starts_with('.')) line.erase(0, 1);  // dot-stuffing
    // The +2 counts the CR LF added below. For example, with a 100-byte limit, 90 bytes held and a
    // 9-byte line, 101 is over the limit.
    if (message.size() + line.size() + 2 > maxMessageBytes_) {
      // The rest of the mail is still unread on the socket, so the connection is closed rather
      // than left for reuse.
      connection_.Close();
      throw ENetError(SJ("メールが大きすぎます。"));
    }
    message += line;
    message += "\r\n";
  }
}

void TPop3Client::Delete(int number) { Command("DELE " + std::to_string(number)); }

void TPop3Client::Quit() {
  Command("QUIT");
  connection_.Close();
}

}  // namespace nura
