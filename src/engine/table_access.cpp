/*
 * Keeps the installed table cell writer and reader in file-scope pointers, hands them back through
 * the getters, and turns index text into a row or column number. TableCell only calls the
 * installed reader, so until SetTableAccess installs one, every read is empty.
 */
#include "engine/table_access.h"

#include "engine/number_format.h"
#include "engine/sjis_text.h"

namespace nura {
namespace {

TableCellWriter g_writer = nullptr;
TableCellReader g_reader = nullptr;

}  // namespace

void SetTableAccess(TableCellWriter writer, TableCellReader reader) {
  g_writer = writer;
  g_reader = reader;
}

TableCellWriter GetTableCellWriter() { return g_writer; }
TableCellReader GetTableCellReader() { return g_reader; }

int TableIndex(const std::string& text) {
  // Plain digits, the commonest, read at once.
  if (!text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos) {
    // Nine digits at most stay below INT32_MAX, so stoi cannot overflow here; "007" gives 7.
    return std::stoi(text);
  }
  const std::string trimmed = TrimText(text);
  if (trimmed.empty() || !IsNumericText(trimmed)) return -1;
  // A whole number, told without switching the x87 rounding mode.
  int64_t whole = 0;
  if (!ReadWholeNumber(TextToNumber(trimmed), whole) || whole < 0 || whole > INT32_MAX) return -1;
  return static_cast<int>(whole);
}

std::string TableCell(const THashNode& variable, int row, int column, bool keep) {
  return g_reader && row >= 0 ? g_reader(variable, row, column, keep) : "";
}

}  // namespace nura
