#include "archive/member_names.h"

#include "platform/sjis.h"

namespace nura {
namespace {

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (ReadUtf8(s, i) < 0) return false;
  }
  return true;
}

// True when every character of `s` is a defined Shift-JIS character (ASCII,
// half-width katakana or a defined pair; not the single bytes 0x80, 0xA0
// and 0xFD-0xFF that code page 932 maps only for round trips).
bool IsSjis(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool pair = IsSjisLead(c);
    if (pair && i + 1 >= s.size()) return false;
    if (!pair && c >= 0x80 && (c < 0xA1 || c > 0xDF)) return false;
    const uint32_t code = pair ? (c << 8) | static_cast<unsigned char>(s[i + 1]) : c;
    if (SjisCodeToUnicode(code) < 0) return false;
    i += pair ? 2 : 1;
  }
  return true;
}

}  // namespace

bool NativeMemberName(std::string_view stored, std::string& native) {
  if (IsUtf8(stored)) {
    native.assign(stored);
    return true;
  }
  if (!IsSjis(stored)) return false;
  native = SjisToUtf8(stored);
  return true;
}

bool SjisMemberName(std::string_view native, std::string& sjis) {
  sjis = Utf8ToSjis(native);
  return IsSjis(sjis) && SjisToUtf8(sjis) == native;
}

}  // namespace nura
