#include "support/jconvert.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/sjis.h"

namespace nura {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr char kKanjiIn[] = "\x1B$B";
constexpr char kKanjiOut[] = "\x1B(J";
constexpr char kAsciiIn[] = "\x1B(B";
constexpr char kSupplementIn[] = "\x1B$(D";  // JIS X 0212

#include "support/eucjp_ms_table.inc"

inline unsigned char Byte(std::string_view s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

inline bool InRange(unsigned char c, unsigned char lo, unsigned char hi) {
  return c >= lo && c <= hi;
}

inline bool IsHalfKana(unsigned char c) { return InRange(c, 0xA1, 0xDF); }

// A JIS X 0208 row/cell pair (each 0x21-0x7E) as one 16-bit value.
using JisCode = uint16_t;

JisCode SjisPairToJis(unsigned char s1, unsigned char s2) {
  unsigned j1 = (s1 - (s1 <= 0x9F ? 0x70u : 0xB0u)) << 1;
  unsigned j2;
  if (s2 < 0x9F) {
    j1 -= 1;
    j2 = s2 - (s2 >= 0x80 ? 0x20u : 0x1Fu);
  } else {
    j2 = s2 - 0x7Eu;
  }
  return static_cast<JisCode>(((j1 & 0xFF) << 8) | (j2 & 0xFF));
}

void AppendJisAsSjis(std::string& out, unsigned char j1, unsigned char j2) {
  unsigned s1 = ((j1 + 1u) >> 1) + (j1 <= 0x5E ? 0x70u : 0xB0u);
  unsigned s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20u : 0x1Fu) : 0x7Eu);
  out += static_cast<char>(s1 & 0xFF);
  out += static_cast<char>(s2 & 0xFF);
}

// A character of JIS X 0208 (with the NEC row 13 and the user-defined rows
// 85-94) or, when `supplementary`, of JIS X 0212 (EUC 0x8F xx xx).
struct JisChar {
  JisCode code;
  bool supplementary = false;
};

constexpr unsigned char kUserFirstRow = 0x75;  // rows 85-94 of either plane

// The second column for `key` in a table sorted by its first, or -1.
template <size_t N>
int32_t FindIn(const uint16_t (&table)[N][2], uint16_t key) {
  const auto before = [](const uint16_t(&entry)[2], uint16_t k) { return entry[0] < k; };
  const auto* it = std::lower_bound(std::begin(table), std::end(table), key, before);
  return it != std::end(table) && (*it)[0] == key ? (*it)[1] : -1;
}

constexpr unsigned char kNecRow13Lead = 0x87;

// The code that code page 932 writes for the character of `s1 s2`, or -1.
int32_t PreferredSjisCode(unsigned char s1, unsigned char s2) {
  const int32_t ucs = SjisCodeToUnicode((s1 << 8) | s2);
  return ucs < 0 ? -1 : UnicodeToSjisCode(static_cast<uint32_t>(ucs));
}

// Where a Shift-JIS pair lands in EUC-JP and JIS, as eucJP-ms places it:
// the user-defined area (0xF0-0xF9, rows 95-114 of the arithmetic) in rows
// 85-94 of JIS X 0208 and then of JIS X 0212; a symbol of the NEC row 13
// that JIS X 0208 also holds (≒ ≡ ∫ √ ⊥ ∠ ∵ ∩ ∪) at its JIS X 0208 cell, the
// row's other cells in row 13; the IBM extension and its NEC-selected copy
// where JIS X 0208 holds the character, else at its JIS X 0212 cell.
// Nothing for a code that code page 932 leaves undefined in those two.
std::optional<JisChar> SjisPairToJisChar(unsigned char s1, unsigned char s2) {
  if (InRange(s1, 0xF0, 0xF9)) {
    const JisCode code = SjisPairToJis(s1, s2);
    const bool second = (code >> 8) >= kUserFirstRow + 20;
    return JisChar{static_cast<JisCode>(code - (second ? 20 : 10) * 0x100), second};
  }
  if (s1 == kNecRow13Lead) {
    const int32_t code = PreferredSjisCode(s1, s2);
    if (code >= 0 && (code >> 8) < kNecRow13Lead) return JisChar{SjisPairToJis(code >> 8, code & 0xFF)};
    return JisChar{SjisPairToJis(s1, s2)};
  }
  if (!InRange(s1, 0xED, 0xEE) && s1 < 0xFA) return JisChar{SjisPairToJis(s1, s2)};
  const int32_t code = PreferredSjisCode(s1, s2);
  if (code < 0) return std::nullopt;
  if (code < 0xED00) return JisChar{SjisPairToJis(code >> 8, code & 0xFF)};
  const int32_t cell = FindIn(kIbmToJisX0212, static_cast<uint16_t>(code));
  if (cell < 0) return std::nullopt;
  return JisChar{static_cast<JisCode>(cell), true};
}

// Appends the Shift-JIS form of the JIS character j1 j2 (bytes 0x21-0x7E),
// "?" for a JIS X 0212 character that code page 932 does not hold.
void AppendJisCharAsSjis(std::string& out, unsigned char j1, unsigned char j2, bool supplementary) {
  if (j1 >= kUserFirstRow) {
    AppendJisAsSjis(out, static_cast<unsigned char>(j1 + (supplementary ? 20 : 10)), j2);
  } else if (!supplementary) {
    AppendJisAsSjis(out, j1, j2);
  } else {
    const int32_t code = FindIn(kJisX0212ToSjis, static_cast<uint16_t>(j1 << 8 | j2));
    if (code < 0) {
      out += '?';
      return;
    }
    out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
}

// Full-width katakana (JIS codes) of the half-width kana 0xA1-0xDF, built
// from the JIS X 0201 to JIS X 0208 correspondence.
const std::array<JisCode, 63>& HalfKanaTable() {
  static const std::array<JisCode, 63> table = [] {
    std::array<JisCode, 63> t{};
    const std::string full = SJ(
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
        "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
    for (size_t k = 0; k < t.size(); ++k) {
      t[k] = SjisPairToJis(Byte(full, 2 * k), Byte(full, 2 * k + 1));
    }
    return t;
  }();
  return table;
}

// JIS code of half-width kana `kana`; `next` (0 at the end of the text) may
// be a voiced or semi-voiced mark that combines with it, and then
// `usedNext` is set.
JisCode HalfKanaToJis(unsigned char kana, unsigned char next, bool& usedNext) {
  usedNext = false;
  JisCode code = HalfKanaTable()[kana - 0xA1];
  const bool voicedRow = InRange(kana, 0xB6, 0xC4) || InRange(kana, 0xCA, 0xCE);
  if (next == 0xDE) {
    if (voicedRow) {
      usedNext = true;
      return code + 1;
    }
    if (kana == 0xB3) {  // ウ with the voiced mark: ヴ
      usedNext = true;
      return 0x2574;
    }
  } else if (next == 0xDF && InRange(kana, 0xCA, 0xCE)) {
    usedNext = true;
    return code + 2;
  }
  return code;
}

// Writes JIS text: switches to kanji mode before a two-byte character and
// back to one-byte mode (JIS Roman) before a one-byte character and at the
// end. With `asciiWhereRomanDiffers`, a backslash or tilde is written in
// ASCII (ESC ( B) instead, also at the start, where a reader that joins
// encoded words may still be in JIS Roman: JIS Roman reads those bytes as
// yen sign and overline.
class JisWriter {
 public:
  explicit JisWriter(size_t reserve, bool asciiWhereRomanDiffers = false)
      : set_(asciiWhereRomanDiffers ? kRoman : kAscii), exactAscii_(asciiWhereRomanDiffers) {
    out_.reserve(reserve + reserve / 4 + 8);
  }
  void Kanji(JisCode code) { Kanji(JisChar{code}); }
  void Kanji(JisChar c) {
    const CharSet set = c.supplementary ? kSupplement : kKanji;
    if (set_ != set) {
      out_ += c.supplementary ? kSupplementIn : kKanjiIn;
      set_ = set;
    }
    out_ += static_cast<char>(c.code >> 8);
    out_ += static_cast<char>(c.code & 0xFF);
  }
  void Single(char c) {
    if (exactAscii_ && (c == '\\' || c == '~') && set_ != kAscii) {
      out_ += kAsciiIn;
      set_ = kAscii;
    } else if (set_ >= kKanji) {
      out_ += kKanjiOut;
      set_ = kRoman;
    }
    out_ += c;
  }
  std::string Finish() {
    if (set_ >= kKanji) out_ += kKanjiOut;
    set_ = kAscii;
    return std::move(out_);
  }

 private:
  enum CharSet { kAscii, kRoman, kKanji, kSupplement };
  std::string out_;
  CharSet set_;
  bool exactAscii_;
};

// The character set that a JIS escape selects.
enum class JisMode { kOneByte, kJisX0208, kJisX0212 };

// Walks JIS text, dropping the escapes ESC $ x and ESC ( x (three bytes)
// and ESC $ ( x (four bytes; x = D selects JIS X 0212), and handing each
// byte to `emit` with the current mode.
template <typename Emit>
void WalkJis(std::string_view text, Emit emit) {
  JisMode mode = JisMode::kOneByte;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = Byte(text, i);
    if (c == kEsc && i + 2 < text.size() && (text[i + 1] == '$' || text[i + 1] == '(')) {
      const bool longForm = text[i + 1] == '$' && text[i + 2] == '(' && i + 3 < text.size();
      mode = text[i + 1] == '(' ? JisMode::kOneByte
             : longForm && text[i + 3] == 'D' ? JisMode::kJisX0212
                                               : JisMode::kJisX0208;
      i += longForm ? 4 : 3;
      continue;
    }
    i += emit(text, i, mode);
  }
}

inline bool IsJisByte(unsigned char c) { return InRange(c, 0x21, 0x7E); }

// True when a two-byte JIS character starts at `i`.
inline bool IsJisPair(std::string_view s, size_t i) {
  return IsJisByte(Byte(s, i)) && i + 1 < s.size() && IsJisByte(Byte(s, i + 1));
}

// True when EUC text holds a JIS X 0212 character (0x8F and two bytes
// 0xA1-0xFE) at `i`.
inline bool IsEucSupplement(std::string_view s, size_t i) {
  return Byte(s, i) == 0x8F && i + 2 < s.size() && InRange(Byte(s, i + 1), 0xA1, 0xFE) &&
         InRange(Byte(s, i + 2), 0xA1, 0xFE);
}

// Byte after position i, or 0 at the end of the text.
inline unsigned char Next(std::string_view s, size_t i) {
  return i + 1 < s.size() ? Byte(s, i + 1) : 0;
}

// Decision for a byte 0xA1-0xDF at `i` followed by `b`; may look further
// ahead. Returns the code and moves `i` past what it examined.
int DetectAfterEucOrKana(std::string_view text, size_t& i) {
  const unsigned char b = Byte(text, i + 1);
  i += 2;
  if (InRange(b, 0xF0, 0xFE)) return kCodeEuc;
  if (InRange(b, 0xA1, 0xDF)) return kCodeEucOrSjis;
  if (InRange(b, 0xE0, 0xEF)) {
    int result = kCodeEucOrSjis;
    while (i < text.size() && Byte(text, i) >= 0x40 && result == kCodeEucOrSjis) {
      const unsigned char c = Byte(text, i);
      if (InRange(c, 0x81, 0x8D) || InRange(c, 0x8F, 0x9C)) result = kCodeSjis;
      else if (c == 0xFD || c == 0xFE) result = kCodeEuc;
      ++i;
    }
    return result;
  }
  if (b < 0xA0) return kCodeSjis;
  return kCodeAscii;
}

// One step of detection at byte `i` (not the last byte); returns the code
// found (0 or 6 go on) and moves `i`.
int DetectStep(std::string_view text, size_t& i) {
  const unsigned char c = Byte(text, i);
  const unsigned char b = Byte(text, i + 1);
  if (c < 8 || c == 0xFF) return kCodeBinary;
  if (c == kEsc) {
    if (b == '$' && i + 2 < text.size()) {
      const unsigned char d = Byte(text, i + 2);
      if (d == '(' && i + 3 < text.size() && text[i + 3] == 'D') {  // JIS X 0212
        i += 4;
        return kCodeJis;
      }
      i += 3;
      if (d == 'B') return kCodeJis;
      if (d == '@') return kCodeJisOld;
      return kCodeAscii;
    }
    i += 2;
    return kCodeAscii;
  }
  if (c < 0x80 || c == 0x80 || c == 0xA0) {
    ++i;
    return kCodeAscii;
  }
  if (InRange(c, 0x81, 0x8D) || InRange(c, 0x8F, 0x9F)) {
    ++i;
    return kCodeSjis;
  }
  if (InRange(c, 0xF0, 0xFE)) {
    ++i;
    return kCodeEuc;
  }
  if (c == 0x8E) {
    i += 2;
    if (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xA0) || InRange(b, 0xE0, 0xFC)) return kCodeSjis;
    if (InRange(b, 0xA1, 0xDF)) return kCodeEucOrSjis;
    return kCodeAscii;
  }
  if (InRange(c, 0xE0, 0xEF)) {
    i += 2;
    if (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xA0)) return kCodeSjis;
    if (b == 0xFD || b == 0xFE) return kCodeEuc;
    if (InRange(b, 0xA1, 0xFC)) return kCodeEucOrSjis;
    return kCodeAscii;
  }
  return DetectAfterEucOrKana(text, i);  // 0xA1-0xDF
}

}  // namespace

int DetectKanjiCode(std::string_view text) {
  if (text.size() < 2) return kCodeAscii;
  const size_t last = text.size() - 1;  // scans stop before the last byte
  const size_t limit = last < 512 ? last : 512;
  for (size_t i = 0; i < limit; ++i) {
    const unsigned char c = Byte(text, i);
    if (c < 8 || c == 0xFF) return kCodeBinary;
  }
  int result = kCodeAscii;
  size_t i = 0;
  while (i < last && (result == kCodeAscii || result == kCodeEucOrSjis)) {
    const int step = DetectStep(text, i);
    if (step != kCodeAscii) result = step;
  }
  return result;
}

std::string ConvertKanjiCode(std::string_view text, int target) {
  const int from = DetectKanjiCode(text);
  const bool fromJis = from == kCodeJis || from == kCodeJisOld;
  const bool knownSource = fromJis || from == kCodeEuc || from == kCodeSjis;
  const bool knownTarget = target == kCodeJis || target == kCodeEuc || target == kCodeSjis;
  if (!knownSource || !knownTarget || from == target || (fromJis && target == kCodeJis)) {
    return std::string(text);
  }
  switch (target) {
    case kCodeJis:
      return from == kCodeEuc ? EucToJis(text) : SjisToJis(text);
    case kCodeEuc:
      return fromJis ? JisToEuc(text) : SjisToEuc(text);
    default:
      return fromJis ? JisToSjis(text) : EucToSjis(text);
  }
}

std::string JisToSjis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  WalkJis(text, [&out](std::string_view s, size_t i, JisMode mode) -> size_t {
    const unsigned char c = Byte(s, i);
    if (mode != JisMode::kOneByte && IsJisPair(s, i)) {
      AppendJisCharAsSjis(out, c, Byte(s, i + 1), mode == JisMode::kJisX0212);
      return 2;
    }
    out += static_cast<char>(c);
    return 1;
  });
  return out;
}

std::string JisToEuc(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  WalkJis(text, [&out](std::string_view s, size_t i, JisMode mode) -> size_t {
    const unsigned char c = Byte(s, i);
    if (mode == JisMode::kJisX0212 && IsJisPair(s, i)) {
      out += '\x8F';
      out += static_cast<char>(c | 0x80);
      out += static_cast<char>(Byte(s, i + 1) | 0x80);
      return 2;
    }
    out += static_cast<char>(mode != JisMode::kOneByte && IsJisByte(c) ? (c | 0x80) : c);
    return 1;
  });
  return out;
}

namespace {

std::string SjisToJisWith(std::string_view text, bool asciiWhereRomanDiffers) {
  JisWriter jis(text.size(), asciiWhereRomanDiffers);
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = Byte(text, i);
    if (IsSjisLead(c) && i + 1 < text.size()) {
      const std::optional<JisChar> jc = SjisPairToJisChar(c, Byte(text, i + 1));
      if (jc) {
        jis.Kanji(*jc);
      } else {
        jis.Single('?');
      }
      i += 2;
    } else if (IsHalfKana(c)) {
      bool usedNext = false;
      jis.Kanji(HalfKanaToJis(c, Next(text, i), usedNext));
      i += usedNext ? 2 : 1;
    } else {
      jis.Single(static_cast<char>(c));
      ++i;
    }
  }
  return jis.Finish();
}

}  // namespace

std::string SjisToJis(std::string_view text) { return SjisToJisWith(text, false); }

std::string SjisToJisExactAscii(std::string_view text) { return SjisToJisWith(text, true); }

std::string EucToJis(std::string_view text) {
  JisWriter jis(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = Byte(text, i);
    const bool hasNext = i + 1 < text.size();
    if (c == 0x8E && hasNext && IsHalfKana(Byte(text, i + 1))) {
      // A following 0x8E pair may hold a voiced or semi-voiced mark.
      const unsigned char mark =
          i + 3 < text.size() && Byte(text, i + 2) == 0x8E ? Byte(text, i + 3) : 0;
      bool usedNext = false;
      jis.Kanji(HalfKanaToJis(Byte(text, i + 1), mark, usedNext));
      i += usedNext ? 4 : 2;
    } else if (IsEucSupplement(text, i)) {
      const unsigned j1 = Byte(text, i + 1) & 0x7F, j2 = Byte(text, i + 2) & 0x7F;
      jis.Kanji(JisChar{static_cast<JisCode>((j1 << 8) | j2), true});
      i += 3;
    } else if (c >= 0x80 && hasNext) {
      jis.Kanji(static_cast<JisCode>(((c & 0x7F) << 8) | (Byte(text, i + 1) & 0x7F)));
      i += 2;
    } else {
      jis.Single(static_cast<char>(c));
      ++i;
    }
  }
  return jis.Finish();
}

std::string SjisToEuc(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = Byte(text, i);
    if (IsSjisLead(c) && i + 1 < text.size()) {
      const std::optional<JisChar> jc = SjisPairToJisChar(c, Byte(text, i + 1));
      if (!jc) {
        out += '?';
      } else {
        if (jc->supplementary) out += '\x8F';
        out += static_cast<char>((jc->code >> 8) | 0x80);
        out += static_cast<char>((jc->code & 0xFF) | 0x80);
      }
      i += 2;
      continue;
    }
    if (IsHalfKana(c)) out += '\x8E';
    out += static_cast<char>(c);
    ++i;
  }
  return out;
}

std::string EucToSjis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = Byte(text, i);
    if (c <= 0x80 || c == 0xFF || i + 1 >= text.size()) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const unsigned char b = Byte(text, i + 1);
    if (IsEucSupplement(text, i)) {
      AppendJisCharAsSjis(out, b & 0x7F, Byte(text, i + 2) & 0x7F, true);
      i += 3;
      continue;
    }
    if (c == 0x8E && IsHalfKana(b)) {
      out += static_cast<char>(b);
    } else {
      AppendJisCharAsSjis(out, c & 0x7F, b & 0x7F, false);
    }
    i += 2;
  }
  return out;
}

}  // namespace nura
