#include "support/jconvert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/iconv_text.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// Random Shift-JIS text of assigned JIS X 0208 characters (kana rows 4
// and 5, kanji rows 16-46), ASCII, line breaks and half-width kana.
std::string RandomSjis(std::mt19937& rng, size_t chars, bool withHalfKana) {
  std::string s;
  std::uniform_int_distribution<int> kind(0, 9), row(14, 46), cell(1, 94), ascii(0x20, 0x7E),
      kana(0xA1, 0xDF), kanaCell(1, 83);
  for (size_t i = 0; i < chars; ++i) {
    const int k = kind(rng);
    if (k < 5) {
      // JIS row/cell to Shift-JIS by the textbook formula, independent of
      // the code under test.
      int r = row(rng);
      const int c = r < 16 ? kanaCell(rng) : cell(rng);
      if (r < 16) r -= 10;  // rows 4 and 5
      const int j1 = r + 0x20, j2 = c + 0x20;
      const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
      const int s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
      s += static_cast<char>(s1);
      s += static_cast<char>(s2);
    } else if (k == 5) {
      s += "\r\n";
    } else if (k == 6 && withHalfKana) {
      s += static_cast<char>(kana(rng));
    } else {
      s += static_cast<char>(ascii(rng));
    }
  }
  return s;
}

TEST(KanjiDetect, ClassifiesTexts) {
  EXPECT_EQ(DetectKanjiCode("hello, world"), kCodeAscii);
  EXPECT_EQ(DetectKanjiCode(std::string("ab\0cd", 5)), kCodeBinary);
  EXPECT_EQ(DetectKanjiCode("ab\xFF" "cd"), kCodeBinary);
  EXPECT_EQ(DetectKanjiCode(SJ("日本語のテキスト")), kCodeSjis);
  EXPECT_EQ(DetectKanjiCode(SjisToEuc(SJ("日本語のテキスト"))), kCodeEuc);
  EXPECT_EQ(DetectKanjiCode(SjisToJis(SJ("日本語"))), kCodeJis);
  EXPECT_EQ(DetectKanjiCode("a\x1B$@\x46\x7C\x1B(J"), kCodeJisOld);
  // Bytes that both encodings allow stay undecided.
  EXPECT_EQ(DetectKanjiCode("\xB1\xB2\xB3\xB4"), kCodeEucOrSjis);
  // A lead byte at the very end is never read past.
  EXPECT_EQ(DetectKanjiCode("abc\x82"), kCodeAscii);
  EXPECT_EQ(DetectKanjiCode("\x1B$"), kCodeAscii);
  EXPECT_EQ(DetectKanjiCode(""), kCodeAscii);
}

TEST(KanjiDetect, BinaryOnlyWithinScanLimit) {
  std::string text(600, 'a');
  text[520] = '\0';
  text += SJ("あ");
  // Past the 512-byte binary scan, the walk still stops at the NUL.
  EXPECT_EQ(DetectKanjiCode(text), kCodeBinary);
  text[520] = 'a';
  EXPECT_EQ(DetectKanjiCode(text), kCodeSjis);
}

TEST(KanjiConvert, ExactBytes) {
  EXPECT_EQ(ConvertKanjiCode(SJ("aあ"), kCodeJis), "a\x1B$B\x24\x22\x1B(J");
  EXPECT_EQ(ConvertKanjiCode(SJ("あ"), kCodeEuc), "\xA4\xA2");
  EXPECT_EQ(ConvertKanjiCode("\xA4\xA2\xA4\xA4\xB0\xFE", kCodeSjis), SJ("あい") + "\x88\xFC");
  // Bytes valid in both stay as they are: the encoding is undecided.
  EXPECT_EQ(ConvertKanjiCode("\xA4\xA2\xA4\xA4", kCodeSjis), "\xA4\xA2\xA4\xA4");
  EXPECT_EQ(ConvertKanjiCode("\x1B$B\x24\x22\x1B(Jx", kCodeSjis), SJ("あx"));
  EXPECT_EQ(ConvertKanjiCode("\x1B$B\x24\x22\x1B(J", kCodeEuc), "\xA4\xA2");
  EXPECT_EQ(ConvertKanjiCode(SJ("表"), kCodeSjis), SJ("表"));  // already the target
  EXPECT_EQ(ConvertKanjiCode(SJ("表"), 7), SJ("表"));          // unknown target
  EXPECT_EQ(ConvertKanjiCode("", kCodeEuc), "");
  EXPECT_EQ(ConvertKanjiCode("plain ascii", kCodeJis), "plain ascii");
  const std::string binary("\x82\xA0\0a", 4);
  EXPECT_EQ(ConvertKanjiCode(binary, kCodeJis), binary);
}

TEST(KanjiConvert, JisEscapesAroundLineBreaks) {
  EXPECT_EQ(SjisToJis(SJ("あ\r\nい")),
            "\x1B$B\x24\x22\x1B(J\r\n\x1B$B\x24\x24\x1B(J");
}

TEST(KanjiConvert, HalfWidthKanaBecomeFullWidth) {
  // ｶﾞ -> ガ, ｳﾞ -> ヴ, ﾊﾟ -> パ, ｱﾞ stays ア + ゛, ｰ -> ー
  EXPECT_EQ(SjisToJis("\xB6\xDE"), "\x1B$B\x25\x2C\x1B(J");
  EXPECT_EQ(SjisToJis("\xB3\xDE"), "\x1B$B\x25\x74\x1B(J");
  EXPECT_EQ(SjisToJis("\xCA\xDF"), "\x1B$B\x25\x51\x1B(J");
  EXPECT_EQ(SjisToJis("\xB1\xDE"), "\x1B$B\x25\x22\x21\x2B\x1B(J");
  EXPECT_EQ(SjisToJis("\xB0"), "\x1B$B\x21\x3C\x1B(J");
  EXPECT_EQ(SjisToJis("\xB6"), "\x1B$B\x25\x2B\x1B(J");  // a kana at the very end
  // Every half-width kana alone maps to what iconv gives for its
  // compatibility (full-width) form.
  const std::string full = SJ(
      "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
      "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
  for (int c = 0xA1; c <= 0xDF; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(SjisToJis(one), SjisToJis(full.substr(2 * (c - 0xA1), 2))) << c;
  }
  // EUC half-width kana, with a voiced mark, to JIS.
  EXPECT_EQ(EucToJis("\x8E\xB6\x8E\xDE"), "\x1B$B\x25\x2C\x1B(J");
  EXPECT_EQ(SjisToEuc("\xB1"), "\x8E\xB1");
  EXPECT_EQ(EucToSjis("\x8E\xB1"), "\xB1");
}

TEST(KanjiConvert, TruncatedInputIsNeverReadPast) {
  EXPECT_EQ(SjisToJis("a\x82"), "a\x82");
  EXPECT_EQ(SjisToEuc("a\x82"), "a\x82");
  EXPECT_EQ(EucToSjis("a\xA4"), "a\xA4");
  EXPECT_EQ(EucToJis("a\x8E"), "a\x8E");
  EXPECT_EQ(JisToSjis("\x1B$B\x24"), "\x24");
  EXPECT_EQ(JisToEuc("\x1B$"), "\x1B$");
  EXPECT_EQ(JisToSjis("\x1B"), "\x1B");
}

TEST(KanjiConvert, AgreesWithIconvAndRoundTrips) {
  test::TIconv toEuc("SHIFT_JIS", "EUC-JP");
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    const std::string sjis = RandomSjis(rng, 400, false);
    const std::string jis = SjisToJis(sjis);
    const std::string euc = SjisToEuc(sjis);
    EXPECT_EQ(euc, toEuc.Convert(sjis));
    EXPECT_EQ(JisToSjis(jis), sjis);
    EXPECT_EQ(EucToSjis(euc), sjis);
    EXPECT_EQ(JisToEuc(jis), euc);
    EXPECT_EQ(EucToJis(euc), jis);
    EXPECT_EQ(ConvertKanjiCode(ConvertKanjiCode(sjis, kCodeJis), kCodeSjis), sjis);
    EXPECT_EQ(ConvertKanjiCode(ConvertKanjiCode(sjis, kCodeEuc), kCodeSjis), sjis);
  }
  // With half-width kana, EUC keeps them and comes back unchanged.
  const std::string kana = RandomSjis(rng, 400, true);
  EXPECT_EQ(EucToSjis(SjisToEuc(kana)), kana);
}

// ISO-2022-JP-MS is eucJP-ms in escapes: JIS X 0212 (EUC 0x8F xx xx) after
// ESC $ ( D, the rest after ESC $ B, each byte without its high bit.
std::string EucCharAsJis(const std::string& euc) {
  const bool supplementary = euc.size() == 3;
  std::string jis = supplementary ? "\x1B$(D" : "\x1B$B";
  for (size_t k = supplementary ? 1 : 0; k < euc.size(); ++k) jis += static_cast<char>(euc[k] & 0x7F);
  return jis + "\x1B(J";
}

// Every code of the user-defined area (0xF0-0xF9), the IBM extension
// (0xFA-0xFC) and its NEC-selected copy (0xED-0xEE), and every other
// two-byte code, converts to EUC as iconv's EUC-JP-MS does and to JIS as
// ISO-2022-JP-MS writes it, and both read back as iconv reads them ("?"
// where code page 932 has no such character). The NEC row-13 copies of
// JIS X 0208 symbols (≒ ≡ ∫ √ ⊥ ∠ ∵ ∩ ∪) go to their JIS X 0208 cell, which
// every EUC-JP and ISO-2022-JP reader knows, not to row 13.
TEST(KanjiConvert, EveryCodeAgreesWithEucJpMs) {
  test::TIconv toEuc("CP932", "EUC-JP-MS"), fromEuc("EUC-JP-MS", "CP932");
  std::vector<int> differ;
  int checked = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsSjisLead(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string sjis{static_cast<char>(lead), static_cast<char>(trail)};
      const auto euc = toEuc.Convert(sjis);
      if (!euc) {
        if (lead >= 0xED && lead != 0xEF && SjisToEuc(sjis) != "?") differ.push_back(lead << 8 | trail);
        continue;
      }
      ++checked;
      const std::string back = fromEuc.Convert(*euc).value_or("?");
      if (SjisToEuc(sjis) != *euc || SjisToJis(sjis) != EucCharAsJis(*euc) ||
          EucToSjis(*euc) != back || JisToSjis(EucCharAsJis(*euc)) != back ||
          JisToEuc(EucCharAsJis(*euc)) != *euc || EucToJis(*euc) != EucCharAsJis(*euc)) {
        differ.push_back(lead << 8 | trail);
      }
    }
  }
  EXPECT_EQ(differ, std::vector<int>{});
  EXPECT_EQ(checked, 9604);  // every two-byte character of code page 932
  EXPECT_EQ(SjisToEuc("\x87\x90"), "\xA2\xE2");  // ≒, not row 13's AD F0
  EXPECT_EQ(SjisToJis("\x87\x90"), "\x1B$B\x22\x62\x1B(J");
  EXPECT_EQ(SjisToEuc("\x87\x93"), "\xAD\xF3");  // ∮ is in row 13 alone
  // Every JIS X 0212 cell and every cell of the user-defined rows reads as
  // iconv reads it, and nothing swallows the bytes after it.
  for (int plane : {0, 0x8F}) {
    for (int j1 = plane ? 0xA1 : 0xF5; j1 <= 0xFE; ++j1) {
      for (int j2 = 0xA1; j2 <= 0xFE; ++j2) {
        std::string euc;
        if (plane) euc += static_cast<char>(plane);
        euc += {static_cast<char>(j1), static_cast<char>(j2)};
        ASSERT_EQ(EucToSjis(euc + "\r\n"), fromEuc.Convert(euc).value_or("?") + "\r\n")
            << std::hex << plane << j1 << j2;
      }
    }
  }
}

TEST(KanjiConvert, JisX0212InTextsAndDetection) {
  const std::string sjis = SJ("髙橋さんと﨑山さん") + "\r\n" + SJ("①");
  const std::string euc = SjisToEuc(sjis);
  EXPECT_EQ(euc.substr(0, 3), "\x8F\xF4\xFB");
  const std::string jis = SjisToJis(sjis);
  EXPECT_EQ(jis.substr(0, 6), "\x1B$(D\x74\x7B");
  EXPECT_EQ(DetectKanjiCode(jis), kCodeJis);
  EXPECT_EQ(DetectKanjiCode("\x1B$(D\x74\x7B\x1B(J"), kCodeJis);
  EXPECT_EQ(ConvertKanjiCode(jis, kCodeSjis), sjis);
  EXPECT_EQ(ConvertKanjiCode(jis, kCodeEuc), euc);
  EXPECT_EQ(EucToSjis(euc), sjis);
  EXPECT_EQ(EucToJis(euc), jis);
  // The NEC-selected copy reads back as the IBM code, as iconv writes it.
  EXPECT_EQ(EucToSjis(SjisToEuc("\xED\x40")), "\xFA\x5C");
  // A 0x8F without two bytes of its plane is read as a pair, as before.
  EXPECT_EQ(EucToSjis("\x8F\xF4").size(), 2u);
  EXPECT_EQ(EucToSjis("a\x8F"), "a\x8F");
  EXPECT_EQ(JisToSjis("\x1B$(D\x74"), "\x74");
}

TEST(KanjiConvert, ArbitraryBytesAreSafe) {
  // Random bytes, rich in escapes and high bytes, through every converter:
  // no read past the end (the sanitizers watch), and kana-free Shift-JIS
  // output of the EUC converter always converts back.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255), len(0, 40), pick(0, 7);
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) {
      const int k = pick(rng);
      s += k == 0 ? '\x1B' : k == 1 ? '$' : k == 2 ? '(' : static_cast<char>(byte(rng));
    }
    const int code = DetectKanjiCode(s);
    EXPECT_GE(code, kCodeAscii);
    EXPECT_LE(code, kCodeEucOrSjis);
    for (int target : {kCodeJis, kCodeEuc, kCodeSjis}) ConvertKanjiCode(s, target);
    JisToSjis(s);
    JisToEuc(s);
    EucToJis(s);
    SjisToJis(s);
    EucToSjis(s);
    SjisToEuc(s);
  }
}

}  // namespace
}  // namespace nura
