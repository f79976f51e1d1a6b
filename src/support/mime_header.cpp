#include "support/mime_header.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "support/base64.h"
#include "support/jconvert.h"
#include "platform/sjis.h"

namespace nura {
namespace {

constexpr std::string_view kWordStart = "=?ISO-2022-JP?B?";
constexpr std::string_view kWordEnd = "?=";

// Byte length of the character at `i`: 2 for a complete two-byte
// character, else 1.
size_t CharLength(std::string_view s, size_t i) {
  return IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Japanese characters go into encoded words: two-byte characters and
// half-width kana (which must not stand raw in a header either).
bool IsJapaneseChar(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  return CharLength(s, i) == 2 || (c >= 0xA1 && c <= 0xDF);
}

size_t FindNoCase(std::string_view text, std::string_view word, size_t from) {
  auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                        word.begin(), word.end(), [](char a, char b) {
                          return std::toupper(static_cast<unsigned char>(a)) ==
                                 std::toupper(static_cast<unsigned char>(b));
                        });
  return it == text.end() ? std::string_view::npos
                          : static_cast<size_t>(it - text.begin());
}

// RFC 2047: an encoded word is at most 75 characters, a line holding one
// at most 76. A word at the start of the text, which cannot go to a line of
// its own, is kept short enough to end there, though never below room for
// one character (whose JIS takes at most 8 bytes).
constexpr size_t kMaxWord = 75;
constexpr size_t kMaxLine = 76;
constexpr size_t kWordFrame = kWordStart.size() + 2;  // the prefix and "?="
constexpr size_t kMinWord = kWordFrame + 12;

// The most JIS bytes that a word of at most `length` characters holds.
constexpr size_t WordBytes(size_t length) { return (length - kWordFrame) / 4 * 3; }

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The end of the blank-delimited token that starts at `i`, and whether it
// holds a Japanese character.
size_t TokenEnd(std::string_view s, size_t i, bool& japanese) {
  japanese = false;
  while (i < s.size() && !IsBlank(s[i])) {
    japanese = japanese || IsJapaneseChar(s, i);
    i += CharLength(s, i);
  }
  return i;
}

// The end of the run of Japanese tokens that starts at `i` (a Japanese
// token): further Japanese tokens join it with the blanks between them,
// since blanks between two encoded words vanish at the receiver.
size_t JapaneseRunEnd(std::string_view s, size_t i) {
  bool japanese = true;
  size_t end = TokenEnd(s, i, japanese);
  for (;;) {
    size_t next = end;
    while (next < s.size() && IsBlank(s[next])) ++next;
    if (next == s.size() || next == end) return end;
    const size_t after = TokenEnd(s, next, japanese);
    if (!japanese) return end;
    end = after;
  }
}

// Length of the character at `i` as a unit that must not be split: a
// half-width kana keeps its voiced or semi-voiced mark, which JIS may join.
size_t UnitLength(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c >= 0xA1 && c <= 0xDF && i + 1 < s.size()) {
    const auto mark = static_cast<unsigned char>(s[i + 1]);
    if (mark == 0xDE || mark == 0xDF) return 2;
  }
  return CharLength(s, i);
}

// Encoded words for `text`, each as long as fits in `firstLength`
// characters for the first and kMaxWord for the others.
std::vector<std::string> EncodedWords(std::string_view text, size_t firstLength) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    const size_t maxBytes = WordBytes(words.empty() ? firstLength : kMaxWord);
    std::string jis;
    size_t end = i;
    while (end < text.size()) {
      const size_t next = end + UnitLength(text, end);
      std::string longer = SjisToJisExactAscii(text.substr(i, next - i));
      if (longer.size() > maxBytes && end > i) break;
      jis = std::move(longer);
      end = next;
    }
    words.push_back(std::string(kWordStart) + Base64Encode(jis) + std::string(kWordEnd));
    i = end;
  }
  return words;
}

// Builds a header line that starts at `column`, folding before the blanks
// in front of a token (an encoded word or other text without blanks) that
// would pass the line's end. The fold goes before the first of those
// blanks, so that none stays at the end of the line (where it would count
// towards it) and unfolding gives every blank back.
class HeaderLine {
 public:
  explicit HeaderLine(size_t column) : column_(column) {}
  void Blanks(std::string_view blanks) {
    out_ += blanks;
    column_ += blanks.size();
  }
  void Token(std::string_view token) {
    if (column_ + token.size() > kMaxLine && CanFold()) {
      out_.insert(out_.size() - TrailingBlanks(), "\r\n");
      column_ = TrailingBlanks();
    }
    out_ += token;
    const size_t lineBreak = token.rfind('\n');
    column_ = lineBreak == std::string_view::npos ? column_ + token.size() : token.size() - lineBreak - 1;
  }
  // The longest token that the line can take next without passing its end:
  // after a fold it follows the blanks on the new line.
  size_t Room() const {
    const size_t column = CanFold() ? TrailingBlanks() : column_;
    return column + kMinWord >= kMaxLine ? kMinWord : std::min(kMaxWord, kMaxLine - column);
  }
  std::string& Result() { return out_; }

 private:
  size_t TrailingBlanks() const {
    size_t n = 0;
    while (n < out_.size() && IsBlank(out_[out_.size() - 1 - n])) ++n;
    return n;
  }
  // Blanks end the text, and text of this line stands before them (a fold
  // there leaves no line empty or blank).
  bool CanFold() const {
    const size_t blanks = TrailingBlanks();
    return blanks > 0 && blanks < out_.size() && out_[out_.size() - blanks - 1] != '\n';
  }

  std::string out_;
  size_t column_;
};

}  // namespace

std::string EncodeMimeHeader(std::string_view sjis, size_t column) {
  HeaderLine line(column);
  size_t i = 0;
  while (i < sjis.size()) {
    const size_t start = i;
    while (i < sjis.size() && IsBlank(sjis[i])) ++i;
    line.Blanks(sjis.substr(start, i - start));
    bool japanese = false;
    const size_t tokenEnd = TokenEnd(sjis, i, japanese);
    if (!japanese) {
      if (tokenEnd > i) line.Token(sjis.substr(i, tokenEnd - i));
      i = tokenEnd;
      continue;
    }
    const size_t runEnd = JapaneseRunEnd(sjis, i);
    bool first = true;
    for (const std::string& word : EncodedWords(sjis.substr(i, runEnd - i), line.Room())) {
      if (!first) line.Blanks(" ");  // dropped by the receiver between two words
      line.Token(word);
      first = false;
    }
    i = runEnd;
  }
  std::string& out = line.Result();
  if (out.find(kWordStart) != std::string::npos && out.find(kWordEnd) == std::string::npos) {
    out += kWordEnd;
  }
  return std::move(out);
}

std::string DecodeMimeHeader(std::string_view text) {
  // One pass: the text between encoded words is copied, each word decoded.
  std::string out;
  size_t from = 0;
  bool endsLeft = true;  // once no "?=" follows, none follows a later start
  for (;;) {
    const size_t start = FindNoCase(text, kWordStart, from);
    if (start == std::string::npos) break;
    out.append(text, from, start - from);
    from = start + kWordStart.size();
    const size_t end = endsLeft ? text.find(kWordEnd, from) : std::string::npos;
    if (end == std::string::npos) {  // no closing "?=": the prefix only goes
      endsLeft = false;
      continue;
    }
    // Decoded bytes are never taken for another encoded word.
    out += Base64Decode(text.substr(from, end - from));
    out += "\x1B(J";
    from = end + kWordEnd.size();
  }
  return out.append(text, from);
}

std::string CutAtBinary(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsSjisLead(c) && i + 1 < text.size()) {
      i += 2;
    } else if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E)) {
      ++i;
    } else {
      break;
    }
  }
  return std::string(text.substr(0, i));
}

}  // namespace nura
