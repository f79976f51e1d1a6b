// Access to a variable's value as a CSV table ("A#row#column"). The table
// type lives with the table commands; they install these functions, so
// the engine reads and writes cells without depending on them.
#pragma once

#include <string>

namespace nura {

class THashNode;

// Replaces row `row` (column < 0) or the cell `row`,`column` of the CSV
// text `table` by `value`.
using TableCellWriter = void (*)(std::string& table, int row, int column, const std::string& value);
// Row `row` (column < 0: its only cell when it has one, else the row's
// text) or the cell `row`,`column` of the value of `variable`; empty out
// of range. With `keep` the reader may keep the text's parsed form beside
// it (THashNode::KeepTextForm); without, it reads the text anew.
using TableCellReader = std::string (*)(const THashNode& variable, int row, int column, bool keep);

void SetTableAccess(TableCellWriter writer, TableCellReader reader);
TableCellWriter GetTableCellWriter();
TableCellReader GetTableCellReader();

// The row or column an index text names ("A#row#column"): -1 for a text
// that is no integer from 0 on.
int TableIndex(const std::string& text);
// What "A#row#column" reads of the variable `variable` (column < 0: the
// row): empty for a row below 0 or without the table commands. `keep` as
// the reader takes it.
std::string TableCell(const THashNode& variable, int row, int column, bool keep);

}  // namespace nura
