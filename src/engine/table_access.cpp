#include "engine/table_access.h"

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
    return std::stoi(text);
  }
  const std::string trimmed = TrimText(text);
  if (trimmed.empty() || !IsNumericText(trimmed)) return -1;
  const long double value = TextToNumber(trimmed);
  if (value != static_cast<long double>(static_cast<long long>(value)) || value < 0 || value > 2147483647.0L) {
    return -1;
  }
  return static_cast<int>(value);
}

std::string TableCell(const THashNode& variable, int row, int column, bool keep) {
  return g_reader && row >= 0 ? g_reader(variable, row, column, keep) : "";
}

}  // namespace nura
