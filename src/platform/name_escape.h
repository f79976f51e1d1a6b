// The form a native name byte takes inside a script value when Shift-JIS
// cannot hold its character (or the name is no UTF-8 at all): one two-byte
// character of the rows 0x85 and 0x86, which code page 932 leaves empty, so
// no real text holds it. The second byte carries the native byte's low six
// bits (0x80-0xBF: neither a wildcard nor a separator), the row its bit 6;
// a native "\" (which a script reads as a separator) is 0x8540.
#pragma once

#include <string>

namespace nura {

inline bool IsNameEscapeLead(unsigned char c) { return c == 0x85 || c == 0x86; }

// The native byte that the pair stands for, or -1 when it is no such pair.
inline int NameEscapeByte(unsigned char lead, unsigned char trail) {
  if (!IsNameEscapeLead(lead)) return -1;
  if (trail == 0x40) return lead == 0x85 ? '\\' : -1;
  if (trail < 0x80 || trail > 0xBF) return -1;
  return 0x80 | ((lead - 0x85) << 6) | (trail & 0x3F);
}

// Appends the pair for the native byte `b` (0x80-0xFF or "\").
inline void AppendNameEscape(std::string& out, unsigned char b) {
  if (b == '\\') {
    out += "\x85\x40";
    return;
  }
  out += static_cast<char>(0x85 + ((b >> 6) & 1));
  out += static_cast<char>(0x80 | (b & 0x3F));
}

}  // namespace nura
