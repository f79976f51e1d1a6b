/*
 * Sends a TSmtpJob through libcurl's SMTP support. The envelope addresses are checked and wrapped
 * in angle brackets, and the message is fed to libcurl by ReadMessage from a TUpload cursor. The
 * prereq callback records that the connection was reached, so a failure can be reported as
 * happening during or after connecting.
 */
#include "net/smtp_sender.h"

#include <algorithm>
#include <cstring>

#include "net/curl_transfer.h"

namespace nura {
namespace {

// State shared with libcurl's callbacks through their data pointers; it lives on SendSmtpMail's
// stack for the whole Perform.
struct TUpload {
  const std::string* message;
  size_t sent = 0;
  const TSmtpJob* job;
  bool connected = false;
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<TUpload*>(user);
  // At most the buffer's size is copied, and returning 0 once sent reaches the end tells libcurl
  // the upload is complete. For example, a 10000-byte message through a 4096-byte buffer goes as
  // 4096, 4096, 1808, then 0.
  const size_t n = std::min(size * count, upload->message->size() - upload->sent);
  std::memcpy(buffer, upload->message->data() + upload->sent, n);
  upload->sent += n;
  return n;
}

// Called by libcurl once the connection stands, before the first command.
int Connected(void* user, char*, char*, int, int) {
  auto* upload = static_cast<TUpload*>(user);
  upload->connected = true;
  if (upload->job->onConnected) upload->job->onConnected();
  // Returning OK lets the transfer proceed.
  return CURL_PREREQFUNC_OK;
}

}  // namespace

bool IsEnvelopeText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // DEL counts as a control character, like every byte below 0x20.
    return byte < 0x20 || byte == 0x7F;
  });
}

void SendSmtpMail(const TSmtpJob& job) {
  const std::string host = UrlHost(job.host);
  // An empty host is reported as a connect failure before any transfer begins.
  if (host.empty()) throw ESmtpError(true, "bad host name");
  const bool clean = IsEnvelopeText(job.sender) &&
                     std::all_of(job.recipients.begin(), job.recipients.end(), IsEnvelopeText);
  if (!clean) throw ESmtpError(true, "control character in an envelope address");
  TCurlTransfer transfer;
  TUpload upload{&job.message, 0, &job};
  std::vector<std::string> recipients;
  // libcurl receives each address wrapped in angle brackets, so an empty sender becomes "<>".
  for (const std::string& r : job.recipients) recipients.push_back("<" + r + ">");
  const std::string url = "smtp://" + host + ":" + std::to_string(job.port);
  const std::string sender = "<" + job.sender + ">";
  transfer.Set(CURLOPT_URL, url.c_str());
  // Only the smtp scheme is allowed for this transfer.
  transfer.Set(CURLOPT_PROTOCOLS_STR, "smtp");
  transfer.Set(CURLOPT_MAIL_FROM, sender.c_str());
  transfer.SetList(CURLOPT_MAIL_RCPT, recipients);
  transfer.Set(CURLOPT_UPLOAD, 1L);
  transfer.Set(CURLOPT_READFUNCTION, ReadMessage);
  transfer.Set(CURLOPT_READDATA, &upload);
  transfer.Set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(job.message.size()));
  transfer.Set(CURLOPT_PREREQFUNCTION, Connected);
  transfer.Set(CURLOPT_PREREQDATA, &upload);
  transfer.SetWaiting(job.waiting);
  std::string message;
  const CURLcode code = transfer.Perform(message);
  // Whether the prereq callback ran decides DuringConnect: if it never ran, the server was never
  // reached.
  if (code != CURLE_OK) throw ESmtpError(!upload.connected, message);
}

}  // namespace nura
