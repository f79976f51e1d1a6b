/*
 * Builds an outgoing mail's text from a TMailDraft. ComposeMail writes the headers, encoding
 * names, the subject and the mailer text through EncodeMailHeaderText. It then appends a JIS body,
 * either as the only content or, when attachments exist, as the first part of a multipart/mixed
 * message with one Base64 part per attachment. AddressHeader, AppendNamedAddress and NameParameter
 * use ColumnAfter to measure the current header line, so encoded text and addresses fold near
 * column 76. JoinAddressLines and EnvelopeRecipients serve the sending command: the first turns
 * line lists into comma lists, and the second pulls out the bare addresses that SMTP needs.
 */
#include "net/mail_composer.h"

#include <ctime>
#include <random>

#include "support/base64.h"
#include "support/jconvert.h"
#include "support/mime_header.h"
#include "engine/sjis_text.h"
#include "net/mime_reader.h"
#include "platform/sjis.h"

namespace nura {
namespace {

constexpr size_t kBase64LineLength = 76;
constexpr size_t kMaxHeaderLine = 76;

// The column where text appended to `line` starts.
size_t ColumnAfter(const std::string& line) {
  // Counts only the text after the last line break, so a folded header is measured by its last
  // line; e.g. "To: a\r\n b" gives column 2.
  const size_t lineBreak = line.rfind('\n');
  return lineBreak == std::string::npos ? line.size() : line.size() - lineBreak - 1;
}

// `line` + the encoded `name` + " <address>", the address folded to a line
// of its own where it would pass column 76.
std::string AppendNamedAddress(std::string line, const std::string& name, const std::string& address) {
  line += EncodeMailHeaderText(name, ColumnAfter(line));
  const std::string bracketed = "<" + address + ">";
  // The +1 is the blank before the bracket; e.g. at column 60 a bracketed address of 20 characters
  // would end at 81 > 76, so it goes to a continuation line that starts with a blank.
  line += ColumnAfter(line) + 1 + bracketed.size() > kMaxHeaderLine ? "\r\n " : " ";
  return line + bracketed;
}

// One address list as the value of header `name`: names encoded, addresses
// as written.
std::string AddressHeader(const std::string& name, const std::string& list) {
  std::string out = name + ": ";
  // Control characters are blanked before parsing, so no line break in the script's list can reach
  // the header.
  for (const TMailAddress& a : ParseAddressList(BlankControlCharacters(list))) {
    // A comma goes in only once the text has grown past "name: ", that is, before every entry but
    // the first.
    if (out.size() > name.size() + 2) out += ", ";
    out = a.name.empty() ? out + a.address : AppendNamedAddress(out, a.name, a.address);
  }
  return out + "\r\n";
}

std::string MakeBoundary() {
  std::random_device device;
  // Two 32-bit draws from random_device make a 64-bit seed; 24 random hex digits make it very
  // unlikely that the boundary turns up inside the text or the Base64 lines.
  std::mt19937_64 generator((static_cast<uint64_t>(device()) << 32) ^ device());
  static const char kHex[] = "0123456789abcdef";
  std::string boundary = "=_NuraPart_";
  // The low 4 bits of each draw pick one hex digit.
  for (int i = 0; i < 24; ++i) boundary += kHex[generator() & 15];
  return boundary;
}

std::string Base64Lines(const std::string& bytes) {
  const std::string code = Base64Encode(bytes);
  std::string out;
  // Cuts the Base64 text into 76-character lines, each ended by CR LF; the last line may be
  // shorter, and empty content gives no lines at all.
  for (size_t i = 0; i < code.size(); i += kBase64LineLength) {
    out += code.substr(i, kBase64LineLength) + "\r\n";
  }
  return out;
}

// `line` + the attachment's name as a quoted parameter value + "\"\r\n". A
// quote would end the value early; the header encoder already turned
// quotes into the full-width one, and backslashes are escaped.
std::string NameParameter(const std::string& line, const std::string& name) {
  std::string out = line;
  for (char c : EncodeMailHeaderText(name, ColumnAfter(line))) {
    // A backslash is doubled so the quoted value keeps it; e.g. the name a\b is written as a\\b.
    out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return out + "\"\r\n";
}

std::string AttachmentPart(const TMailAttachment& attachment) {
  // Each name goes on a line of its own, where long names have room.
  return NameParameter("Content-Type: application/octet-stream;\r\n name=\"", attachment.name) +
         "Content-Transfer-Encoding: base64\r\n" +
         NameParameter("Content-Disposition: attachment;\r\n filename=\"", attachment.name) + "\r\n" +
         Base64Lines(attachment.bytes);
}

}  // namespace

std::string JoinAddressLines(const std::string& lines) {
  std::string joined;
  for (const std::string& line : SplitLines(lines)) joined += TrimText(line) + ",";
  // Drops the comma that follows the last line; an empty list stays empty.
  if (!joined.empty()) joined.pop_back();
  return joined;
}

std::string EncodeMailHeaderText(const std::string& text, size_t column) {
  static const std::string kWideQuote = SJ("”");
  std::string quoted;
  // Quotes are replaced before the encoder runs, so no ASCII quote survives into encoded words or
  // quoted parameters.
  for (char c : BlankControlCharacters(text)) quoted += c == '"' ? kWideQuote : std::string(1, c);
  return EncodeMimeHeader(quoted, column);
}

std::string EncodeMailBody(const std::string& text) { return SjisToJis(WithCrLf(text)); }

std::string MailDateNow() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_gmtoff holds the offset east of UTC in seconds; e.g. -16200 becomes -270 minutes and is
  // written as "-0430", and 32400 as "+0900".
  localtime_r(&now, &local);
  const long offset = local.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday],
                local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                std::labs(offset) % 60);
  return text;
}

std::string ComposeMail(const TMailDraft& draft, const std::string& date) {
  static const std::string kAgent = SJ("日本語プログラム言語「ぬらせら」");
  const std::string from = BlankControlCharacters(draft.from);
  std::string head;
  // With a display name, From carries the encoded name and the bracketed address; Reply-To always
  // repeats the bare address.
  head += draft.fromName.empty() ? "From: " + from : AppendNamedAddress("From: ", draft.fromName, from);
  head += "\r\nReply-To: " + from + "\r\n";
  head += AddressHeader("To", draft.to);
  if (!TrimText(draft.cc).empty()) head += AddressHeader("Cc", draft.cc);
  // The columns are the lengths of "Subject: " (9) and "X-Mailer: " (10), so folding is measured
  // from where the value really starts.
  head += "Subject: " + EncodeMailHeaderText(draft.subject, 9) + "\r\n";
  head += "Date: " + date + "\r\n";
  head += "X-Mailer: " + EncodeMailHeaderText(kAgent, 10) + "\r\n";
  head += "MIME-Version: 1.0\r\n";
  std::string text = EncodeMailBody(draft.body);
  // The body must end in a line break so that the next delimiter line, or the end of the message,
  // starts on a fresh line.
  if (!text.ends_with("\r\n")) text += "\r\n";
  const std::string textHead = "Content-Type: text/plain; charset=iso-2022-jp\r\n"
                               "Content-Transfer-Encoding: 7bit\r\n";
  // Without attachments the mail is a single text entity, with no boundary at all.
  if (draft.attachments.empty()) return head + textHead + "\r\n" + text;
  const std::string boundary = MakeBoundary();
  std::string message = head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  // The CR LF after the text belongs to the delimiter that follows, so the text's own final line
  // break stays part of its content.
  message += "--" + boundary + "\r\n" + textHead + "\r\n" + text + "\r\n";
  for (const TMailAttachment& attachment : draft.attachments) {
    message += "--" + boundary + "\r\n" + AttachmentPart(attachment);
  }
  // The closing delimiter carries the trailing "--".
  return message + "--" + boundary + "--\r\n";
}

std::vector<std::string> EnvelopeRecipients(const TMailDraft& draft) {
  std::vector<std::string> recipients;
  for (const std::string* list : {&draft.to, &draft.cc, &draft.bcc}) {
    for (const TMailAddress& a : ParseAddressList(BlankControlCharacters(*list))) {
      // Entries without an address are skipped and names are dropped; duplicates are kept, in the
      // order To, Cc, Bcc.
      if (!a.address.empty()) recipients.push_back(a.address);
    }
  }
  return recipients;
}

}  // namespace nura
