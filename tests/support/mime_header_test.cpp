#include "support/mime_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <vector>

#include "support/base64.h"
#include "support/jconvert.h"
#include "platform/sjis.h"

namespace nura {
namespace {

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(Base64Encode("ABCD"), "QUJDRA==");
  EXPECT_EQ(Base64Encode("ABC"), "QUJD");
  EXPECT_EQ(Base64Encode("AB"), "QUI=");
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode(std::string("\xFF\xFE\0", 3)), "//4A");
}

TEST(Base64, DecodesAndRoundTrips) {
  EXPECT_EQ(Base64Decode("QUJDRA=="), "ABCD");
  EXPECT_EQ(Base64Decode("QUI="), "AB");
  EXPECT_EQ(Base64Decode("QUJD"), "ABC");
  EXPECT_EQ(Base64Decode("QUJDRA"), "ABCD");  // padding left off
  std::mt19937 rng(7);
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(rng());
  const std::string code = Base64Encode(bytes);
  EXPECT_EQ(Base64Decode(code), bytes);
  // Line breaks every 76 characters change nothing.
  std::string wrapped;
  for (size_t i = 0; i < code.size(); i += 76) wrapped += code.substr(i, 76) + "\r\n";
  EXPECT_EQ(Base64Decode(wrapped), bytes);
}

TEST(Base64, UntrustedInputIsSkippedNotTrusted) {
  // Blanks and breaks anywhere, characters outside the alphabet ignored.
  EXPECT_EQ(Base64Decode(" Q U\r\nJ\tD*R!A = ="), "ABCD");
  EXPECT_EQ(Base64Decode("===="), "");
  EXPECT_EQ(Base64Decode("Q"), "");  // a lone sextet holds no whole byte
  EXPECT_EQ(Base64Decode("=QUJD"), "ABC");
  // Much padding and little data never produces more than the data holds.
  EXPECT_EQ(Base64Decode("QQ=================="), "A");
  std::string junk;
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  EXPECT_LE(Base64Decode(junk).size(), 48u);
}

TEST(MimeHeader, EncodesEachJapaneseRun) {
  EXPECT_EQ(EncodeMimeHeader(SJ("abc 日本 def")), "abc =?ISO-2022-JP?B?GyRCRnxLXBsoSg==?= def");
  EXPECT_EQ(EncodeMimeHeader(SJ("あ and い")),
            "=?ISO-2022-JP?B?GyRCJCIbKEo=?= and =?ISO-2022-JP?B?GyRCJCQbKEo=?=");
  EXPECT_EQ(EncodeMimeHeader("plain"), "plain");
  EXPECT_EQ(EncodeMimeHeader("x =?ISO-2022-JP?B?"), "x =?ISO-2022-JP?B?" "?=");
}

// The JIS text inside each encoded word of `header`, words in order.
std::vector<std::string> WordTexts(const std::string& header) {
  std::vector<std::string> texts;
  const std::string start = "=?ISO-2022-JP?B?";
  for (size_t at = header.find(start); at != std::string::npos; at = header.find(start, at + 1)) {
    const size_t end = header.find("?=", at + start.size());
    texts.push_back(Base64Decode(header.substr(at + start.size(), end - at - start.size())));
  }
  return texts;
}

TEST(MimeHeader, BlanksAndNeighboursGoInsideTheWord) {
  // A blank between Japanese would vanish between two words: one word.
  EXPECT_EQ(WordTexts(EncodeMimeHeader(SJ("山田 太郎"))),
            std::vector<std::string>{SjisToJis(SJ("山田 太郎"))});
  EXPECT_EQ(EncodeMimeHeader(SJ("山田  太郎 ")).find(" =?"), std::string::npos);
  // ASCII glued to Japanese is encoded with it, so a word stands between
  // blanks; the blanks around stay outside.
  const std::string glued = EncodeMimeHeader(SJ("re: (2山田) x"));
  EXPECT_TRUE(glued.starts_with("re: =?ISO-2022-JP?B?")) << glued;
  EXPECT_TRUE(glued.ends_with("?= x")) << glued;
  EXPECT_EQ(WordTexts(glued), std::vector<std::string>{SjisToJis(SJ("(2山田)"))});
  // Backslash and tilde after kanji are ASCII, not the JIS Roman yen sign
  // and overline.
  EXPECT_EQ(WordTexts(EncodeMimeHeader(SJ("表\\~a"))),
            std::vector<std::string>{"\x1B$B\x49\x3D\x1B(B\\~a"});
  EXPECT_EQ(WordTexts(EncodeMimeHeader(SJ("表a\\"))),
            std::vector<std::string>{"\x1B$B\x49\x3D\x1B(Ja\x1B(B\\"});
  // Also at a word's start: readers that join words carry JIS Roman over.
  EXPECT_EQ(WordTexts(EncodeMimeHeader(SJ("~表"))), std::vector<std::string>{"\x1B(B~\x1B$B\x49\x3D\x1B(J"});
}

TEST(MimeHeader, LongTextIsSplitIntoWordsAndFolded) {
  std::string run, kana, wide;
  for (int i = 0; i < 40; ++i) run += SJ(i ? " 日本語" : "日本語");
  for (int i = 0; i < 29; ++i) kana += SJ("ｶﾞ"), wide += SJ("ガ");
  const std::string subject = run + " ascii-tail " + kana;
  const std::string header = EncodeMimeHeader(subject, 9);
  size_t from = 0, lines = 0;
  for (size_t end; from <= header.size(); from = end + 2, ++lines) {
    end = header.find("\r\n", from);
    if (end == std::string::npos) end = header.size();
    const std::string line = header.substr(from, end - from);
    EXPECT_LE(line.size() + (lines == 0 ? 9 : 0), 76u) << line;
    if (lines > 0) {
      EXPECT_TRUE(line.starts_with(" ")) << line;
    }
  }
  EXPECT_GT(lines, 4u);
  std::string jis;
  for (const std::string& text : WordTexts(header)) {
    EXPECT_LE(4 * ((text.size() + 2) / 3) + 18, 75u);
    jis += text;
  }
  // Every word is whole JIS text; together they hold the subject's Japanese
  // runs, the voiced marks joined to their kana.
  EXPECT_EQ(JisToSjis(jis), run + wide);
}

// Runs of blanks before a fold go to the start of the next line, all of
// them: no line ends in a blank or passes column 76, and unfolding (taking
// out each CR LF) gives the text back.
TEST(MimeHeader, FoldsBeforeTheWholeRunOfBlanks) {
  for (const char* gap : {"  ", "   ", "\t "}) {
    for (size_t start : {0, 9, 30}) {
      std::string ascii, japanese;
      for (int i = 0; i < 30; ++i) {
        ascii += std::string(i ? gap : "") + "word" + std::to_string(i) + "-abcdefghijkl";
        japanese += std::string(i ? gap : "") + SJ("日本語の件名");
      }
      for (const std::string& text : {ascii, japanese}) {
        const std::string header = EncodeMimeHeader(text, start);
        std::string unfolded;
        size_t from = 0, lines = 0;
        for (size_t end; from <= header.size(); from = end + 2, ++lines) {
          end = header.find("\r\n", from);
          if (end == std::string::npos) end = header.size();
          const std::string line = header.substr(from, end - from);
          EXPECT_LE(line.size() + (lines == 0 ? start : 0), 76u) << line;
          EXPECT_FALSE(line.ends_with(" ") || line.ends_with("\t")) << line;
          unfolded += line;
        }
        EXPECT_GT(lines, 5u);
        // A reader drops the blanks between two encoded words.
        for (size_t at; (at = unfolded.find("?= =?")) != std::string::npos;) unfolded.erase(at + 2, 1);
        if (text == ascii) EXPECT_EQ(unfolded, text);
        else EXPECT_EQ(ConvertKanjiCode(DecodeMimeHeader(unfolded), kCodeSjis), text);
      }
    }
  }
}

TEST(MimeHeader, DecodesToJis) {
  const std::string subject = SJ("件名 テスト です");
  const std::string decoded = DecodeMimeHeader(EncodeMimeHeader(subject));
  EXPECT_EQ(ConvertKanjiCode(decoded, kCodeSjis), subject);
  EXPECT_EQ(DecodeMimeHeader("a =?iso-2022-jp?b?GyRCJCIbKEo=?= b"),
            "a \x1B$B\x24\x22\x1B(J\x1B(J b");
  // Without a closing "?=" only the prefix goes.
  EXPECT_EQ(DecodeMimeHeader("=?ISO-2022-JP?B?abc =?ISO-2022-JP?B?def"), "abc def");
  // Decoded bytes are not decoded again.
  const std::string inner = "=?ISO-2022-JP?B?" + Base64Encode("x") + "?=";
  EXPECT_EQ(DecodeMimeHeader("=?ISO-2022-JP?B?" + Base64Encode(inner) + "?="), inner + "\x1B(J");
}

// The in-place form: each encoded word replaced where it stands.
std::string SimpleDecode(std::string out) {
  const std::string start = "=?ISO-2022-JP?B?";
  auto findNoCase = [](const std::string& text, const std::string& word, size_t from) {
    for (size_t i = from; i + word.size() <= text.size(); ++i) {
      if (std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                 std::toupper(static_cast<unsigned char>(b)); }))
        return i;
    }
    return std::string::npos;
  };
  size_t from = 0;
  for (size_t at; (at = findNoCase(out, start, from)) != std::string::npos;) {
    out.erase(at, start.size());
    const size_t end = out.find("?=", at);
    from = at;
    if (end == std::string::npos) continue;
    const std::string decoded = Base64Decode(out.substr(at, end - at)) + "\x1B(J";
    out.replace(at, end + 2 - at, decoded);
    from = at + decoded.size();
  }
  return out;
}

TEST(MimeHeader, DecodingAgreesWithInPlaceReplacement) {
  std::mt19937 rng(39);
  const std::string pieces[] = {"=?ISO-2022-JP?B?", "?=", "=?iso-2022-jp?b?", "QUJD", "PT9J", "=",
                                "?", "\x82", "a", "U08tMjAyMi1KUD9CPw=="};
  for (int round = 0; round < 5000; ++round) {
    std::string header;
    for (int i = static_cast<int>(rng() % 14); i > 0; --i) header += pieces[rng() % 10];
    ASSERT_EQ(DecodeMimeHeader(header), SimpleDecode(header)) << header;
  }
}

TEST(MimeHeader, ArbitraryHeadersAreSafe) {
  std::mt19937 rng(5);
  const std::string pieces[] = {"=?ISO-2022-JP?B?", "?=", "=?iso-2022-jp?b?", "QUJD", "=", "\r\n",
                                "\x82", "\xA0", " ", "?"};
  std::uniform_int_distribution<int> pick(0, 9), len(0, 12);
  for (int round = 0; round < 2000; ++round) {
    std::string header;
    for (int i = len(rng); i > 0; --i) header += pieces[pick(rng)];
    const std::string decoded = DecodeMimeHeader(header);
    EXPECT_EQ(decoded.find("=?ISO-2022-JP?B?"), std::string::npos) << header;
    EncodeMimeHeader(header);
    CutAtBinary(header);
  }
}

TEST(MimeHeader, CutAtBinary) {
  EXPECT_EQ(CutAtBinary(SJ("表示\tok\r\n")), SJ("表示\tok\r\n"));
  EXPECT_EQ(CutAtBinary(std::string("abc\0def", 7)), "abc");
  EXPECT_EQ(CutAtBinary("ab\x7F" "c"), "ab");
  EXPECT_EQ(CutAtBinary("ab\xB1"), "ab");   // half-width kana is not text here
  EXPECT_EQ(CutAtBinary("ab\x82"), "ab");   // a lead byte without its trail
}

}  // namespace
}  // namespace nura
