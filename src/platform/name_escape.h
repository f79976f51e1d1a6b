// The form a native name byte takes inside a script value when Shift-JIS
// cannot hold its character (or the name is no UTF-8 at all), or when the
// byte would change the name's meaning there (a wildcard, a line break,
// a drive colon): one two-byte character of the rows 0x85 and 0x86, which
// code page 932 leaves empty, so no real text holds it. Its second byte is
// neither a wildcard nor a separator:
//   0x85 0x80-0xBF and 0x86 0x80-0xBF  the bytes 0x80-0xFF (bit 6 the row,
//                                      the low six bits in the second byte)
//   0x85 0x40                          "\" (a script reads it as a separator)
//   0x85 0xC1-0xDF                     the control bytes 0x01-0x1F
//   0x85 0xE0-0xE3                     "*", "?", ":" and DEL (0x7F)
#pragma once

#include <string>
#include <string_view>

namespace nura {

inline bool IsNameEscapeLead(unsigned char c) { return c == 0x85 || c == 0x86; }

namespace name_escape_detail {
// The ASCII bytes of the second bytes 0xE0 onwards, in order.
constexpr char kMarks[] = {'*', '?', ':', '\x7F'};
constexpr unsigned char kControlBase = 0xC0, kMarkBase = 0xE0;
}  // namespace name_escape_detail

// The native byte that the pair stands for, or -1 when it is no such pair.
inline int NameEscapeByte(unsigned char lead, unsigned char trail) {
  using namespace name_escape_detail;
  if (!IsNameEscapeLead(lead)) return -1;
  if (trail >= 0x80 && trail <= 0xBF) return 0x80 | ((lead - 0x85) << 6) | (trail & 0x3F);
  if (lead != 0x85) return -1;
  if (trail == 0x40) return '\\';
  if (trail > kControlBase && trail < kMarkBase) return trail - kControlBase;
  if (trail >= kMarkBase && trail < kMarkBase + sizeof kMarks) return kMarks[trail - kMarkBase];
  return -1;
}

// The ASCII byte that a character (one or two bytes of Shift-JIS) is in a
// name: the byte itself, or the one its name escape carries ("*", "?" ...
// taken literally); -1 for any other character.
inline int NameCharAscii(std::string_view ch) {
  if (ch.size() == 1) return static_cast<unsigned char>(ch[0]) < 0x80 ? ch[0] : -1;
  if (ch.size() != 2) return -1;
  const int b = NameEscapeByte(static_cast<unsigned char>(ch[0]), static_cast<unsigned char>(ch[1]));
  return b < 0x80 ? b : -1;
}

// Appends the pair for the native byte `b`: 0x80-0xFF, "\", a control
// byte (0x01-0x1F, 0x7F), "*", "?" or ":"; any other byte as it is.
inline void AppendNameEscape(std::string& out, unsigned char b) {
  using namespace name_escape_detail;
  if (b >= 0x80) {
    out += static_cast<char>(0x85 + ((b >> 6) & 1));
    out += static_cast<char>(0x80 | (b & 0x3F));
    return;
  }
  int trail = b == '\\' ? 0x40 : b > 0 && b < 0x20 ? kControlBase + b : -1;
  for (unsigned i = 0; i < sizeof kMarks; ++i) {
    if (kMarks[i] == static_cast<char>(b)) trail = kMarkBase + i;
  }
  if (trail < 0) {
    out += static_cast<char>(b);
    return;
  }
  out += '\x85';
  out += static_cast<char>(trail);
}

}  // namespace nura
