#include "commands/table_operand.h"

#include <memory>
#include <vector>

#include "support/csv_db.h"
#include "engine/table_access.h"

namespace nura {

namespace {

// What "A#row#column" reads of a row: a cell, or with no column the row's
// only cell when it has one, else the row as a CSV line.
std::string CellOf(const TCsvCells& cells, int column) {
  if (column >= 0) return std::string(cells.GetCell(column));
  return cells.Count() == 1 ? std::string(cells.GetCell(0)) : cells.GetCsvLine();
}

// A table text's rows, found once while the text stays as it is, and the
// last row read, parsed: reading a cell then costs its row at most, and
// reading along a row nothing more.
class TKeptTable : public TTextForm {
 public:
  explicit TKeptTable(std::string_view text) : starts_(CsvRowStarts(text)) {}

  // Row `row` of `text` (the text the rows were found in), nil out of
  // range; valid until the next call.
  const TCsvCells* Row(std::string_view text, int row) {
    if (row < 0 || static_cast<size_t>(row) >= starts_.size()) return nullptr;
    if (row != lastRow_) {
      last_.Clear();
      size_t at = starts_[static_cast<size_t>(row)];
      last_.ParseLine(text, at);
      lastRow_ = row;
    }
    return &last_;
  }

 private:
  std::vector<size_t> starts_;
  int lastRow_ = -1;
  TCsvCells last_;
};

}  // namespace

std::string ReadTableCell(const std::string& table, int row, int column) {
  TCsvDb db;
  db.SetCsvText(table);
  if (row < 0 || row >= db.RowCount()) return "";
  const TCsvCells* cells = db.GetRow(row);
  return cells ? CellOf(*cells, column) : "";
}

std::string ReadVariableTableCell(const THashNode& variable, int row, int column, bool keep) {
  if (row < 0) return "";
  const std::string& text = variable.Value();
  if (!keep) return ReadTableCell(text, row, column);
  auto* table = dynamic_cast<TKeptTable*>(variable.KeptTextForm());
  if (!table) {
    auto made = std::make_unique<TKeptTable>(text);
    table = made.get();
    variable.KeepTextForm(std::move(made));
  }
  const TCsvCells* cells = table->Row(text, row);
  return cells ? CellOf(*cells, column) : "";
}

void WriteTableCell(std::string& table, int row, int column, const std::string& value) {
  if (row < 0) return;
  TCsvDb db;
  db.SetCsvText(table);
  if (column >= 0) {
    db.SetCell(column, row, value);
  } else {
    db.SetRowCsvLine(row, value);
  }
  table = db.GetCsvText();
}

void RegisterTableAccess() { SetTableAccess(WriteTableCell, ReadVariableTableCell); }

}  // namespace nura
