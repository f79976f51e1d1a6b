/*
 * Keeps one program-wide error log string, appends entries to it and trims it, and formats the
 * messages that go into it. Constructing an ENura logs its message, and ReportWarning logs a
 * located warning. The run-time error classes get fixed Shift-JIS messages. FormatTextArgs fills
 * in printf-style directives, and SjisFileName with FormatLocated build the "head file(N行目): text"
 * form. ShowErrorDialog hands the whole log to the dialogs.
 */
#include "engine/errors.h"

#include "engine/sjis_text.h"
#include "platform/sjis.h"

namespace nura {

std::string& ErrorLog() {
  static std::string log;
  return log;
}

void BoundErrorLog() {
  std::string& log = ErrorLog();
  // Trimming waits until the log passes the bound plus a quarter, 65536 + 16384 = 81920 bytes, so
  // it runs in batches rather than on every append.
  if (log.size() <= kErrorLogBound + kErrorLogBound / 4) return;
  static const std::string kDropped = SJ("（これより前のエラーは省略しました）\r\n");
  // The kept part starts with a whole entry, behind a line end.
  const size_t from = log.find("\r\n", log.size() - kErrorLogBound);
  // A line end found only as the log's final CR LF means the last entry alone spans the cut point.
  if (from != std::string::npos && from + 2 < log.size()) {
    log.replace(0, from + 2, kDropped);
    return;
  }
  // The last entry alone passes the bound (an error quoting a huge
  // expression): its head, which says where and what, is kept, cut at a
  // character start.
  size_t start = log.rfind("\r\n", log.size() - kErrorLogBound);
  start = start == std::string::npos ? 0 : start + 2;
  size_t end = start;
  while (end < start + kErrorLogBound) end += SjisCharLength(log, end);
  // The "dropped" line is written only when earlier entries were actually removed.
  log = (start > 0 ? kDropped : std::string()) + log.substr(start, end - start) + SJ("…") + "\r\n";
}

void AppendErrorLog(std::string_view text) {
  std::string& log = ErrorLog();
  log += text;
  log += "\r\n";
  BoundErrorLog();
}

// The message is logged at construction, so even an ENura that is caught and ignored stays in the
// log.
ENura::ENura(const std::string& message) : std::runtime_error(message) { AppendErrorLog(message); }

ERangeError::ERangeError() : ERuntimeError(SJ("範囲チェックエラー")) {}

void CheckGrowth(uint64_t bytes) {
  if (bytes > kMaxGrowthBytes) throw ERangeError();
}
EDivByZero::EDivByZero() : ERuntimeError(SJ("0で除算しました")) {}
EInvalidOp::EInvalidOp() : ERuntimeError(SJ("浮動小数点数の無効な演算")) {}
EZeroDivide::EZeroDivide() : ERuntimeError(SJ("浮動小数点数の0除算")) {}
EOverflow::EOverflow() : ERuntimeError(SJ("浮動小数点数のオーバーフロー")) {}

// Directives take arguments in order. For example, "%s行目%d" with only {"a"} gives "a行目%d". An
// unknown "%x" copies "%" here and "x" on the next pass, and a "%" at the very end is copied.
std::string FormatTextArgs(std::string_view format, const std::string* args, size_t count) {
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    char d = format[i + 1];
    if (d == '%') {
      out += '%';
      ++i;
    } else if ((d == 's' || d == 'd' || d == 'u') && next < count) {
      out += args[next++];
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string SjisFileName(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // The trail byte of a two-byte character can be 0x5C, the byte of "\", so it is skipped rather
    // than taken as a folder separator.
    if (IsSjisLead(c)) {
      ++i;
    } else if (c == '\\' || c == '/') {
      start = i + 1;
    }
  }
  return std::string(path.substr(start < path.size() ? start : path.size()));
}

namespace {

std::string FormatLocated(std::string_view head, std::string_view fileName, int line,
                          std::string_view text) {
  std::string out(head);
  out += SjisFileName(fileName);
  out += '(';
  out += std::to_string(line);
  out += SJ("行目): ");
  out += text;
  return out;
}

}  // namespace

std::string FormatErrorMessage(std::string_view fileName, int line, std::string_view text) {
  static const std::string head = SJ("[エラー] ");
  return FormatLocated(head, fileName, line, text);
}

std::optional<ErrorChoice> ReportWarning(std::string_view fileName, int line,
                                         std::string_view text, bool debugMode) {
  static const std::string head = SJ("[注　意] ");
  AppendErrorLog(FormatLocated(head, fileName, line, text));
  // Outside debug mode the warning is only logged and no choice is returned.
  if (!debugMode) return std::nullopt;
  return ShowErrorDialog();
}

ErrorChoice ShowErrorDialog() { return Dialogs().ShowErrorDialog(ErrorLog()); }

}  // namespace nura
