#include "platform/native_path.h"

#include <algorithm>

#include "platform/name_escape.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// Length of the Shift-JIS character at `i`.
size_t SjisCharLength(std::string_view s, size_t i) {
  return IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The native byte of a name escape at `i`, or -1.
int EscapedByteAt(std::string_view s, size_t i) {
  return i + 1 < s.size()
             ? NameEscapeByte(static_cast<unsigned char>(s[i]), static_cast<unsigned char>(s[i + 1]))
             : -1;
}

// Appends a run of Shift-JIS text without name escapes as UTF-8 with "/"
// separators.
void AppendConverted(std::string& out, std::string_view sjis) {
  const size_t from = out.size();
  out += SjisToUtf8(sjis);
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), '\\', '/');
}

// The Shift-JIS code that names code point `cp` (not ASCII) and reads back
// as it, or -1 (the character then goes into the script as name escapes).
int32_t ReversibleSjisCode(int32_t cp) {
  if (cp < 0x80) return -1;
  const int32_t code = UnicodeToSjisCode(static_cast<uint32_t>(cp));
  return code >= 0 && SjisCodeToUnicode(static_cast<uint32_t>(code)) == cp ? code : -1;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether the ASCII byte at `i` of a native path takes a name escape: "\",
// a control byte, a wildcard, or the colon of a letter and colon that begin
// a component (which a script reads as a drive).
bool EscapesAscii(std::string_view path, size_t i) {
  const auto c = static_cast<unsigned char>(path[i]);
  if (c < 0x20 || c == 0x7F || c == '\\' || c == '*' || c == '?') return true;
  return c == ':' && i >= 1 && IsAsciiLetter(path[i - 1]) && (i == 1 || path[i - 2] == '/');
}

}  // namespace

std::string ScriptPathToNative(std::string_view sjisPath) {
  // A drive is a letter and colon as written: an escaped colon is a name's.
  if (sjisPath.size() >= 2 && sjisPath[1] == ':' && IsAsciiLetter(sjisPath[0])) sjisPath.remove_prefix(2);
  std::string path;
  path.reserve(sjisPath.size() * 3 / 2);
  size_t run = 0, i = 0;
  while (i < sjisPath.size()) {
    const int escaped = EscapedByteAt(sjisPath, i);
    if (escaped < 0) {
      i += SjisCharLength(sjisPath, i);
      continue;
    }
    AppendConverted(path, sjisPath.substr(run, i - run));
    path += static_cast<char>(escaped);
    run = i += 2;
  }
  AppendConverted(path, sjisPath.substr(run));
  return path;
}

namespace {

// Native text in Shift-JIS: each character that Shift-JIS cannot hold as
// it is, and each byte that is no UTF-8, as name escapes; in a path
// (`path`) also the ASCII bytes that would change its meaning there
// (EscapesAscii), while the text of an argument keeps them as typed.
std::string NativeToScript(std::string_view native, bool path) {
  const auto escapes = [&](size_t i) { return path && EscapesAscii(native, i); };
  size_t plain = 0;
  while (plain < native.size() && static_cast<unsigned char>(native[plain]) < 0x80 && !escapes(plain)) ++plain;
  if (plain == native.size()) return std::string(native);
  std::string out(native.substr(0, plain));
  out.reserve(native.size() * 2);
  for (size_t i = plain; i < native.size();) {
    if (static_cast<unsigned char>(native[i]) < 0x80) {
      if (escapes(i)) AppendNameEscape(out, static_cast<unsigned char>(native[i]));
      else out += native[i];
      ++i;
      continue;
    }
    const size_t at = i;
    const int32_t code = ReversibleSjisCode(ReadUtf8(native, i));
    if (code < 0) {
      for (size_t k = at; k < i; ++k) AppendNameEscape(out, static_cast<unsigned char>(native[k]));
    } else if (code < 0x100) {
      out += static_cast<char>(code);
    } else {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    }
  }
  return out;
}

}  // namespace

std::string NativePathToScript(std::string_view nativePath) { return NativeToScript(nativePath, true); }

std::string NativeArgumentToScript(std::string_view argument) { return NativeToScript(argument, false); }

}  // namespace nura
