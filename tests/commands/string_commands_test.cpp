/*
 * Runs the string command handlers straight through the command registry on one engine per test,
 * without parsing any script. SetUp registers the handlers, Run pushes arguments onto the engine's
 * argument stack, looks up and calls the handler by id, and reads "それ" back. The fixture's
 * variable helpers feed and inspect the variables that cut commands read and rewrite. The last
 * test checks the handlers against a model that works on lists of whole Shift_JIS characters, over
 * fixed-seed random texts.
 */
#include "commands/string_commands.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "engine/command_registry.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// Runs string command handlers on arguments pushed as the binder leaves
// them: texts as raw literals, numbers and variable names as they stand.
class StringCommands : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture, so registering here is what lets FindCommandHandler in Run
  // find a handler at all.
  void SetUp() override { RegisterStringCommands(); }

  // A raw literal is read by handlers as text. A bare string such as "A" is taken as a variable
  // name, and digits as a number, which is how the cut tests name the variable to write back to.
  static std::string Text(const std::string& sjis) { return TNuraEngine::MakeRawLiteral(sjis); }

  // Pushes the arguments (first deepest) and runs command `id`; returns "それ".
  std::string Run(CommandId id, std::initializer_list<std::string> args) {
    // Arguments go on in list order, so the first one ends up deepest, as the binder leaves them
    // for a handler.
    for (const auto& a : args) engine.Base().args.Push(a);
    CommandHandler handler = FindCommandHandler(IdNumber(id));
    EXPECT_NE(handler, nullptr) << IdNumber(id);
    handler(engine, id);
    // The result is read from the engine's result node, so a handler that sets no result would
    // show whatever the previous Run left there.
    return engine.ResultNode()->Value();
  }
  // Numeric results such as Length report "e" and text results such as Mid report "s", as the
  // tests below check.
  std::string Kind() const { return engine.ResultKind(); }
  void SetVariable(const std::string& name, const std::string& value) {
    engine.Base().AddVariable(name, value, "s");
  }
  std::string Variable(const std::string& name) {
    return engine.Base().words.FindValue(name, false);
  }

  TNuraEngine engine;
};

// Pos counts characters from 1 and gives 0 when absent. ByteLength of "あいa" is 2+2+1=5. A start of
// "x" in Mid counts as 0, and start 0 with count 2 yields only one character, "a".
TEST_F(StringCommands, LengthPositionAndCopies) {
  EXPECT_EQ(Run(CommandId::Length, {Text(SJ("あいa"))}), "3");
  EXPECT_EQ(Kind(), "e");
  EXPECT_EQ(Run(CommandId::ByteLength, {Text(SJ("あいa"))}), "5");
  EXPECT_EQ(Run(CommandId::Pos, {Text(SJ("あいう")), Text(SJ("う"))}), "3");
  EXPECT_EQ(Run(CommandId::Pos, {Text("ab"), Text("abc")}), "0");  // longer than the text
  EXPECT_EQ(Run(CommandId::Mid, {Text(SJ("あいうえ")), "2", "2"}), SJ("いう"));
  EXPECT_EQ(Kind(), "s");
  EXPECT_EQ(Run(CommandId::Mid, {Text("abc"), "x", "2"}), "a");   // not an integer: 0
  EXPECT_EQ(Run(CommandId::MidBytes, {Text("abcdef"), "2", "3"}), "bcd");
  EXPECT_EQ(Run(CommandId::MidBytes, {Text("abc"), "3", "10"}), "c");
  EXPECT_EQ(Run(CommandId::MidBytes, {Text("abc"), "9", "1"}), "");
  EXPECT_EQ(Run(CommandId::Left, {Text(SJ("あいう")), "2"}), SJ("あい"));
  EXPECT_EQ(Run(CommandId::Left, {Text("abc"), "0"}), "");
  EXPECT_EQ(Run(CommandId::Right, {Text(SJ("あいう")), "2"}), SJ("いう"));
  EXPECT_EQ(Run(CommandId::Right, {Text("abc"), "9"}), "abc");
  EXPECT_EQ(Run(CommandId::Right, {Text("abc"), "0"}), "");
  EXPECT_EQ(Run(CommandId::DropRight, {Text(SJ("あいう")), "1"}), SJ("あい"));
  EXPECT_EQ(Run(CommandId::DropLeft, {Text(SJ("あいう")), "1"}), SJ("いう"));
  EXPECT_EQ(Run(CommandId::DropLeft, {Text("abc"), "5"}), "");
  // A count this large raises a range error instead of being clamped, unlike the 9 given to Right
  // above.
  EXPECT_THROW(Run(CommandId::Left, {Text("abc"), "3000000000"}), ERangeError);
}

// When the first argument names a variable, the cut part is returned and the rest is stored back
// into that variable. For example, "abcde" cut left by 2 gives "ab" and leaves "cde".
TEST_F(StringCommands, CutsWriteTheRestBack) {
  SetVariable("A", "abcde");
  EXPECT_EQ(Run(CommandId::CutLeft, {"A", "2"}), "ab");
  EXPECT_EQ(Variable("A"), "cde");
  EXPECT_EQ(Run(CommandId::CutRight, {"A", "1"}), "e");
  EXPECT_EQ(Variable("A"), "cd");
  // A count beyond the text gives what there is.
  EXPECT_EQ(Run(CommandId::CutLeft, {"A", "10"}), "cd");
  EXPECT_EQ(Variable("A"), "");
  SetVariable("B", SJ("あいう"));
  EXPECT_EQ(Run(CommandId::CutRight, {"B", "10"}), SJ("あいう"));
  EXPECT_EQ(Variable("B"), "");
  SetVariable("B", "xyz");
  EXPECT_EQ(Run(CommandId::CutLeft, {"B", "0"}), "");
  EXPECT_EQ(Variable("B"), "xyz");
  // On "それ" itself: the cut part only, no write-back.
  engine.SetResult("hello", "s");
  EXPECT_EQ(Run(CommandId::CutLeft, {SJ("それ"), "2"}), "he");
  // A literal is cut but nothing is written anywhere.
  EXPECT_EQ(Run(CommandId::CutLeft, {Text("literal"), "3"}), "lit");
  EXPECT_EQ(Kind(), "s");
}

TEST_F(StringCommands, CutAtDelimiters) {
  SetVariable("A", "a,b,c");
  // An empty delimiter cuts nothing: the result is empty and the variable keeps "b,c".
  EXPECT_EQ(Run(CommandId::Cut, {"A", Text(",")}), "a");
  EXPECT_EQ(Variable("A"), "b,c");
  EXPECT_EQ(Run(CommandId::Cut, {"A", Text("")}), "");
  EXPECT_EQ(Variable("A"), "b,c");
  EXPECT_THROW(Run(CommandId::Cut, {Text(""), Text(",")}), ENura);  // no word, empty value
  SetVariable("E", "a\\,b,c");
  // The escape character keeps "\," inside the cut part, so the cut stops at the second comma. An
  // escape of two characters is refused.
  EXPECT_EQ(Run(CommandId::CutEscaped, {"E", Text(","), Text("\\")}), "a\\,b");
  EXPECT_EQ(Variable("E"), "c");
  EXPECT_THROW(Run(CommandId::CutEscaped, {"E", Text(","), Text("ab")}), ENura);

  SetVariable("H", "x<b>bold</b>y");
  EXPECT_EQ(Run(CommandId::CutRange, {"H", Text("<b>"), Text("</b>")}), "<b>bold</b>");
  EXPECT_EQ(Variable("H"), "xy");
  SetVariable("H", "x<b>y");
  EXPECT_EQ(Run(CommandId::CutRange, {"H", Text("<b>"), Text(">")}), "<b>");  // end inside the start
  EXPECT_EQ(Variable("H"), "xy");
  SetVariable("H", "abc");
  // When the start is not found, the result is empty and the variable stays unchanged.
  EXPECT_EQ(Run(CommandId::CutRange, {"H", Text("q"), Text("c")}), "");
  EXPECT_EQ(Variable("H"), "abc");
  EXPECT_EQ(Run(CommandId::CutRange, {"H", Text("b"), Text("zz")}), "bc");  // no end: to the end
  EXPECT_EQ(Variable("H"), "a");
  EXPECT_THROW(Run(CommandId::CutRange, {Text("abc"), Text("a"), Text("b")}), ENura);
}

TEST_F(StringCommands, ReplaceCountAndTags) {
  // Replacements are not rescanned, so "b"→"bb" doubles each b once. Count takes matches without
  // overlap: "aba" in "abababa" matches at 0 and 4, giving 2, not 3.
  EXPECT_EQ(Run(CommandId::Replace, {Text("abab"), Text("b"), Text("bb")}), "abbabb");
  EXPECT_EQ(Run(CommandId::ReplaceOnce, {Text("abab"), Text("b"), Text("X")}), "aXab");
  EXPECT_EQ(Run(CommandId::Count, {Text("abababa"), Text("aba")}), "2");
  EXPECT_EQ(Run(CommandId::Count, {Text("abc"), Text("")}), "0");
  EXPECT_EQ(Run(CommandId::ExtractTags, {Text("<a>1</a><b>2</b><a>3</a>"), Text("a")}),
            "<a>1</a>\r\n<a>3</a>\r\n");
}

TEST_F(StringCommands, ParagraphsAndSplitting) {
  const std::string text = "a\r\n\r\nb";
  // A blank line (CRLF CRLF) ends a paragraph, and paragraph 1 keeps its trailing breaks. Indexes
  // 0 and past the end give empty text.
  EXPECT_EQ(Run(CommandId::Paragraph, {Text(text), "2"}), "b");
  EXPECT_EQ(Run(CommandId::Paragraph, {Text(text), "1"}), "a\r\n\r\n");
  EXPECT_EQ(Run(CommandId::Paragraph, {Text(text), "3"}), "");
  EXPECT_EQ(Run(CommandId::Paragraph, {Text(text), "0"}), "");
  // Two CRs in a row also end a paragraph.
  EXPECT_EQ(Run(CommandId::Paragraph, {Text("a\r\nb\r\rc"), "1"}), "a\r\nb\r\r");
  EXPECT_EQ(Run(CommandId::Paragraph, {Text("a\n\nb"), "1"}), "a\n\nb");  // LF alone is no break

  EXPECT_EQ(Run(CommandId::Split, {Text("a,b"), Text(",")}), "a\r\nb\r\n");
  // A field holding a quote is quoted with the quote doubled, and every field ends with CRLF.
  EXPECT_EQ(Run(CommandId::Split, {Text("x\"y,z"), Text(",")}), "\"x\"\"y\"\r\nz\r\n");
  EXPECT_EQ(Run(CommandId::Split, {Text(""), Text(",")}), "");
  EXPECT_EQ(Run(CommandId::Split, {Text("abc"), Text("")}), "abc\r\n");  // never loops
  // A delimiter byte inside a two-byte character is no delimiter.
  EXPECT_EQ(Run(CommandId::Split, {Text(SJ("表\\x")), Text("\\")}), SJ("表") + "\r\nx\r\n");

  // Fold reads the tab width and the characters barred from starting a line from these variables,
  // so they are set before the call. The folded text gets no final CRLF.
  engine.Base().AddVariable(SJ("タブ文字の個数"), "8", "");
  engine.Base().AddVariable(SJ("禁則処理の行頭禁止文字"), SJ("。"), "");
  EXPECT_EQ(Run(CommandId::Fold, {Text("abcdef"), "4"}), "abcd\r\nef");
}

TEST_F(StringCommands, ConversionsAndClasses) {
  EXPECT_EQ(Run(CommandId::HalfWidth, {Text(SJ("ＡＢ１"))}), "AB1");
  EXPECT_EQ(Run(CommandId::FullWidth, {Text("A1")}), SJ("Ａ１"));
  EXPECT_EQ(Run(CommandId::UpperCase, {Text("abc")}), "ABC");
  EXPECT_EQ(Run(CommandId::Hiragana, {Text(SJ("カタカナ"))}), SJ("かたかな"));
  EXPECT_EQ(Run(CommandId::IsUpper, {Text(SJ("Ａb"))}), "1");
  EXPECT_EQ(Kind(), "e");
  EXPECT_EQ(Run(CommandId::IsUpper, {Text("")}), "0");
  EXPECT_EQ(Run(CommandId::IsDigit, {Text(SJ("５"))}), "1");
  EXPECT_EQ(Run(CommandId::IsDigit, {Text("x5")}), "0");
  EXPECT_EQ(Run(CommandId::IsWide, {Text(SJ("あ"))}), "1");
  EXPECT_EQ(Run(CommandId::IsWide, {Text("a")}), "0");
  EXPECT_EQ(Run(CommandId::IsHiragana, {Text(SJ("あ"))}), "1");
  // 33440 is 0x82*256+0xA0, so the code maps to its two bytes high byte first; KeyCode reverses
  // it. 65536 does not fit two bytes and raises a range error, while a negative or non-numeric
  // code raises ENura.
  EXPECT_EQ(Run(CommandId::Character, {"33440"}), "\x82\xA0");
  EXPECT_EQ(Run(CommandId::Character, {"65"}), "A");
  EXPECT_EQ(Run(CommandId::KeyCode, {Text("\x82\xA0")}), "33440");
  EXPECT_EQ(Run(CommandId::KeyCode, {Text("A")}), "65");
  EXPECT_THROW(Run(CommandId::KeyCode, {Text("")}), ENura);
  EXPECT_THROW(Run(CommandId::Character, {"-1"}), ENura);
  EXPECT_THROW(Run(CommandId::Character, {Text("x")}), ENura);
  EXPECT_THROW(Run(CommandId::Character, {"65536"}), ERangeError);
}

TEST_F(StringCommands, EncodingCommands) {
  // ASCII passes through unchanged, and the two-byte run is wrapped in escape sequences that
  // switch into and back out of the JIS set.
  EXPECT_EQ(Run(CommandId::ToJis, {Text(SJ("aあ"))}), "a\x1B$B\x24\x22\x1B(J");
  EXPECT_EQ(Run(CommandId::ToEuc, {Text(SJ("あ"))}), "\xA4\xA2");
  EXPECT_EQ(Run(CommandId::ToEuc, {Text("")}), "");
  EXPECT_EQ(Run(CommandId::ToSjis, {Text("\x1B$B\x24\x22\x1B(J")}), SJ("あ"));
}

TEST_F(StringCommands, RegularExpressions) {
  const std::string count = SJ("マッチ数");
  // A match gives the whole match, then each group, one per CRLF line, and sets マッチ数 to that
  // count, here 2.
  EXPECT_EQ(Run(CommandId::RegexMatch, {Text("abc"), Text("a(.)c")}), "abc\r\nb\r\n");
  EXPECT_EQ(Kind(), "s");
  EXPECT_EQ(Variable(count), "2");
  EXPECT_EQ(Run(CommandId::RegexMatch, {Text("abc"), Text("m/a.c/")}), "abc\r\n");
  EXPECT_EQ(Run(CommandId::RegexMatch, {Text(SJ("あいう")), Text(SJ("い"))}), SJ("い") + "\r\n");
  EXPECT_EQ(Run(CommandId::RegexMatch, {Text("a/b"), Text("a/b")}), "a/b\r\n");      // slashes escaped
  EXPECT_EQ(Run(CommandId::RegexMatch, {Text("xmany"), Text("many")}), "many\r\n");  // a leading m
  EXPECT_EQ(Run(CommandId::RegexMatch, {Text("abc"), Text("z")}), "");
  EXPECT_EQ(Variable(count), "0");
  EXPECT_EQ(Run(CommandId::RegexReplace, {Text("abcb"), Text("s/b/X/g")}), "aXcX");
  EXPECT_EQ(Variable(count), "1");
  EXPECT_EQ(Run(CommandId::RegexReplace, {Text("abc"), Text("s/q/X/g")}), "abc");
  EXPECT_EQ(Run(CommandId::RegexTranslate, {Text("abcd"), Text("tr/a-c/A-C/")}), "ABCd");
  // Splitting sets マッチ数 to the number of pieces, here 3.
  EXPECT_EQ(Run(CommandId::RegexSplit, {Text("a, b,c"), Text(",\\s*")}), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(Variable(count), "3");
  try {
    // An unbalanced "(" turns into an ENura whose message names the command and the regex library.
    Run(CommandId::RegexMatch, {Text("abc"), Text("(")});
    FAIL() << "no error";
  } catch (const ENura& e) {
    EXPECT_NE(std::string(e.what()).find(SJ("\"正規表現マッチ\"で、Bregexp.dllのエラー。")),
              std::string::npos);
  }
}

// Texts of one-byte letters, "\", half-width kana and two-byte characters
// whose second byte is "\" or a letter: the commands count, find, cut and
// replace whole characters, as a list of characters does, and the cuts
// leave the rest in their variable.
TEST_F(StringCommands, RandomTextsAreWorkedOnCharacterByCharacter) {
  using Chars = std::vector<std::string>;
  // The alphabet mixes one-byte letters, "\", a half-width kana byte and two-byte characters, so a
  // byte-wise search could match across character boundaries where a character-wise one must not.
  const Chars alphabet = {"a", "b", "\\", "\xB1", SJ("ソ"), SJ("表"), SJ("あ"), SJ("ア")};
  // The fixed seed makes every run draw the same 3000 cases, so a failure can be reproduced from
  // its trace.
  std::mt19937 random(7);
  auto pick = [&](size_t low, size_t high) {
    return std::uniform_int_distribution<size_t>(low, high)(random);
  };
  auto make = [&](size_t low, size_t high) {
    Chars chars;
    for (size_t n = pick(low, high); n > 0; --n) chars.push_back(alphabet[pick(0, alphabet.size() - 1)]);
    return chars;
  };
  // Joins chars[from, to), with `to` clamped to the size, so out-of-range ends just give a shorter
  // text.
  auto join = [](const Chars& chars, size_t from = 0, size_t to = SIZE_MAX) {
    std::string text;
    for (size_t i = from; i < std::min(to, chars.size()); ++i) text += chars[i];
    return text;
  };
  // The index of `part` in `chars` from `from` on, counted in characters.
  auto find = [](const Chars& chars, const Chars& part, size_t from) -> size_t {
    // An empty part never matches, but make(1, 2) always gives the search at least one character.
    for (size_t i = from; part.size() && i + part.size() <= chars.size(); ++i)
      if (std::equal(part.begin(), part.end(), chars.begin() + static_cast<std::ptrdiff_t>(i))) return i;
    return SIZE_MAX;
  };
  for (int round = 0; round < 3000; ++round) {
    // `other` may be empty, so Replace is also checked as deletion.
    const Chars chars = make(0, 8), part = make(1, 2), other = make(0, 2);
    const std::string text = join(chars), search = join(part), by = join(other);
    const size_t n = pick(0, 9), length = chars.size();
    SCOPED_TRACE(SjisToUtf8(text) + " / " + SjisToUtf8(search) + " / " + std::to_string(n));
    EXPECT_EQ(Run(CommandId::Length, {Text(text)}), std::to_string(length));
    const size_t at = find(chars, part, 0);
    EXPECT_EQ(Run(CommandId::Pos, {Text(text), Text(search)}), std::to_string(at == SIZE_MAX ? 0 : at + 1));
    std::string replaced;
    size_t count = 0, rest = 0;
    // This mirrors Replace without overlap: the scan resumes after each match. For "aaa" with
    // "aa", one match at 0 leaves "a", so count is 1.
    for (size_t next; (next = find(chars, part, rest)) != SIZE_MAX; rest = next + part.size(), ++count)
      replaced += join(chars, rest, next) + by;
    replaced += join(chars, rest);
    const std::string once = at == SIZE_MAX ? text : join(chars, 0, at) + by + join(chars, at + part.size());
    EXPECT_EQ(Run(CommandId::Replace, {Text(text), Text(search), Text(by)}), replaced);
    EXPECT_EQ(Run(CommandId::ReplaceOnce, {Text(text), Text(search), Text(by)}), once);
    EXPECT_EQ(Run(CommandId::Count, {Text(text), Text(search)}), std::to_string(count));
    const size_t from = pick(0, 9);
    EXPECT_EQ(Run(CommandId::Mid, {Text(text), std::to_string(from), std::to_string(n)}),
              from == 0 ? join(chars, 0, n > 0 ? n - 1 : 0) : join(chars, from - 1, from - 1 + n));
    EXPECT_EQ(Run(CommandId::Left, {Text(text), std::to_string(n)}), join(chars, 0, n));
    EXPECT_EQ(Run(CommandId::Right, {Text(text), std::to_string(n)}), join(chars, n >= length ? 0 : length - n));
    EXPECT_EQ(Run(CommandId::DropLeft, {Text(text), std::to_string(n)}), join(chars, n));
    EXPECT_EQ(Run(CommandId::DropRight, {Text(text), std::to_string(n)}), join(chars, 0, n >= length ? 0 : length - n));
    // Cuts give their part and leave the rest in the variable.
    SetVariable("V", text);
    EXPECT_EQ(Run(CommandId::Cut, {"V", Text(search)}), join(chars, 0, at));
    // With no match, Cut returns the whole text and empties the variable.
    EXPECT_EQ(Variable("V"), at == SIZE_MAX ? "" : join(chars, at + part.size()));
    SetVariable("V", text);
    EXPECT_EQ(Run(CommandId::CutLeft, {"V", std::to_string(n)}), join(chars, 0, n));
    EXPECT_EQ(Variable("V"), n == 0 ? text : join(chars, n));
    SetVariable("V", text);
    // A count of 0 cuts nothing and leaves the variable whole; a count beyond the length takes
    // everything.
    EXPECT_EQ(Run(CommandId::CutRight, {"V", std::to_string(n)}), n == 0 ? "" : join(chars, n >= length ? 0 : length - n));
    EXPECT_EQ(Variable("V"), n == 0 ? text : join(chars, 0, n >= length ? 0 : length - n));
    // Stopping at the first failing round keeps one bad case from repeating its failure thousands
    // of times.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace nura
