#include "platform/gui/qt_sjis.h"
#include "platform/sjis.h"

#include <QString>
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "common/iconv_text.h"
#include "platform/native_path.h"

namespace nura {
namespace {

TEST(SjisConvert, RoundTripsJapaneseText) {
  const std::string utf8 = "こんにちは、ソ表能①～ｱｲｳ abc";
  const std::string sjis = Utf8ToSjis(utf8);
  EXPECT_EQ(sjis.substr(0, 2), "\x82\xB1");
  EXPECT_EQ(SjisToUtf8(sjis), utf8);
  EXPECT_EQ(Utf8ToSjis("ソ"), "\x83\x5C");
  EXPECT_EQ(Utf8ToSjis("ｱ"), "\xB1");
  EXPECT_EQ(Utf8ToSjis("①"), "\x87\x40");
}

TEST(SjisConvert, UnmappableBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToSjis("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToSjis("a\xE2\x82"), "a??");   // truncated sequence
  EXPECT_EQ(Utf8ToSjis("\xC0\xAF"), "??");       // overlong
  EXPECT_EQ(SjisToUtf8("a\x82"), "a?");          // lone lead byte at the end
  EXPECT_EQ(SjisToUtf8("\xEB\x40\x85\x41"), "??");  // undefined codes
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_FALSE(SjisToUtf8(all).empty());
  EXPECT_FALSE(Utf8ToSjis(all).empty());
}

TEST(SjisConvert, ScriptTextFromUtf8OrShiftJis) {
  int line = 0;
  // Shift-JIS and plain ASCII stay as they are.
  for (std::string text : {Utf8ToSjis("「表」と言う\r\nソ"), std::string("A=1\n")}) {
    const std::string before = text;
    EXPECT_TRUE(ScriptTextToSjis(text, line));
    EXPECT_EQ(text, before);
  }
  std::string text = "\xEF\xBB\xBF" "a\r\n";
  EXPECT_TRUE(ScriptTextToSjis(text, line));
  EXPECT_EQ(text, "a\r\n");
  text = "表〜−\n";
  EXPECT_TRUE(ScriptTextToSjis(text, line));
  EXPECT_EQ(text, Utf8ToSjis("表～－\n"));
  // The line of a character without a Shift-JIS form; CR LF, LF and CR end lines.
  text = "あ\r\nい\nう\rえ한\n";
  EXPECT_FALSE(ScriptTextToSjis(text, line));
  EXPECT_EQ(line, 4);
  EXPECT_EQ(text, "あ\r\nい\nう\rえ한\n");
}

// The yen sign and the overline are written as the JIS X 0201 bytes 0x5C
// and 0x7E, which still read as backslash and tilde (paths keep "\").
TEST(SjisConvert, YenSignAndOverlineAsJisRomanBytes) {
  EXPECT_EQ(Utf8ToSjis("¥100‾"), "\\100~");
  EXPECT_EQ(SjisToUtf8("\\~"), "\\~");
  std::string text = "「¥」と言う‾\n";
  int line = 0;
  EXPECT_TRUE(ScriptTextToSjis(text, line));
  EXPECT_EQ(text, Utf8ToSjis("「") + "\\" + Utf8ToSjis("」と言う") + "~\n");
}

// Every character of code page 932 reads as iconv's CP932 reads it and is
// written back as iconv writes it; so are the yen sign and the overline.
// Only the single bytes 0x80, 0xA0 and 0xFD-0xFF differ: Windows reads them
// as U+0080 and private-use characters but writes none of those back.
TEST(SjisConvert, EveryCharacterAgreesWithIconv) {
  test::TIconv encode("UTF-8", "CP932"), decode("CP932", "UTF-8");
  std::vector<uint32_t> differ;
  int agreed = 0;
  for (uint32_t code = 0; code <= 0xFCFC; ++code) {
    const bool pair = code > 0xFF;
    if (pair ? !(IsSjisLead(code >> 8) && IsSjisTrail(code & 0xFF)) : IsSjisLead(code)) continue;
    if (SjisCodeToUnicode(code) < 0) continue;
    std::string sjis;
    if (pair) sjis += static_cast<char>(code >> 8);
    sjis += static_cast<char>(code & 0xFF);
    const std::string utf8 = SjisToUtf8(sjis);
    if (utf8 != decode.Convert(sjis) || Utf8ToSjis(utf8) != encode.Convert(utf8)) {
      differ.push_back(code);
    } else {
      ++agreed;
    }
  }
  EXPECT_EQ(differ, (std::vector<uint32_t>{0x80, 0xA0, 0xFD, 0xFE, 0xFF}));
  EXPECT_EQ(agreed, 9795);
  for (const char* special : {"¥", "‾"}) EXPECT_EQ(Utf8ToSjis(special), encode.Convert(special));
}

std::string Utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    s += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    s += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
          static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  return s;
}

// Every code point is written as iconv's CP932 writes it, "?" where iconv
// has no code: the terminal's answers, mail parts, window titles and font
// names as the script loader, so 〜 − ‖ ¢ £ ¬ — become their full-width
// twins everywhere. Only U+0080 and U+F8F0-U+F8F3, which code page 932
// reads from the single bytes 0x80, 0xA0 and 0xFD-0xFF, go back to those
// bytes (iconv has no code for them), so a text shown in a window keeps them.
// The invisible language tags U+E0000-U+E007F, which glibc's iconv drops
// without a word, are "?" like every other character outside code page 932.
TEST(SjisConvert, EveryCodePointIsWrittenAsIconvWritesIt) {
  test::TIconv encode("UTF-8", "CP932");
  std::vector<uint32_t> differ;
  for (uint32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xE0000 && cp <= 0xE007F)) continue;
    const std::string utf8 = Utf8Of(cp);
    if (Utf8ToSjis(utf8) != encode.Convert(utf8).value_or("?")) differ.push_back(cp);
  }
  EXPECT_EQ(differ, (std::vector<uint32_t>{0x80, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3}));
  const std::string jisForms = "〜−‖¢£¬—";
  const std::string sjis = "\x81\x60\x81\x7C\x81\x61\x81\x91\x81\x92\x81\xCA\x81\x5C";
  EXPECT_EQ(Utf8ToSjis(jisForms), sjis);
  EXPECT_EQ(Utf16ToSjis(u"〜−‖¢£¬—"), sjis);
  std::string script = jisForms;
  int line = 0;
  EXPECT_TRUE(ScriptTextToSjis(script, line));
  EXPECT_EQ(script, sjis);
}

TEST(SjisConvert, QStringBothWays) {
  const std::string sjis = Utf8ToSjis("表示テスト");
  const QString q = SjisToQString(sjis);
  EXPECT_EQ(q, QString::fromUtf8("表示テスト"));
  EXPECT_EQ(QStringToSjis(q), sjis);
  EXPECT_EQ(QStringToSjis(QString::fromUtf8("x😀")), "x?");
}

// Every single byte and every pair of a lead and a trail byte gives the
// same UTF-8 as Qt makes of the UTF-16 text; half-width kana alone take the
// most room (three bytes for one).
TEST(SjisConvert, EveryCharacterGivesTheUtf8OfItsCodePoint) {
  std::string all;
  for (int c = 0; c < 256; ++c) {
    all += static_cast<char>(c);
    if (c >= 0x81 && c <= 0xFC) all += '.';  // a lead byte takes a trail of its own
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
    }
  }
  EXPECT_EQ(SjisToUtf8(all), SjisToQString(all).toStdString());
  const std::string kana(1000, '\xB1');
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "ｱ";
  EXPECT_EQ(SjisToUtf8(kana), expected);
  EXPECT_EQ(SjisToUtf8(""), "");
}

// ASCII runs are copied in steps of eight bytes: every length of a run,
// before a two-byte character, a lead byte left alone at the end, or a
// second byte that is a backslash, converts as the same text byte by byte.
TEST(SjisConvert, AsciiRunsOfEveryLengthBeforeOtherText) {
  for (size_t n = 0; n <= 17; ++n) {
    const std::string run(n, 'a');
    EXPECT_EQ(SjisToUtf8(run), run);
    EXPECT_EQ(Utf8ToSjis(run), run);
    EXPECT_EQ(SjisToUtf8(run + "\x83\x5C" + "b"), run + "ソb");
    EXPECT_EQ(Utf8ToSjis(run + "ソb"), run + "\x83\x5C" + "b");
    EXPECT_EQ(SjisToUtf8(run + "\x82"), run + "?");
    EXPECT_EQ(Utf8ToSjis(run + "\xE2\x82"), run + "??");
    EXPECT_EQ(ScriptPathToNative("C:" + run + "\\\x83\x5C"), run + "/ソ");
  }
}

TEST(NativePath, DropsDriveAndTurnsSeparators) {
  EXPECT_EQ(ScriptPathToNative("C:\\tmp\\a.txt"), "/tmp/a.txt");
  EXPECT_EQ(ScriptPathToNative("d:/x/y"), "/x/y");
  EXPECT_EQ(ScriptPathToNative("rel\\Dir\\F.txt"), "rel/Dir/F.txt");
  // The second byte of "ソ" is 0x5C: it must not become a separator.
  EXPECT_EQ(ScriptPathToNative(Utf8ToSjis("\\tmp\\ソフト")), "/tmp/ソフト");
  EXPECT_EQ(NativePathToScript("/tmp/ソ"), Utf8ToSjis("/tmp/ソ"));
}


// Native names that Shift-JIS cannot hold enter a script as name escapes:
// the path conversion gives the same bytes back, wildcards and separators
// never appear in them, character-wise text sees whole two-byte characters,
// and text shown to a person shows the name as it is.
TEST(NativePath, NamesOutsideShiftJisComeBackExactly) {
  const std::string names[] = {
      "/tmp/caf\xC3\xA9.txt",              // café
      "/tmp/\xED\x95\x9C\xEA\xB8\x80.txt",  // 한글
      "/tmp/\xF0\x9F\x98\x80.txt",         // emoji
      "/tmp/\xE6\x97\xA5\xE6\x9C\xAC/a\\b.txt",  // 日本 and a native "\\"
      "/tmp/bad\xFF\xC3(\x80.txt",          // no UTF-8 at all
      "/tmp/\xC2\xA5\xE2\x80\xBE\xE2\x80\x94~",  // yen, overline, dash: no exact way back
  };
  for (const std::string& native : names) {
    const std::string script = NativePathToScript(native);
    EXPECT_EQ(ScriptPathToNative(script), native) << native;
    for (size_t i = 0; i < script.size(); ++i) {
      const auto c = static_cast<unsigned char>(script[i]);
      if (IsSjisLead(c)) {
        ASSERT_LT(i + 1, script.size());
        ++i;
        continue;
      }
      EXPECT_TRUE(c != '?' && c != '*' && c != '\\' && c >= 0x20) << native;
    }
  }
  EXPECT_EQ(NativePathToScript("/tmp/\xE6\x97\xA5.txt"), Utf8ToSjis("/tmp/日.txt"));
  EXPECT_EQ(NativePathToScript("/tmp/caf\xC3\xA9"), "/tmp/caf\x86\x83\x85\xA9");
  EXPECT_EQ(SjisToUtf8(NativePathToScript("caf\xC3\xA9 \xF0\x9F\x98\x80")), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(SjisToUtf8(NativePathToScript("bad\xFF")), "bad?");
  EXPECT_EQ(SjisToQString(NativePathToScript("\xF0\x9F\x98\x80\xC3\xA9")), QString::fromUtf8("\xF0\x9F\x98\x80\xC3\xA9"));
  // Text a script writes itself never turns into native bytes: every pair
  // code page 932 defines reads as its own character.
  for (uint32_t code = 0x8140; code <= 0xFCFC; ++code) {
    if (SjisCodeToUnicode(code) < 0) continue;
    const std::string pair{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    ASSERT_EQ(ScriptPathToNative(pair), SjisToUtf8(pair)) << std::hex << code;
  }
}

// A command-line argument is text the user typed: "\\" and what Shift-JIS
// holds stay, the rest takes the name escapes that give back the native
// name, so an argument naming a file reaches it.
TEST(NativePath, ArgumentsKeepWhatWasTypedAndReachTheirFiles) {
  EXPECT_EQ(NativeArgumentToScript("a\\b *.txt"), "a\\b *.txt");
  EXPECT_EQ(NativeArgumentToScript("\xE6\x97\xA5\\"), Utf8ToSjis("日\\"));
  for (const std::string native : {"caf\xC3\xA9.txt", "\xED\x95\x9C\xEA\xB8\x80/s.nrs", "x\xFF"}) {
    const std::string argument = NativeArgumentToScript(native);
    EXPECT_EQ(argument, NativePathToScript(native));
    EXPECT_EQ(ScriptPathToNative(argument), native);
  }
  EXPECT_EQ(SjisToUtf8(NativeArgumentToScript("caf\xC3\xA9 \\n")), "caf\xC3\xA9 \\n");
}

// What would change a listed name's meaning in a script takes a name escape
// too: wildcards, control bytes (a line break would make two names) and the
// colon of a letter and colon that begin a component (a drive to a script).
// Each comes back as exactly its name; ASCII names without them stay as they
// are; a drive and wildcards written in a script keep their meaning.
TEST(NativePath, ListedNamesNeverReadAsPatternsLinesOrDrives) {
  const std::string names[] = {"*",        "?.txt", "a*b?c",   "x\nimportant.db", "tab\tcr\rdel\x7F\x01",
                               "c:x.txt", "q:",    "/d/c:x", "Z:",               "/tmp/caf\xC3\xA9\n*.txt"};
  for (const std::string& native : names) {
    const std::string script = NativePathToScript(native);
    EXPECT_EQ(ScriptPathToNative(script), native) << native;
    EXPECT_EQ(SjisToUtf8(script), native) << native;
    for (size_t i = 0; i < script.size(); ++i) {
      const auto c = static_cast<unsigned char>(script[i]);
      if (IsSjisLead(c)) {
        ++i;
        continue;
      }
      EXPECT_TRUE(c != '?' && c != '*' && c >= 0x20 && c != 0x7F) << native;
      EXPECT_FALSE(c == ':' && i > 0 && std::isalpha(static_cast<unsigned char>(script[i - 1]))) << native;
    }
  }
  EXPECT_EQ(NativePathToScript("c:x.txt"), "c\x85\xE2x.txt");
  EXPECT_EQ(NativePathToScript("a\nb"), "a\x85\xCA" "b");
  EXPECT_EQ(NativePathToScript("/tmp/ab:c d.txt"), "/tmp/ab:c d.txt");
  EXPECT_EQ(NativePathToScript("/tmp/1:2"), "/tmp/1:2");
  EXPECT_EQ(ScriptPathToNative("c:x.txt"), "x.txt");
  EXPECT_EQ(ScriptPathToNative("C:\\tmp\\*.txt"), "/tmp/*.txt");
  EXPECT_EQ(NativeArgumentToScript("c:x?*"), "c:x?*");  // an argument is text as typed
}

}  // namespace
}  // namespace nura
