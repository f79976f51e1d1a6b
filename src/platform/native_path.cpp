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

// The Shift-JIS code that names code point `cp` and reads back as it,
// or -1 (the character then goes into the script as name escapes).
int32_t ReversibleSjisCode(int32_t cp) {
  if (cp < 0 || cp == '\\') return -1;
  if (cp < 0x80) return cp;
  const int32_t code = UnicodeToSjisCode(static_cast<uint32_t>(cp));
  return code >= 0 && SjisCodeToUnicode(static_cast<uint32_t>(code)) == cp ? code : -1;
}

}  // namespace

std::string ScriptPathToNative(std::string_view sjisPath) {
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
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) path.erase(0, 2);
  return path;
}

namespace {

// Native text in Shift-JIS: each character that Shift-JIS cannot hold as
// it is, and each byte that is no UTF-8, as name escapes; "\" too when
// `escapeBackslash`.
std::string NativeToScript(std::string_view native, bool escapeBackslash) {
  const bool plain = std::none_of(native.begin(), native.end(), [&](char c) {
    return (escapeBackslash && c == '\\') || static_cast<unsigned char>(c) >= 0x80;
  });
  if (plain) return std::string(native);
  std::string out;
  out.reserve(native.size() * 2);
  for (size_t i = 0; i < native.size();) {
    const size_t at = i;
    const int32_t cp = ReadUtf8(native, i);
    const int32_t code = cp == '\\' && !escapeBackslash ? cp : ReversibleSjisCode(cp);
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
