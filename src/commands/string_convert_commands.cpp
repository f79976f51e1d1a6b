// Handlers of the string commands that convert width, kana, case and
// encoding, classify characters and turn characters into codes and back.
#include "commands/string_commands.h"

#include "engine/command_api.h"
#include "support/jconvert.h"
#include "support/number_functions.h"
#include "commands/string_command_support.h"
#include "engine/conv_half.h"
#include "engine/errors.h"
#include "engine/sjis_text.h"
#include "platform/sjis.h"

namespace nura {
namespace {

using namespace string_cmd;

// ---- conversions: one text in, one text out ----

std::string Convert(CommandId id, const std::string& text) {
  // Each conversion command maps to one text function. The default branch serves ToSjis, the only
  // conversion id in kTextConvertCommands that has no case of its own.
  switch (id) {
    case CommandId::HalfWidth: return ToHalfWidth(text);
    case CommandId::FullWidth: return ToFullWidth(text);
    case CommandId::AlnumHalf: return AlnumToHalfWidth(text);
    case CommandId::Hiragana: return ToHiragana(text);
    case CommandId::Katakana: return ToKatakana(text);
    case CommandId::UpperCase: return ToUpperCase(text);
    case CommandId::LowerCase: return ToLowerCase(text);
    case CommandId::StripOkurigana: return StripOkurigana(text);
    case CommandId::ToEuc: return ConvertKanjiCode(text, kCodeEuc);
    case CommandId::ToJis: return ConvertKanjiCode(text, kCodeJis);
    default: return ConvertKanjiCode(text, kCodeSjis);
  }
}

void ConvertCommand(TNuraEngine& engine, CommandId id) {
  // Pops the single text argument and returns the converted text as the command's value.
  SetTextResult(engine, Convert(id, PopText(engine)));
}

// ---- character classes: "1" or "0" ----

// The first character folded to ASCII lies in first..last.
bool FirstCharFoldsInto(const std::string& text, char first, char last) {
  // Empty text has no first character, so IsUpper and IsDigit both give false without folding
  // anything.
  if (text.empty()) return false;
  // Only the bytes of the first character are folded, one or two of them depending on
  // SjisCharLength. A full-width letter or digit is then judged by its half-width form.
  const std::string folded = ConvertToHalf(text.substr(0, SjisCharLength(text, 0)));
  // The folded text can be empty, so it is checked before folded[0] is read. Both bounds are
  // inclusive.
  return !folded.empty() && folded[0] >= first && folded[0] <= last;
}

bool Classify(CommandId id, const std::string& text) {
  switch (id) {
    case CommandId::IsUpper: return FirstCharFoldsInto(text, 'A', 'Z');
    case CommandId::IsDigit: return FirstCharFoldsInto(text, '0', '9');
    // Only the first byte is tested: a Shift-JIS lead byte there means the text starts with a
    // two-byte character. Empty text is not wide.
    case CommandId::IsWide: return !text.empty() && IsSjisLead(static_cast<unsigned char>(text[0]));
    case CommandId::IsHiragana: return IsHiragana(text);
    case CommandId::IsKatakana: return IsKatakana(text);
    // IsNumeric is the only classify id left for the default branch, and it judges the whole text,
    // not just its first character.
    default: return IsNumericText(text);
  }
}

void ClassifyCommand(TNuraEngine& engine, CommandId id) {
  // The test's result becomes an integer value: 1 for true, 0 for false.
  SetIntegerResult(engine, Classify(id, PopText(engine)) ? 1 : 0);
}

// ---- character codes ----

void KeyCodeCommand(TNuraEngine& engine, CommandId id) {
  const std::string text = PopText(engine);
  // Empty text has no character to encode, so it raises the command's argument error.
  if (text.empty()) RaiseArgumentError(engine, id);
  const bool twoByte = SjisCharLength(text, 0) == 2;
  // A two-byte character gets its 16-bit code from CharToCode. A single byte is cast to unsigned
  // char first, so bytes above 0x7F come out as 128 to 255 and not as negatives. For example, "A"
  // gives 65.
  SetIntegerResult(engine, twoByte ? CharToCode(text) : static_cast<unsigned char>(text[0]));
}

void CharacterCommand(TNuraEngine& engine, CommandId id) {
  int32_t code = -1;
  // Text that is not a plain integer, or that is negative, raises the argument error. This check
  // runs before the range check, so "-5" is an argument error while "70000" is a range error.
  if (!ParsePlainInteger(PopText(engine), code) || code < 0) {
    RaiseArgumentError(engine, id);
  }
  if (code > 0xFFFF) throw ERangeError();
  // Codes 0 to 255 become one byte, so 65 gives "A". Codes 256 to 0xFFFF go through CodeToChar as
  // a 16-bit character code.
  SetTextResult(engine, code < 0x100 ? std::string(1, static_cast<char>(code))
                                     : CodeToChar(static_cast<uint16_t>(code)));
}

}  // namespace

// Each entry pairs a command id with its handler. The conversion and classify handlers branch on
// the id they receive.
constexpr CommandEntry kTextConvertCommands[] = {
    {CommandId::HalfWidth, ConvertCommand},
    {CommandId::FullWidth, ConvertCommand},
    {CommandId::AlnumHalf, ConvertCommand},
    {CommandId::Hiragana, ConvertCommand},
    {CommandId::Katakana, ConvertCommand},
    {CommandId::UpperCase, ConvertCommand},
    {CommandId::LowerCase, ConvertCommand},
    {CommandId::StripOkurigana, ConvertCommand},
    {CommandId::ToEuc, ConvertCommand},
    {CommandId::ToJis, ConvertCommand},
    {CommandId::ToSjis, ConvertCommand},
    {CommandId::IsUpper, ClassifyCommand},
    {CommandId::IsDigit, ClassifyCommand},
    {CommandId::IsWide, ClassifyCommand},
    {CommandId::IsHiragana, ClassifyCommand},
    {CommandId::IsKatakana, ClassifyCommand},
    {CommandId::IsNumeric, ClassifyCommand},
    {CommandId::KeyCode, KeyCodeCommand},
    {CommandId::Character, CharacterCommand},
};

// Registers every entry of the table with use kValue.
void RegisterTextConvertCommands() { RegisterCommandTable(kTextConvertCommands, TCommandUse::kValue); }

}  // namespace nura
