/*
 * Implements character-aware operations on Shift-JIS byte strings: every walk advances by
 * SjisCharLength, so a lead byte and the byte after it move as one character, and ForEachCharStart
 * hands each character start to a callback until the callback returns false. FindFrom is the
 * shared byte search that accepts a hit only on a character start. SjisPosFrom, SjisReplace,
 * CutToken and the tag routines are built on FindFrom, while SjisPos and SjisCopy count characters
 * instead. FindTag and FindTagElement locate elements for CutTagElement and ExtractTagContents.
 * ForEachLine gives SplitLines, SplitLineViews and CountLines one shared rule for line breaks.
 */
#include "engine/sjis_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/errors.h"
#include "platform/sjis.h"

namespace nura {
namespace {

unsigned char Byte(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

// Byte offsets of character starts, plus the end.
template <typename Fn>
void ForEachCharStart(std::string_view text, size_t from, Fn fn) {
  // SjisCharLength gives 1 or 2, so i always moves on; a lead byte at the very end counts alone,
  // and the walk never reads past the text.
  for (size_t i = from; i < text.size(); i += SjisCharLength(text, i)) {
    if (!fn(i)) return;
  }
}

// Byte offset (0-based) of the first occurrence at a character start at or
// after `from`; npos when absent. memmem finds candidates, and a walk over
// character starts, which only moves forward, tells whether a candidate
// starts a character: linear in the text.
size_t FindFrom(std::string_view sub, std::string_view text, size_t from) {
  // from is checked before text.size() - from is taken, so the subtraction cannot wrap; an empty
  // sub never matches.
  if (sub.empty() || from > text.size() || sub.size() > text.size() - from) return std::string_view::npos;
  size_t i = from;  // a character start
  while (i + sub.size() <= text.size()) {
    const void* hit = memmem(text.data() + i, text.size() - i, sub.data(), sub.size());
    if (!hit) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    while (i < at) i += SjisCharLength(text, i);
    // The walk from the last character start up to the hit shows whether the hit starts a
    // character. In bytes 0x82 0x41 with sub "A", memmem hits at 1 and the walk goes 0 → 2. The
    // search then resumes at 2, so a trail byte never counts as a match.
    if (i == at) return at;
  }
  return std::string_view::npos;
}

bool IsWideSpaceChar(std::string_view ch) {
  static const std::string ideographic = SJ("　");
  return ch == ideographic || ch == " " || ch == "\t" || ch == "\r" || ch == "\n";
}

}  // namespace

size_t SjisCharLength(std::string_view text, size_t i) {
  return (IsSjisLead(Byte(text, i)) && i + 1 < text.size()) ? 2 : 1;
}

int64_t SjisLength(std::string_view text) {
  int64_t n = 0;
  ForEachCharStart(text, 0, [&](size_t) { ++n; return true; });
  return n;
}

std::string SjisCopy(std::string_view text, int64_t first, int64_t count) {
  std::string out;
  if (count <= 0) return out;
  // The last index is clamped so that first + count - 1 cannot overflow. first=2 with count=3
  // copies characters 2..4. first=0 with count=2 copies only character 1, since indexes start at
  // 1.
  const int64_t last = first > INT64_MAX - count ? INT64_MAX : first + count - 1;
  int64_t index = 0;
  ForEachCharStart(text, 0, [&](size_t i) {
    ++index;
    // Returning false stops the walk once it passes the last index, so the rest of the text is not
    // visited.
    if (index > last) return false;
    if (index >= first) out.append(text.substr(i, SjisCharLength(text, i)));
    return true;
  });
  return out;
}

int32_t SjisCharCode(std::string_view text) {
  if (text.empty()) throw ERangeError();
  // A two-byte character gives high byte × 256 + low byte, e.g. bytes 0x82 0x60 give 0x8260; a
  // lead byte at the very end gives its own value.
  if (SjisCharLength(text, 0) == 2) return Byte(text, 0) << 8 | Byte(text, 1);
  return Byte(text, 0);
}

int64_t SjisPos(std::string_view sub, std::string_view text) {
  if (sub.empty()) return 0;
  int64_t index = 0, found = 0;
  ForEachCharStart(text, 0, [&](size_t i) {
    ++index;
    // substr is clipped at the end of the text, so a partial match in the last bytes compares
    // unequal.
    if (text.substr(i, sub.size()) == sub) {
      found = index;
      return false;
    }
    return true;
  });
  return found;
}

int64_t SjisPosFrom(std::string_view sub, std::string_view text, int64_t start) {
  if (start < 1) start = 1;
  // start is 1-based and becomes a 0-based offset for FindFrom, and the hit is turned back into a
  // 1-based position. With text "abcabc", sub "c" and start 4, the search runs from offset 3,
  // finds offset 5 and returns 6.
  if (sub.empty() || text.empty() || static_cast<uint64_t>(start) > text.size()) return 0;
  const size_t at = FindFrom(sub, text, static_cast<size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

std::string SjisReplace(std::string_view text, std::string_view search,
                        std::string_view replacement, bool all, int64_t* lastEnd) {
  // One pass: the text between hits and each replacement are appended, and
  // the search goes on in the text after the hit (what follows an inserted
  // replacement is the rest of the text).
  std::string out;
  int64_t end = 0;
  size_t copied = 0;
  while (!search.empty() && copied < text.size()) {
    const size_t at = FindFrom(search, text, copied);
    if (at == std::string_view::npos) break;
    if (out.empty()) out.reserve(text.size());
    out.append(text, copied, at - copied).append(replacement);
    copied = at + search.size();
    // end is the 1-based byte position just after the last replacement in the output. "aXbXc" with
    // X → "YY" and all set gives "aYYbYYc" and end 7, the position of "c".
    end = static_cast<int64_t>(out.size()) + 1;
    if (!all) break;
  }
  if (lastEnd) *lastEnd = end;
  // A hit always moves copied past a non-empty search, so copied 0 means nothing matched and the
  // input is returned unchanged.
  if (copied == 0) return std::string(text);
  return out.append(text, copied);
}

std::string CutToken(std::string_view delimiter, std::string& text) {
  const int64_t at = SjisPosFrom(delimiter, text, 1);
  if (at == 0) return std::exchange(text, std::string());
  // at is a 1-based byte position, so at - 1 bytes precede the delimiter. "ab,cd" with "," gives
  // at 3, token "ab" and text "cd". An empty delimiter never matches and hands over the whole
  // text.
  std::string token = text.substr(0, static_cast<size_t>(at - 1));
  text.erase(0, static_cast<size_t>(at - 1) + delimiter.size());
  return token;
}

std::string TrimText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && Byte(text, b) <= 32) ++b;
  while (e > b && Byte(text, e - 1) <= 32) --e;
  return std::string(text.substr(b, e - b));
}

std::string TrimWideSpace(std::string_view text) {
  const std::string t = TrimText(text);
  std::string_view v(t);
  size_t begin = v.size();
  size_t end = 0;  // end of the last character that is not a space
  ForEachCharStart(v, 0, [&](size_t i) {
    const size_t len = SjisCharLength(v, i);
    if (!IsWideSpaceChar(v.substr(i, len))) {
      begin = std::min(begin, i);
      end = i + len;
    }
    return true;
  });
  // Every character is visited, so begin ends on the first non-space character and end just after
  // the last one; two-byte characters are tested whole. A text with no non-space character leaves
  // begin ≥ end and gives an empty result.
  return begin < end ? std::string(v.substr(begin, end - begin)) : std::string();
}

std::string RemoveTags(std::string_view text) {
  const std::string t = TrimText(text);
  std::string out;
  bool inTag = false;
  ForEachCharStart(t, 0, [&](size_t i) {
    const size_t len = SjisCharLength(t, i);
    // Only one-byte '<' and '>' count, so a trail byte of the same value neither opens nor closes
    // a tag. "a<b>c" gives "ac"; a '>' outside a tag is kept, and an unclosed '<' drops the rest
    // of the text.
    if (len == 1 && t[i] == '<') inTag = true;
    else if (len == 1 && t[i] == '>' && inTag) inTag = false;
    else if (!inTag) out.append(t, i, len);
    return true;
  });
  return out;
}

namespace {

// The earliest of "<prefix>lower" and "<prefix>UPPER" at or after `from`.
size_t FindTag(std::string_view text, std::string_view prefix, std::string_view tag, size_t from) {
  const std::string lower = std::string(prefix) + ToLowerCase(tag);
  const std::string upper = std::string(prefix) + ToUpperCase(tag);
  // npos is the largest size_t, so the minimum picks whichever form exists; only these two case
  // forms are searched.
  return std::min(FindFrom(lower, text, from), FindFrom(upper, text, from));
}

}  // namespace

namespace {

std::string_view BareTag(std::string_view tag) {
  // One pair of angle brackets is stripped, so "<b>" and "b" both give "b".
  if (tag.size() >= 2 && tag.front() == '<' && tag.back() == '>') tag = tag.substr(1, tag.size() - 2);
  return tag;
}

// The first element of the bare `tag` at or after `from` (a character
// start): [open, end); false when there is none.
bool FindTagElement(std::string_view text, std::string_view tag, size_t from, size_t& open, size_t& end) {
  open = FindTag(text, "<", tag, from);
  // An open of npos keeps openEnd at npos, so the element search fails at once.
  const size_t openEnd = open == std::string::npos ? open : FindFrom(">", text, open);
  if (openEnd == std::string::npos) return false;
  end = openEnd + 1;  // without a closing tag: the opening tag alone
  // The first closing tag after the opening tag ends the element, without regard to nesting. A
  // closing tag with no '>' extends the element to the end of the text.
  const size_t close = FindTag(text, "</", tag, end);
  if (close != std::string::npos) {
    const size_t closeEnd = FindFrom(">", text, close);
    end = closeEnd == std::string::npos ? text.size() : closeEnd + 1;
  }
  return true;
}

}  // namespace

std::string CutTagElement(std::string& text, std::string_view tag) {
  size_t open = 0, end = 0;
  if (!FindTagElement(text, BareTag(tag), 0, open, end)) {
    text.clear();
    return std::string();
  }
  std::string element = text.substr(open, end - open);
  // Everything up to the element's end leaves text, including whatever came before it.
  // "x<b>y</b>z" with tag "b" returns "<b>y</b>" and leaves "z".
  text.erase(0, end);
  return element;
}

std::string ExtractTagContents(std::string_view text, std::string_view tag) {
  // Each search starts where the last element ended, as cutting it would.
  std::string out;
  size_t open = 0, end = 0;
  // end lies after open, which is at or after from, so each round moves on and the loop ends.
  for (size_t from = 0; from < text.size() && FindTagElement(text, BareTag(tag), from, open, end); from = end)
    out.append(text, open, end - open).append("\r\n");
  return out;
}

std::string AlnumToHalfWidth(std::string_view text) {
  static const std::string list = SJ(
      "０１２３４５６７８９ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ"
      "ＱＲＳＴＵＶＷＸＹＺ！”＃＄％＆’（）＝－￥［］｛｝＿／＞＜，．＠‘　");
  std::string out;
  ForEachCharStart(text, 0, [&](size_t i) {
    const size_t len = SjisCharLength(text, i);
    const std::string_view ch = text.substr(i, len);
    // SjisPos tries only character starts of the list, so a two-byte character cannot match across
    // two neighbours in it. Only the first byte of ToHalfWidth's result is kept.
    if (len == 2 && SjisPos(ch, list) > 0) {
      const std::string half = ToHalfWidth(ch);
      if (!half.empty()) out += half[0];
    } else {
      out.append(ch);
    }
    return true;
  });
  return out;
}

bool IsHiragana(std::string_view text) {
  if (text.size() < 2) return false;
  const int code = Byte(text, 0) << 8 | Byte(text, 1);
  // Only the first two bytes are read, as one code with the high byte first, and tested against
  // the range.
  return code >= 0x82A0 && code <= 0x833E;
}

bool IsKatakana(std::string_view text) {
  if (text.size() < 2) return false;
  const int code = Byte(text, 0) << 8 | Byte(text, 1);
  return code >= 0x8340 && code <= 0x839D;
}

std::string CodeToChar(uint16_t code) {
  // The high byte comes first, the inverse of CharToCode: 0x8260 gives bytes 0x82 then 0x60.
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

int32_t CharToCode(std::string_view text) {
  if (text.size() < 2) throw ERangeError();
  return Byte(text, 0) << 8 | Byte(text, 1);
}

namespace {

// Calls `line` with each line of `text`: lines end at CR, LF or CR LF.
template <class F>
void ForEachLine(std::string_view text, F&& line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    line(text.substr(start, end - start));
    start = end;
    // A CR and an LF right after it are passed as one break, so a final break adds no empty line.
    // "a\n\rb" gives "a", "" and "b", because LF followed by CR is two breaks.
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

size_t CountLines(std::string_view text) {
  size_t count = 0;
  ForEachLine(text, [&](std::string_view) { ++count; });
  return count;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  size_t size = 0;
  // Each line needs two more bytes for its CR LF, so the text is allocated once.
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // CR LF stays one break, and a lone CR or lone LF becomes CR LF: "a\n\rb" gives
      // "a\r\n\r\nb".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace nura
