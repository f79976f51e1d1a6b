/*
 * Implements the cursor readers declared in the header. Each takes a reference to a char pointer
 * into NUL-terminated Shift-JIS text, copies one token out and leaves the pointer behind it, so
 * callers can chain reads on the same cursor. Every loop steps by SjisCharLength, which keeps
 * two-byte characters whole and stops at the NUL. The group and literal scanners share one
 * pattern: a depth counter plus quote-state flags, with "\" escapes honoured only inside double
 * quotes. ReadParenthesizedGroup and IsArgumentListText catch the ESyntaxError thrown by
 * ThrowMessage as std::runtime_error and turn it into their own results.
 */
#include "engine/scanners.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "engine/errors.h"
#include "engine/evaluate.h"
#include "engine/sjis_text.h"
#include "platform/sjis.h"

namespace nura {

namespace {

// Only matched where a loop stands on a one-byte character; ScanWord never tests the trail byte of
// a two-byte character against it.
constexpr unsigned char kHalfWidthComma = 0xA4;

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

CharSet MakeSet(std::string_view chars) {
  CharSet set;
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

const CharSet& WordDelimiters() {
  // The lambda runs once, on the first call, and later calls return the same set.
  static const CharSet set = [] {
    CharSet s = MakeSet("\t\r \"#%&()*+,-/:;<=>?\\^`");
    s.set(kHalfWidthComma);
    return s;
  }();
  return set;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

const char* SkipDigits(const char* p) {
  while (IsDigit(*p)) ++p;
  return p;
}

// "$" and hexadecimal digits as decimal text; digits beyond 64 bits make
// the number invalid, which counts 0.
std::string HexToDecimal(std::string_view digits) {
  uint64_t value = 0;
  for (char c : digits) {
    // Checked before the shift: once the top four bits are set, one more digit would overflow 64
    // bits. Sixteen digits fit, leading zeros never trip it, and "$1" followed by sixteen zeros
    // gives "0".
    if (value >> 60) return "0";
    // c | 0x20 lowercases A to F, so "$1F" runs 1, then 1*16+15 = 31, giving "31".
    int d = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value << 4 | static_cast<uint64_t>(d);
  }
  return std::to_string(value);
}

// Marked noreturn so ScanParenthesized can end with this call and no return statement.
[[noreturn]] void ThrowMessage(std::string_view utf8) {
  throw ESyntaxError(SJ(utf8));
}

}  // namespace

std::string ReadSjisChar(const char*& cursor) {
  if (!cursor) return std::string();
  int len = SjisCharLength(cursor);
  std::string ch(cursor, static_cast<size_t>(len));
  cursor += len;
  return ch;
}

bool LineEndsInComma(const char* text, const char* at) {
  const char* back = at;
  while (back > text && IsBlankChar(back[-1])) --back;
  if (back == text) return false;
  const unsigned char last = static_cast<unsigned char>(back[-1]);
  if (last != ',' && last != kHalfWidthComma) return false;
  // A "," at the start of the text or behind a non-lead byte cannot be a trail byte, so it counts
  // at once. For 0xA4, or a "," after a lead byte, the line is rescanned from its start.
  if (last == ',' && (back - 1 == text || !IsSjisLead(static_cast<unsigned char>(back[-2])))) return true;
  const char* p = at;
  while (p > text && p[-1] != '\n') --p;
  const char* lastChar = nullptr;
  // Walking forward from the line start keeps lead and trail bytes paired, so lastChar always
  // lands on a character start.
  while (p < at) {
    if (!IsBlankChar(*p)) lastChar = p;
    p += std::max(1, SjisCharLength(p));
  }
  return lastChar && (*lastChar == ',' || static_cast<unsigned char>(*lastChar) == kHalfWidthComma);
}

bool IsWordDelimiter(unsigned char c) { return WordDelimiters().test(c); }

std::string ScanWord(const char*& cursor) {
  if (!cursor) return std::string();
  SkipBlanks(cursor);
  const CharSet& delimiters = WordDelimiters();
  const char* p = cursor;
  // Two-byte characters are stepped over whole and only one-byte characters are looked up, so a
  // trail byte that equals a delimiter never ends a word.
  for (int len; (len = SjisCharLength(p)) != 0; p += len) {
    if (len == 1 && delimiters.test(static_cast<unsigned char>(*p))) break;
  }
  std::string word(cursor, p);
  cursor = p;
  return word;
}

std::string ReadNumberToken(const char*& cursor) {
  if (!cursor) return std::string();
  SkipSeparators(cursor);
  std::string sign;
  // The sign is consumed even when no number follows: "-x" returns "-" with the cursor on "x".
  if (*cursor == '+' || *cursor == '-') sign = *cursor++;
  const char* p = cursor;
  if (*p == '$') {
    const char* start = ++p;
    while (IsHexDigit(*p)) ++p;
    cursor = p;
    return sign + HexToDecimal(std::string_view(start, static_cast<size_t>(p - start)));
  }
  const char* start = p;
  p = SkipDigits(p);
  if (p == start) return sign;
  // "12.5e-3" is taken whole, while "12." and "12.x" return "12" with the cursor on ".". "1e5"
  // returns "1", because an exponent is only looked for after a fraction.
  if (p[0] == '.' && IsDigit(p[1])) {
    p = SkipDigits(p + 1);
    if (*p == 'E' || *p == 'e') {
      const char* e = p + 1;
      if (*e == '+' || *e == '-') ++e;
      // An "e" without digits is left out: "1.5e" returns "1.5" with the cursor on "e".
      if (IsDigit(*e)) p = SkipDigits(e);
    }
  }
  cursor = p;
  return sign + std::string(start, p);
}

std::string ReadUntilText(std::string_view delimiter, const char*& cursor) {
  return ReadUntilTextEscaped(delimiter, cursor, '\0');
}

std::string ReadUntilTextEscaped(std::string_view delimiter, const char*& cursor, char escape) {
  if (!cursor) return std::string();
  const char* p = cursor;
  for (int len; (len = SjisCharLength(p)) != 0; p += len) {
    // len then covers the escape and the character after it, so the loop step jumps both. An
    // escape of '\0' turns this off.
    if (escape != '\0' && *p == escape && p[1] != '\0') {
      len = 1 + SjisCharLength(p + 1);
      continue;
    }
    // Compared only at character starts, so delimiter bytes inside a two-byte character never
    // match. An empty delimiter never matches, and everything to the end is copied.
    if (!delimiter.empty() && std::strncmp(p, delimiter.data(), delimiter.size()) == 0) {
      std::string text(cursor, p);
      cursor = p + delimiter.size();
      return text;
    }
  }
  std::string text(cursor, p);
  cursor = p;
  return text;
}

std::string ReadUntilCharSet(const CharSet& set, const char*& cursor) {
  std::string out;
  if (!cursor) return out;
  while (*cursor != '\0') {
    const int len = SjisCharLength(cursor);
    // Two-byte characters are copied without being tested against the set.
    if (len == 2) {
      out.append(cursor, 2);
      cursor += 2;
      continue;
    }
    const auto c = static_cast<unsigned char>(*cursor);
    ++cursor;
    if (set.test(c)) return out;
    out += static_cast<char>(c);
  }
  return out;
}

std::string ScanParenthesized(const char*& cursor) {
  if (!cursor) return std::string();
  const char* p = cursor;
  SkipSeparators(p);
  // The "(" is optional. Without it depth still starts at 1, so the text runs to the first
  // unbalanced ")".
  if (*p == '(') ++p;
  const char* start = p;
  bool inDouble = false, inBack = false;
  int depth = 1;
  for (int len; (len = SjisCharLength(p)) != 0; p += len) {
    if (len == 2) continue;
    char c = *p;
    if (inDouble) {
      // Escapes apply only inside double quotes; a backquoted run ends at the next backquote.
      if (c == '\\' && p[1] != '\0') len = 1 + SjisCharLength(p + 1);
      else if (c == '"') inDouble = false;
    } else if (inBack) {
      if (c == '`') inBack = false;
    } else if (c == '"') {
      inDouble = true;
    } else if (c == '`') {
      inBack = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      std::string text(start, p);
      cursor = p + 1;
      return text;
    }
  }
  // Reached at the NUL. The caller's cursor is unchanged, since only p moved.
  ThrowMessage("\")\"が対応していません。");
}

bool IsArgumentList(std::string_view inner) {
  return inner.find(',') != std::string_view::npos && inner.find('#') == std::string_view::npos;
}

bool IsArgumentListText(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '(') return false;
  std::string inner;
  try {
    // ESyntaxError derives from std::runtime_error, so an unclosed group makes the text not an
    // argument list.
    inner = ScanParenthesized(p);
  } catch (const std::runtime_error&) {
    return false;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // "(3,4)" gives true, "(3,4)+1" gives false because text follows the group, and "(a#b,c)" gives
  // false because of the "#".
  return *p == '\0' && IsArgumentList(inner);
}

std::string ScanQuotedLiteral(const char*& cursor, int maxLength) {
  if (!cursor) return std::string();
  SkipSeparators(cursor);
  const char quote = *cursor;
  if (quote != '"' && quote != '`') return std::string();
  const char* p = cursor + 1;
  for (;;) {
    int len = SjisCharLength(p);
    // maxLength counts bytes after the opening quote. Reaching it before the closing quote throws,
    // just as reaching the NUL does.
    if (len == 0 || (maxLength >= 0 && p - (cursor + 1) >= maxLength)) {
      if (quote == '"') ThrowMessage("対応するカッコ \" または 」 がありません。");
      ThrowMessage("対応するカッコ ` または 』 がありません。");
    }
    if (quote == '"') {
      if (*p == '\\' && p[1] != '\0') len = 1 + SjisCharLength(p + 1);
      else if (*p == '"') break;
    } else if (*p == '`') {
      // A doubled backquote stays inside the literal; a single one closes it.
      if (p[1] != '`') break;
      len = 2;
    }
    p += len;
  }
  std::string literal(cursor, p + 1);
  cursor = p + 1;
  return literal;
}

std::string ReadParenthesizedGroup(const char*& cursor) {
  try {
    return ScanParenthesized(cursor);
  } catch (const std::runtime_error&) {
    // Any std::runtime_error from the scan, ESyntaxError included, becomes EExpression, and the
    // cursor stays where it was.
    throw EExpression(SJ("\")\"がありません。"));
  }
}

std::string ReadBracketedText(const char*& cursor) {
  // Kept so the throw can restore the cursor, which SkipBlanks and the "(" step have already
  // moved.
  const char* start = cursor;
  SkipBlanks(cursor);
  if (*cursor == '(') ++cursor;
  const char* p = cursor;
  bool inDouble = false, inSingle = false;
  int depth = 1;
  for (int len; (len = SjisCharLength(p)) != 0; p += len) {
    if (len == 2) continue;
    const char c = *p;
    if (inDouble && c == '\\' && p[1] != '\0') {
      len = 1 + SjisCharLength(p + 1);
      continue;
    }
    // Each quote kind is inert inside the other, so a ' inside double quotes does not start a
    // single-quoted run.
    if (c == '"' && !inSingle) inDouble = !inDouble;
    else if (c == '\'' && !inDouble) inSingle = !inSingle;
    else if (!inDouble && !inSingle && c == '(') ++depth;
    else if (!inDouble && !inSingle && c == ')' && --depth == 0) {
      std::string text(cursor, p);
      cursor = p + 1;
      return text;
    }
  }
  cursor = start;
  throw ENura(SJ("\")\"が対応していません。"));
}

const char* SkipLiteral(const char* p) {
  const char quote = *p++;
  while (*p) {
    if (*p == quote) {
      // A doubled backquote inside backquotes is kept as part of the literal rather than closing
      // it.
      if (quote == '`' && p[1] == '`') {
        p += 2;
        continue;
      }
      return p + 1;
    }
    if (quote == '"' && *p == '\\' && p[1]) ++p;
    p += SjisCharLength(p);
  }
  return p;
}

std::vector<std::string> SplitArgumentList(const std::string& list) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  const char* p = list.c_str();
  while (*p) {
    if (*p == '"' || *p == '`') {
      const char* end = p;
      // Skips a literal in place. A doubled backquote ends one backquoted run and starts the next,
      // so the same bytes are copied and commas inside stay unsplit.
      end = [&] {
        const char quote = *end++;
        while (*end && *end != quote) {
          if (quote == '"' && *end == '\\' && end[1]) ++end;
          end += SjisCharLength(end);
        }
        // An unclosed literal runs to the end of the list.
        return *end ? end + 1 : end;
      }();
      current.append(p, end);
      p = end;
      continue;
    }
    if (*p == '(') ++depth;
    if (*p == ')') --depth;
    // "1,(2,3),\"a,b\"" splits into "1", "(2,3)" and "\"a,b\"".
    if (*p == ',' && depth == 0) {
      out.push_back(current);
      current.clear();
      ++p;
      continue;
    }
    const int len = SjisCharLength(p);
    current.append(p, len);
    p += len;
  }
  // The last piece is always pushed, so "" gives one empty argument and "a," gives "a" and "".
  out.push_back(current);
  return out;
}

}  // namespace nura
