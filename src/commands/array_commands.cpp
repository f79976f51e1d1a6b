// Handlers of the array commands and of the typed-memory commands. An array
// is read with the string list's line rules and written back with CR LF
// after every line.
#include "commands/array_commands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "engine/command_api.h"
#include "support/csv_db.h"
#include "support/number_functions.h"
#include "commands/random.h"
#include "engine/errors.h"
#include "engine/locale_map.h"
#include "engine/sjis_text.h"
#include "platform/sjis.h"

namespace nura {
namespace {


// The string list's default order: without regard to case.
void SortText(TNuraEngine& engine, CommandId) {
  // Each lowercase copy is paired with its original index, and stable_sort keeps lines with equal
  // keys in input order: "b", "A", "a" becomes "A", "a", "b".
  std::vector<std::string> lines = SplitLines(PopText(engine));
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) keys.emplace_back(ToLowerCase(lines[i]), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> sorted;
  sorted.reserve(lines.size());
  // Moving out of lines is sound because each index occurs exactly once in keys.
  for (const auto& key : keys) sorted.push_back(std::move(lines[key.second]));
  SetTextResult(engine, JoinLines(sorted));
}

// The lines of `lines` in the order of `order`, joined as JoinLines joins.
std::string JoinInOrder(const std::vector<std::string_view>& lines, const std::vector<size_t>& order) {
  // Each line needs its own length plus two bytes for CR LF.
  size_t size = 0;
  for (const std::string_view line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const size_t i : order) {
    text += lines[i];
    text += "\r\n";
  }
  return text;
}

// The indexes of `keys` in the order of their keys; equal keys keep their
// order.
template <class Key, class Less>
std::vector<size_t> StableOrder(const std::vector<Key>& keys, Less less) {
  // Keys are sorted together with their indexes, so callers can reorder lines without copying
  // them.
  std::vector<std::pair<Key, size_t>> pairs;
  pairs.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) pairs.emplace_back(keys[i], i);
  std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
  std::vector<size_t> order;
  order.reserve(pairs.size());
  for (const auto& pair : pairs) order.push_back(pair.second);
  return order;
}

// By the lines' numeric values; equal values keep their order. Whole
// numbers (the common case) sort as 64-bit integers, in the same order.
void SortNumbers(TNuraEngine& engine, CommandId) {
  // The views below point into text, so text must outlive lines and order.
  const std::string text = PopText(engine);
  const std::vector<std::string_view> lines = SplitLineViews(text);
  std::vector<long double> keys;
  keys.reserve(lines.size());
  std::vector<int64_t> wholeKeys;
  wholeKeys.reserve(lines.size());
  for (const std::string_view line : lines) {
    const long double key = TextToNumber(line);
    keys.push_back(key);
    // wholeKeys grows only while every key so far has been a whole number within ±2^62. After the
    // first key that fails, the size test stays false for all later keys. For keys 3, 2.5, 1,
    // wholeKeys stays [3], the sizes differ and the long double comparison is used.
    if (wholeKeys.size() + 1 == keys.size() && key >= -0x1p62L && key <= 0x1p62L && key == std::trunc(key))
      wholeKeys.push_back(static_cast<int64_t>(key));
  }
  // Under the long double comparator a NaN key compares less than any number, so NaN lines come
  // first and keep their order among themselves.
  const std::vector<size_t> order =
      wholeKeys.size() == keys.size()
          ? StableOrder(wholeKeys, std::less<int64_t>())
          : StableOrder(keys, [](long double a, long double b) { return !std::isnan(b) && (std::isnan(a) || a < b); });
  SetTextResult(engine, JoinInOrder(lines, order));
}

void Shuffle(TNuraEngine& engine, CommandId) {
  std::vector<std::string> lines = SplitLines(PopText(engine));
  // Uses the same JoinLines line rules as the sorts.
  ShuffleLines(lines);
  SetValueOnly(engine, JoinLines(lines));
}

void Reverse(TNuraEngine& engine, CommandId) {
  // Reversal goes through the CSV table, so the rows are whole CSV records rather than raw lines.
  TCsvDb db;
  db.SetCsvText(PopText(engine));
  db.ReverseRows();
  SetTextResult(engine, db.GetCsvText());
}

void InsertLineCommand(TNuraEngine& engine, CommandId) {
  // Arguments are popped in reverse order: the new line, then the index, then the text.
  const std::string line = PopText(engine);
  const int32_t index = PopInteger(engine);
  std::vector<std::string> lines = SplitLines(PopText(engine));
  InsertLine(lines, index, line);
  SetValueOnly(engine, JoinLines(lines));
}

void DeleteLine(TNuraEngine& engine, CommandId) {
  const int32_t index = PopInteger(engine);
  std::vector<std::string> lines = SplitLines(PopText(engine));
  // The index is zero-based; an index out of range leaves the text unchanged.
  if (index >= 0 && static_cast<size_t>(index) < lines.size()) lines.erase(lines.begin() + index);
  SetValueOnly(engine, JoinLines(lines));
}

// ---- typed memory ----

NodePtr PopBinaryVariable(TNuraEngine& engine, CommandId id) {
  // The argument is taken as a raw variable name, and an unknown name raises an argument error.
  const std::string name = PopRawWord(engine);
  NodePtr node = FindWord(engine, name);
  if (!node) RaiseArgumentError(engine, id, SJ("未定義の変数が指定されました。"));
  return node;
}

std::string PopFormatName(TNuraEngine& engine) {
  std::string name = PopText(engine);
  for (char& c : name) {
    // Only ASCII letters are uppercased, so "dword" matches "DWORD".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// Offsets are one-based: offset 1 reads byte 0, and so do 0 and negative offsets. An unknown
// format returns after all arguments are popped and sets no result. A field past the end raises
// ERangeError, and numbers come back as integer text annotated "e".
void BinaryGet(TNuraEngine& engine, CommandId id) {
  const TBinaryFormat format = BinaryFormatOf(PopFormatName(engine));
  const int64_t offset = TruncToInt64(PopNumber(engine));
  const NodePtr node = PopBinaryVariable(engine, id);
  if (format == TBinaryFormat::None) return;
  long double number = 0;
  std::string text;
  if (!ReadBinaryField(node->Value(), offset < 2 ? 0 : offset - 1, format, number, text))
    throw ERangeError();
  switch (format) {
    case TBinaryFormat::Char: SetTextResult(engine, text); break;
    case TBinaryFormat::CString: SetValueOnly(engine, text); break;
    default: SetResult(engine, std::to_string(static_cast<int64_t>(number)), "e"); break;
  }
}

void BinarySet(TNuraEngine& engine, CommandId id) {
  const TBinaryFormat format = BinaryFormatOf(PopFormatName(engine));
  const int64_t offset = TruncToInt64(PopNumber(engine));
  const NodePtr node = PopBinaryVariable(engine, id);
  const std::string value = PopText(engine);
  // Unlike BinaryGet, offsets are not clamped here: offset 0 becomes start -1, which FieldFits
  // rejects, so a range error follows.
  if (format == TBinaryFormat::None) return;
  const bool numeric = format != TBinaryFormat::Char && format != TBinaryFormat::CString;
  const long double number = numeric ? TextToNumber(value) : 0;
  if (!WriteBinaryField(node->MutableValue(), offset - 1, format, number, value)) throw ERangeError();
}

// Char, Byte and CString all need at least one byte.
size_t FieldSize(TBinaryFormat format) {
  switch (format) {
    case TBinaryFormat::Word: return 2;
    case TBinaryFormat::DWord:
    case TBinaryFormat::Int: return 4;
    default: return 1;
  }
}

// Start is checked against the length first so that data.size() - start cannot wrap. With 4 bytes,
// start 2 and size 4, the test 4 <= 2 fails.
bool FieldFits(const std::string& data, int64_t start, size_t size) {
  return start >= 0 && static_cast<uint64_t>(start) <= data.size() &&
         size <= data.size() - static_cast<size_t>(start);
}

// The number truncated, checked against [low, high].
int64_t CheckedInteger(long double number, int64_t low, int64_t high) {
  // 300.7 becomes 300 before the range check.
  const int64_t value = TruncToInt64(number);
  if (value < low || value > high) throw ERangeError();
  return value;
}

}  // namespace

// Makes n + 1 swaps of two random positions, which may be the same position. The limit check is
// there because RandomBelow takes a 32-bit bound.
void ShuffleLines(std::vector<std::string>& lines) {
  const size_t n = lines.size();
  if (n == 0) return;
  if (n > UINT32_MAX) throw ERangeError();
  for (size_t round = 0; round <= n; ++round) {
    const uint32_t a = RandomBelow(static_cast<uint32_t>(n));
    const uint32_t b = RandomBelow(static_cast<uint32_t>(n));
    std::swap(lines[a], lines[b]);
  }
}

// An index past the end pads the list with empty strings first. With 2 lines and index 5, three
// empties are added and the new line lands at position 5. CheckGrowth vets the added strings' size
// before resize.
void InsertLine(std::vector<std::string>& lines, int32_t index, const std::string& line) {
  if (index < 0) return;
  const size_t at = static_cast<size_t>(index);
  if (at > lines.size()) {
    CheckGrowth((at - lines.size()) * sizeof(std::string));
    lines.resize(at);
  }
  lines.insert(lines.begin() + index, line);
}

// The names must match exactly in uppercase; anything else gives None.
TBinaryFormat BinaryFormatOf(const std::string& upperName) {
  if (upperName == "CHAR") return TBinaryFormat::Char;
  if (upperName == "BYTE") return TBinaryFormat::Byte;
  if (upperName == "WORD") return TBinaryFormat::Word;
  if (upperName == "DWORD") return TBinaryFormat::DWord;
  if (upperName == "INT") return TBinaryFormat::Int;
  if (upperName == "CHAR*") return TBinaryFormat::CString;
  return TBinaryFormat::None;
}

// Bytes are read little-endian: bytes 01 02 as WORD give 0x0201, which is 513. Four FF bytes give
// -1 as INT but 4294967295 as DWORD. CHAR* reads up to the first NUL or the end of the data.
bool ReadBinaryField(const std::string& data, int64_t start, TBinaryFormat format,
                     long double& number, std::string& text) {
  if (format == TBinaryFormat::None || !FieldFits(data, start, FieldSize(format))) return false;
  const size_t at = static_cast<size_t>(start);
  if (format == TBinaryFormat::Char) {
    text = data.substr(at, 1);
    return true;
  }
  if (format == TBinaryFormat::CString) {
    const size_t end = data.find('\0', at);
    text = data.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return true;
  }
  uint32_t value = 0;
  const size_t size = FieldSize(format);
  for (size_t i = 0; i < size; ++i)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
  number = format == TBinaryFormat::Int ? static_cast<long double>(static_cast<int32_t>(value))
                                        : static_cast<long double>(value);
  return true;
}

bool WriteBinaryField(std::string& data, int64_t start, TBinaryFormat format,
                      long double number, const std::string& text) {
  if (format == TBinaryFormat::None) return false;
  // The text and its NUL must fit inside the existing data; the data never grows.
  if (format == TBinaryFormat::CString) {
    if (!FieldFits(data, start, text.size() + 1)) return false;
    const size_t at = static_cast<size_t>(start);
    std::copy(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    data[at + text.size()] = '\0';
    return true;
  }
  uint64_t value = 0;
  // BYTE wraps modulo 256, so 300 becomes 44 and -1 becomes 255. WORD accepts 0 to 4294967295 but
  // keeps the low 16 bits, so 70000 becomes 4464. INT stores its 32-bit two's complement. CHAR
  // writes the first byte of the text.
  switch (format) {
    case TBinaryFormat::Char: value = text.empty() ? 0 : static_cast<unsigned char>(text[0]); break;
    case TBinaryFormat::Byte: value = static_cast<uint64_t>(TruncToInt64(number)) & 0xFF; break;
    case TBinaryFormat::Word: value = CheckedInteger(number, 0, UINT32_MAX) & 0xFFFF; break;
    case TBinaryFormat::DWord: value = CheckedInteger(number, 0, UINT32_MAX); break;
    default: value = static_cast<uint32_t>(CheckedInteger(number, INT32_MIN, INT32_MAX)); break;
  }
  const size_t size = FieldSize(format);
  // The range checks above run before the fit check, so a bad number raises ERangeError even when
  // the offset is also bad.
  if (!FieldFits(data, start, size)) return false;
  for (size_t i = 0; i < size; ++i)
    data[static_cast<size_t>(start) + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return true;
}

constexpr CommandEntry kArrayCommands[] = {
    {CommandId::Sort, SortText},
    {CommandId::NumberSort, SortNumbers},
    {CommandId::Reverse, Reverse},
    {CommandId::InsertLine, InsertLineCommand},
    {CommandId::DeleteLine, DeleteLine},
    {CommandId::Shuffle, Shuffle},
    {CommandId::BinaryGet, BinaryGet},
    {CommandId::BinarySet, BinarySet},
};

// Registered without a use argument, unlike the date table.
void RegisterArrayCommands() { RegisterCommandTable(kArrayCommands); }

}  // namespace nura
