/*
 * Reads, edits and writes comma-separated tables held as Shift-JIS bytes, where a lead byte always
 * carries the next byte with it. A row is a TCsvCells that keeps every cell's text back to back in
 * one string and, per cell, the offset where that text ends, so each edit moves the later offsets
 * by the change in length. A table, TCsvDbBase, owns its rows through pointers that may be null
 * for rows never filled. Text comes in through ReadCell, ParseLine and WalkCsvRows and goes out
 * through AppendCsvCell, padded to the widest row. Sorting, searching, reshaping and grid exchange
 * all work on those rows, and CheckGrowth is asked with a byte estimate before large resizes.
 */
#include "support/csv_db.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "support/date_time.h"
#include "support/wildcard.h"
#include "engine/errors.h"
#include "engine/sjis_text.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// Byte classes for the reader's fast copy loop.
enum : unsigned char { kPlain = 0, kLead = 1, kStop = 2 };

// Built once, on first use. A lead byte is classed so that the copy loop takes its trail byte
// without classifying it.
const std::array<unsigned char, 256>& ReaderClasses() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
      if (IsSjisLead(static_cast<unsigned char>(c))) t[c] = kLead;
    t['"'] = t[','] = t['\r'] = t['\n'] = kStop;
    return t;
  }();
  return table;
}

// Every byte up to 32 counts as blank, so tabs and other control bytes are trimmed as well as
// spaces.
bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 32; }

// A cell made only of blanks gives an empty view.
std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlankByte(s[b])) ++b;
  while (e > b && IsBlankByte(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads one cell at `p` and appends its text to `out`; returns true when
// the cell was opened with a double quote.
bool ReadCell(std::string_view s, size_t& p, std::string& out) {
  // Only plain spaces are skipped before the opening quote. A tab before a quote leaves the cell
  // unquoted, and the quote is then read as text.
  const auto& cls = ReaderClasses();
  const size_t n = s.size();
  while (p < n && s[p] == ' ') ++p;
  bool quoted = false;
  if (p < n && s[p] == '"') {
    ++p;
    quoted = true;
  }
  while (p < n) {
    size_t q = p;
    while (q < n) {
      const unsigned char t = cls[static_cast<unsigned char>(s[q])];
      // A lead byte that is the last byte of the input takes only itself, so `q` never passes `n`.
      if (t == kPlain) ++q;
      else if (t == kLead) q += q + 1 < n ? 2 : 1;
      else break;
    }
    out.append(s.data() + p, q - p);
    p = q;
    if (p >= n) break;
    const char c = s[p];
    if (c == '"') {
      // A doubled quote gives one quote, in quoted and unquoted cells alike.
      if (p + 1 < n && s[p + 1] == '"') {
        out += '"';
        p += 2;
        continue;
      }
      size_t after = p + 1;
      while (after < n && s[after] == ' ') ++after;
      // A quote followed only by spaces and then the end, CR, LF or a comma closes the cell. Any
      // other quote is kept as text: `"a"b",` reads as a"b.
      if (after >= n || s[after] == '\r' || s[after] == '\n' || s[after] == ',') {
        ++p;  // a closing quote: the cursor stays right after it
        break;
      }
      out += '"';
      ++p;
      continue;
    }
    // In a quoted cell, commas, CR and LF are text, so one cell can run over several lines.
    if (!quoted) break;  // ",", CR or LF ends an unquoted cell
    out += c;
    ++p;
  }
  // One comma after the cell is stepped over, so `p` rests on the next cell or on the line end,
  // which the caller handles.
  if (p < n && s[p] == ',') ++p;
  return quoted;
}

// Scans a cell for what the writer must quote: a double quote, or a
// comma, CR, LF or "ID" at a character start.
void ScanForQuoting(std::string_view cell, bool& hasQuote, bool& special) {
  // The scan stops at the first quote, since such a cell is quoted and has its quotes doubled
  // whatever else it holds.
  hasQuote = special = false;
  for (size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (IsSjisLead(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '"') {
      hasQuote = true;
      return;
    } else if (c == ',' || c == '\r' || c == '\n' ||
               (c == 'I' && i + 1 < cell.size() && cell[i + 1] == 'D')) {
      special = true;
    }
  }
}

}  // namespace

// Examples: a"b is written as "a""b", a,b as "a,b", and abc as it is. An empty cell writes
// nothing.
void AppendCsvCell(std::string& out, std::string_view cell) {
  bool hasQuote, special;
  ScanForQuoting(cell, hasQuote, special);
  if (hasQuote) {
    out += '"';
    for (char c : cell) {
      out += c;
      if (c == '"') out += '"';  // never a trail byte, so safe byte-wise
    }
    out += '"';
  } else if (special) {
    out += '"';
    out.append(cell);
    out += '"';
  } else {
    out.append(cell);
  }
}

namespace {

// Returns the line without its end and leaves `pos` after it. CRLF, CR and LF each end one line,
// while LF followed by CR ends two.
std::string_view LineAt(std::string_view text, size_t& pos) {
  const size_t start = pos;
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
  std::string_view line = text.substr(start, pos - start);
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return line;
}

}  // namespace

// ---------------------------------------------------------------- rows

std::string_view TCsvCells::GetCell(int i) const {
  // Out of range gives an empty view. The view points into `data_`, so any change to the row makes
  // it invalid.
  if (i < 0 || i >= Count()) return {};
  const size_t b = Begin(static_cast<size_t>(i));
  return std::string_view(data_).substr(b, ends_[static_cast<size_t>(i)] - b);
}

// Each cell adds one entry to `ends_`, the running end of the text so far.
void TCsvCells::Add(std::string_view text) {
  data_.append(text);
  ends_.push_back(data_.size());
}

void TCsvCells::Clear() {
  data_.clear();
  ends_.clear();
}

// Missing cells are added empty, ending where the text already ends. Growth is checked only when
// more than one cell is added.
void TCsvCells::PadTo(size_t count) {
  if (count <= ends_.size()) return;
  if (count > ends_.size() + 1) CheckGrowth(count * sizeof(size_t));
  ends_.resize(count, data_.size());
}

// Called after the text of cell `from` grew or shrank by `delta`, so the cells after it keep their
// own text.
void TCsvCells::ShiftEnds(size_t from, std::ptrdiff_t delta) {
  for (size_t k = from; k < ends_.size(); ++k)
    ends_[k] = static_cast<size_t>(static_cast<std::ptrdiff_t>(ends_[k]) + delta);
}

void TCsvCells::SetCell(int i, std::string_view text) {
  if (i < 0) return;
  const auto idx = static_cast<size_t>(i);
  PadTo(idx + 1);
  // The copy also keeps the text whole if `replace` reallocates `data_`.
  const std::string copy(text);  // `text` may point into this row
  const size_t b = Begin(idx), e = ends_[idx];
  data_.replace(b, e - b, copy);
  // Example: cells "ab" and "c" have ends {2,3}. Setting cell 0 to "xyz" gives the text "xyzc" and
  // a delta of +1, so the ends become {3,4}.
  ShiftEnds(idx, static_cast<std::ptrdiff_t>(copy.size()) - static_cast<std::ptrdiff_t>(e - b));
}

void TCsvCells::InsertCell(int i, std::string_view text) {
  if (i < 0) return;
  const auto idx = static_cast<size_t>(i);
  // The row is padded only up to `idx`, so inserting at Count() appends a cell.
  PadTo(idx);
  const std::string copy(text);
  const size_t b = Begin(idx);
  data_.insert(b, copy);
  // The new end starts at the cell's begin, and the shift below turns it into its own end. With
  // "ab","c" {2,3}, inserting "zz" at 1 gives {2,2,3} and then {2,4,5}.
  ends_.insert(ends_.begin() + i, b);
  ShiftEnds(idx, static_cast<std::ptrdiff_t>(copy.size()));
}

void TCsvCells::DeleteCell(int i) {
  // Indexes out of range are ignored.
  if (i < 0 || i >= Count()) return;
  const auto idx = static_cast<size_t>(i);
  const size_t b = Begin(idx), e = ends_[idx];
  data_.erase(b, e - b);
  ends_.erase(ends_.begin() + i);
  ShiftEnds(idx, -static_cast<std::ptrdiff_t>(e - b));
}

void TCsvCells::MoveCell(int from, int to) {
  if (from < 0 || to < 0 || from == to) return;
  // Padding first lets a move to or from beyond the end work on empty cells. The text is copied
  // before the delete would invalidate the view.
  PadTo(static_cast<size_t>(std::max(from, to)) + 1);
  const std::string moved(GetCell(from));
  DeleteCell(from);
  // `to` counts after the removal: moving 0 to 2 in [a,b,c] gives [b,c,a].
  InsertCell(to, moved);
}

// Each line becomes one cell. A final line end adds no cell, but a blank line in the middle adds
// an empty one.
void TCsvCells::AddStrings(std::string_view lines) {
  size_t pos = 0;
  while (pos < lines.size()) Add(LineAt(lines, pos));
}

int TCsvCells::FieldIndex(std::string_view name) const {
  // An empty name never matches, even when the row holds an empty cell.
  if (name.empty()) return -1;
  for (int i = 0; i < Count(); ++i)
    if (GetCell(i) == name) return i;
  return -1;
}

// Cells made only of blanks are dropped from the end, and the text is cut back to the start of
// each removed cell.
void TCsvCells::TrimTrailingBlanks() {
  while (!ends_.empty() && TrimView(GetCell(Count() - 1)).empty()) {
    ends_.pop_back();
    data_.resize(Begin(ends_.size()));
  }
}

std::string TCsvCells::GetCsvLine() const {
  std::string out;
  AppendCsvLine(out, Count());
  return out;
}

// `width` may exceed Count(). The missing cells are written empty, so every line gets the same
// number of commas.
void TCsvCells::AppendCsvLine(std::string& out, int width) const {
  for (int c = 0; c < width; ++c) {
    if (c > 0) out += ',';
    AppendCsvCell(out, GetCell(c));
  }
}

void TCsvCells::ParseLine(std::string_view s, size_t& p) {
  // Cells are collected in reused buffers and copied once into the row,
  // so that a row costs one allocation for its text and one for its ends.
  thread_local std::string text;
  thread_local std::vector<size_t> ends;
  // Cells are appended to those the row already holds, so callers that want a fresh row clear it
  // first.
  text.assign(data_);
  ends.assign(ends_.begin(), ends_.end());
  // Reads cells until the line end. A comma that ends the input or the line adds no empty cell, so
  // "a,b," gives two cells, while an empty line gives one empty cell.
  do {
    const size_t start = text.size();
    const bool quoted = ReadCell(s, p, text);
    // Trim the cell in place.
    size_t end = text.size();
    while (end > start && IsBlankByte(text[end - 1])) --end;
    // Quoted cells are trimmed too, with blank bytes as IsBlankByte counts them.
    text.resize(end);
    size_t first = start;
    while (first < end && IsBlankByte(text[first])) ++first;
    if (first > start) text.erase(start, first - start);
    // A quote pair around an unquoted cell (blank-padded) is dropped; a
    // quoted cell has lost its own quotes already, so what is left of its
    // text is kept as written.
    if (!quoted && text.size() - start > 1 && text[start] == '"' && text.back() == '"') {
      text.pop_back();
      text.erase(start, 1);
    }
    ends.push_back(text.size());
  } while (p < s.size() && s[p] != '\r' && s[p] != '\n');
  // The reused buffers keep their capacity, so only the row's own strings allocate.
  data_.assign(text);
  ends_.assign(ends.begin(), ends.end());
}

// ---------------------------------------------------------------- table

int TCsvDbBase::ColCount() const {
  // Null rows count as zero cells. Each call walks every row.
  int width = 0;
  for (const auto& row : rows_)
    if (row) width = std::max(width, row->Count());
  return width;
}

std::string_view TCsvDbBase::GetCell(int col, int row) const {
  const TCsvCells* r = GetRow(row);
  return r ? r->GetCell(col) : std::string_view();
}

void TCsvDbBase::CheckGrowthTo(int64_t rows, int64_t cols, bool newRows) const {
  // Only new rows need the width of the others. A cell costs its end
  // offset in memory, a row its pointer and its line end.
  const int64_t width = newRows ? std::max<int64_t>(ColCount(), cols) : cols;
  // Example on a 64-bit build: 100 rows at width 5 estimate 100 × 7 × 8 = 5600 bytes.
  CheckGrowth(static_cast<uint64_t>(std::max<int64_t>(RowCount(), rows)) * static_cast<uint64_t>(width + 2) *
              sizeof(size_t));
}

void TCsvDbBase::SetCell(int col, int row, std::string_view text) {
  if (row < 0 || col < 0) return;
  const TCsvCells* current = GetRow(row);
  // Growth is checked only when the cell lies beyond the row's end, or the row lies more than one
  // beyond the table. Writing at row RowCount() appends without a check.
  if (row > RowCount() || col > (current ? current->Count() : 0))
    CheckGrowthTo(int64_t{row} + 1, int64_t{col} + 1, row > RowCount());
  // Rows between the old end and `row` stay null until something is written to them.
  if (rows_.size() <= static_cast<size_t>(row)) rows_.resize(static_cast<size_t>(row) + 1);
  auto& r = rows_[static_cast<size_t>(row)];
  if (!r) r = std::make_unique<TCsvCells>();
  r->SetCell(col, text);
}

TCsvCells* TCsvDbBase::GetRow(int i) const {
  // May return null for an index in range, when that row was never filled.
  if (i < 0 || i >= RowCount()) return nullptr;
  return rows_[static_cast<size_t>(i)].get();
}

void TCsvDbBase::PutRow(int i, std::unique_ptr<TCsvCells> row) {
  if (i < 0) return;
  // A null row may be put. It replaces whatever was at `i`.
  if (i > RowCount()) CheckGrowthTo(int64_t{i} + 1, row ? row->Count() : 0, true);
  if (rows_.size() <= static_cast<size_t>(i)) rows_.resize(static_cast<size_t>(i) + 1);
  rows_[static_cast<size_t>(i)] = std::move(row);
}

void TCsvDbBase::SetRowCsvLine(int i, std::string_view line) {
  auto row = std::make_unique<TCsvCells>();
  size_t pos = 0;
  // Only the first line of `line` is read.
  row->ParseLine(line, pos);
  PutRow(i, std::move(row));
}

void TCsvDbBase::DeleteRow(int i) {
  if (i < 0 || i >= RowCount()) return;
  rows_.erase(rows_.begin() + i);
}

void TCsvDbBase::InsertColumn(int i, const TCsvCells* source) {
  if (i < 0) return;
  CheckGrowthTo(0, int64_t{i} + 1, false);
  // Cell `r` of `source` becomes the new cell of row `r`, so `source` holds a column laid out as a
  // row. Null rows get no cell.
  for (size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r])
      rows_[r]->InsertCell(i, source ? source->GetCell(static_cast<int>(r)) : std::string_view());
}

void TCsvDbBase::DeleteColumn(int i) {
  // Rows too short for `i`, and negative indexes, are left as they are.
  for (auto& row : rows_)
    if (row) row->DeleteCell(i);
}

void TCsvDbBase::MoveColumn(int from, int to) {
  if (from < 0 || to < 0 || from == to) return;
  CheckGrowthTo(0, int64_t{std::max(from, to)} + 1, false);
  for (auto& row : rows_)
    if (row) row->MoveCell(from, to);
}

void TCsvDbBase::ReverseRows() {
  auto first = rows_.begin();
  // With a header, row 0 stays on top.
  if (header && !rows_.empty()) ++first;
  std::reverse(first, rows_.end());
}

std::string TCsvDbBase::GetCsvText() const {
  const int width = ColCount();
  std::string out;
  size_t estimate = 0;
  // The estimate allows one comma per column and CRLF per row, plus a sixteenth for quotes.
  for (const auto& row : rows_)
    estimate += (row ? row->TextSize() : 0) + static_cast<size_t>(width) + 2;
  out.reserve(estimate + estimate / 16);
  for (const auto& row : rows_) {
    // Null rows become empty lines. Every line, the last included, ends in CRLF.
    if (row) row->AppendCsvLine(out, width);
    out += "\r\n";
  }
  return out;
}

namespace {

// Walks the rows of a CSV text as the reader reads them: `readRow(p)`
// reads the row that starts at `p` and leaves `p` at its line end.
template <class ReadRow>
void WalkCsvRows(std::string_view text, ReadRow&& readRow) {
  size_t p = 0;
  const size_t n = text.size();
  while (p < n) {
    readRow(p);
    // One CR (or comma) and then one LF are stepped over, so CRLF, CR and LF each end one row. An
    // empty line still yields a row, since ParseLine reads one empty cell there.
    if (p < n && (text[p] == '\r' || text[p] == ',')) ++p;
    if (p < n && text[p] == '\n') ++p;
  }
}

}  // namespace

void TCsvDbBase::SetCsvText(std::string_view text) {
  // A final line end adds no row, because the walk stops at the end of the text.
  Clear();
  WalkCsvRows(text, [&](size_t& p) {
    auto row = std::make_unique<TCsvCells>();
    row->ParseLine(text, p);
    rows_.push_back(std::move(row));
  });
}

std::vector<size_t> CsvRowStarts(std::string_view text) {
  std::vector<size_t> starts;
  TCsvCells scratch;
  // The walk matches SetCsvText's, so each offset is where the row of the same index begins,
  // quoted line breaks included.
  WalkCsvRows(text, [&](size_t& p) {
    starts.push_back(p);
    // Cleared because ParseLine appends to the cells already held.
    scratch.Clear();
    scratch.ParseLine(text, p);
  });
  return starts;
}

int TCsvDbBase::FieldIndex(std::string_view name) const {
  // Names are read from row 0 whether or not `header` is set.
  const TCsvCells* row0 = GetRow(0);
  return row0 ? row0->FieldIndex(name) : -1;
}

// A negative `col` searches every cell of each row. With a column, a null row reads as an empty
// cell, so an empty key can match it.
int TCsvDbBase::FindRow(std::string_view key, int col, int start) const {
  for (int r = std::max(start, 0); r < RowCount(); ++r) {
    if (col >= 0) {
      if (GetCell(col, r) == key) return r;
      continue;
    }
    const TCsvCells* row = GetRow(r);
    if (!row) continue;
    for (int c = 0; c < row->Count(); ++c)
      if (row->GetCell(c) == key) return r;
  }
  return -1;
}

int TCsvDbBase::FindRowContaining(std::string_view key, int col, int start) const {
  if (key.empty()) return -1;
  for (int r = std::max(start, 0); r < RowCount(); ++r) {
    if (col >= 0) {
      if (GetCell(col, r).find(key) != std::string_view::npos) return r;
    } else if (const TCsvCells* row = GetRow(r)) {
      // The row is searched as its CSV line, so the key can match across cells or writer quoting:
      // a,b matches a row with the cells a and b.
      if (row->GetCsvLine().find(key) != std::string::npos) return r;
    }
  }
  return -1;
}

int TCsvDbBase::FindRowWildcard(std::string_view pattern, int col, int start) const {
  TWString compiled(pattern);
  for (int r = std::max(start, 0); r < RowCount(); ++r) {
    if (col >= 0) {
      if (compiled.MatchWhole(GetCell(col, r))) return r;
    } else {
      const TCsvCells* row = GetRow(r);
      // A null row is matched as an empty line.
      if (compiled.MatchWhole(row ? row->GetCsvLine() : std::string())) return r;
    }
  }
  return -1;
}

void TCsvDbBase::JoinTable(int keyCol, const TCsvDbBase& other, int otherKeyCol) {
  // Taken before any cell is added, so every joined cell starts at the same column.
  const int width = ColCount();
  auto appendOther = [&](int row, const TCsvCells& from) {
    int c = width;
    for (int k = 0; k < from.Count(); ++k)
      if (k != otherKeyCol) SetCell(c++, row, from.GetCell(k));
  };
  int first = 0;
  if (header) {
    if (other.header && other.GetRow(0)) appendOther(0, *other.GetRow(0));
    first = 1;
  }
  // The other table's field-name row never joins; without the flag its
  // row 0 is data like any other.
  const int otherFirst = other.header ? 1 : 0;
  std::unordered_map<std::string_view, int> index;
  // Filled from the last row to the first, so for a repeated key the earliest row wins.
  for (int r = other.RowCount() - 1; r >= otherFirst; --r)
    index[other.GetCell(otherKeyCol, r)] = r;
  for (int r = first; r < RowCount(); ++r) {
    if (!GetRow(r)) continue;
    const auto hit = index.find(GetCell(keyCol, r));
    if (hit == index.end()) continue;
    if (const TCsvCells* from = other.GetRow(hit->second)) appendOther(r, *from);
  }
}

std::string TCsvDbBase::GetHtmlTable(std::string_view attributes) const {
  const int width = ColCount();
  std::string out = "<TABLE ";
  out.append(attributes);
  out += ">\r\n";
  for (int r = 0; r < RowCount(); ++r) {
    out += "<TR>";
    // Every row gets `width` cells, and missing ones are empty.
    for (int c = 0; c < width; ++c) {
      out += "<TD>";
      out.append(GetCell(c, r));
      out += "</TD>";
    }
    out += "</TR>\r\n";
  }
  out += "</TABLE>";
  return out;
}

// ---------------------------------------------------------------- sorts

namespace {

std::string_view TextKey(std::string_view cell) { return cell; }

long double NumberKey(std::string_view cell) { return TextToNumber(cell); }

TDateTimeValue DateKey(std::string_view cell) {
  TDateTimeValue value;
  // An unreadable date throws while keys are built, before any row moves. Blank edge rows are
  // already trimmed by then.
  if (!ParseDateTime(cell, value))
    throw EConvertDate("'" + std::string(cell) + SJ("' は正しい日付と時刻ではありません。"));
  return value;
}

// A strict weak order for every key type; a NaN number sorts first.
bool KeyLess(std::string_view a, std::string_view b) { return a < b; }
// All NaNs compare equal to each other and less than every number.
bool KeyLess(long double a, long double b) {
  if (std::isnan(b)) return false;
  if (std::isnan(a)) return true;
  return a < b;
}
bool KeyLess(const TDateTimeValue& a, const TDateTimeValue& b) { return a < b; }

template <typename Key>
struct SortItem {
  Key key;
  // The row's index in `rows_` when the sort began.
  size_t row;
};

// Top-down merge sort of [first, last]; ranges of at most 20 items are
// sorted by exchange selection, which does not keep equal keys in order.
template <typename Key>
void MergeSort(std::vector<SortItem<Key>>& items, std::vector<SortItem<Key>>& scratch, size_t first,
               size_t last) {
  // With at most 20 items the range is sorted by selection.
  if (last - first < 20) {
    for (size_t i = first; i < last; ++i) {
      size_t m = i;
      for (size_t j = i + 1; j <= last; ++j)
        if (KeyLess(items[j].key, items[m].key)) m = j;
      if (m != i) std::swap(items[i], items[m]);
    }
    return;
  }
  // Halves are summed so that `first + last` cannot overflow. For 21 and 41 the middle is 10 + 20
  // = 30.
  const size_t mid = first / 2 + last / 2;
  MergeSort(items, scratch, first, mid);
  MergeSort(items, scratch, mid + 1, last);
  size_t i = first, j = mid + 1, k = first;
  while (i <= mid && j <= last)
    scratch[k++] = KeyLess(items[j].key, items[i].key) ? items[j++] : items[i++];
  while (i <= mid) scratch[k++] = items[i++];
  while (j <= last) scratch[k++] = items[j++];
  for (k = first; k <= last; ++k) items[k] = scratch[k];
}

}  // namespace

template <typename Key>
void TCsvDbBase::SortRows(int col, Key (*keyOf)(std::string_view)) {
  // Blank rows at either end are dropped and the kept edge rows trimmed. Blank rows in the middle
  // are sorted as empty keys.
  TrimBlankRows();
  const size_t first = header ? 1 : 0;
  // Nothing to sort with fewer than two data rows, which also keeps `items.size() - 1` from
  // wrapping.
  if (rows_.size() <= first + 1) return;
  std::vector<SortItem<Key>> items;
  items.reserve(rows_.size() - first);
  for (size_t r = first; r < rows_.size(); ++r)
    items.push_back({keyOf(GetCell(col, static_cast<int>(r))), r});
  std::vector<SortItem<Key>> scratch(items.size());
  MergeSort(items, scratch, 0, items.size() - 1);
  std::vector<std::unique_ptr<TCsvCells>> sorted;
  sorted.reserve(rows_.size());
  for (size_t r = 0; r < first; ++r) sorted.push_back(std::move(rows_[r]));
  for (const auto& item : items) sorted.push_back(std::move(rows_[item.row]));
  // Rows are moved by pointer, so their cells are never copied.
  rows_ = std::move(sorted);
}

void TCsvDbBase::SortByText(int col) { SortRows<std::string_view>(col, TextKey); }
void TCsvDbBase::SortByNumber(int col) { SortRows<long double>(col, NumberKey); }
void TCsvDbBase::SortByDate(int col) { SortRows<TDateTimeValue>(col, DateKey); }

// ---------------------------------------------------------------- selection

void TCsvDbBase::CopyRowTo(TCsvDbBase& target, int i) const {
  const TCsvCells* row = GetRow(i);
  // A null row is copied as null, so row indexes keep matching.
  target.rows_.push_back(row ? std::make_unique<TCsvCells>(*row) : nullptr);
}

std::unique_ptr<TCsvDb> TCsvDbBase::PickupRows(int col, std::string_view text) const {
  auto result = std::make_unique<TCsvDb>();
  int first = 0;
  if (header) {
    CopyRowTo(*result, 0);
    first = 1;
  }
  // A negative column gives only the header row, if there is one.
  if (col < 0) return result;
  if (ContainsWildcard(text)) {
    TWString pattern(text);
    for (int r = first; r < RowCount(); ++r)
      if (pattern.MatchWhole(GetCell(col, r))) CopyRowTo(*result, r);
  } else {
    for (int r = first; r < RowCount(); ++r)
      if (SjisPosFrom(text, GetCell(col, r), 1) > 0) CopyRowTo(*result, r);
  }
  return result;
}

// ---------------------------------------------------------------- reshaping

void TCsvDbBase::Transpose() {
  const int width = ColCount();
  std::vector<std::unique_ptr<TCsvCells>> columns;
  columns.reserve(static_cast<size_t>(width));
  for (int c = 0; c < width; ++c) {
    auto row = std::make_unique<TCsvCells>();
    // Cells missing from short rows become empty cells.
    for (int r = 0; r < RowCount(); ++r) row->Add(GetCell(c, r));
    columns.push_back(std::move(row));
  }
  rows_ = std::move(columns);
  // Columns that end up blank at either edge are dropped. The `header` flag is left as it is.
  TrimBlankRows();
}

void TCsvDbBase::RemoveDuplicateRows(int col) {
  if (col < 0) {
    for (int r = 0; r < RowCount();) {
      if (FindRow(GetCell(col, r), col, r + 1) >= 0)
        DeleteRow(r);
      else
        ++r;
    }
    return;
  }
  // A row stays when no later row has the same cell: keep the last of each.
  std::unordered_map<std::string_view, size_t> last;
  for (size_t r = 0; r < rows_.size(); ++r) last[GetCell(col, static_cast<int>(r))] = r;
  std::vector<std::unique_ptr<TCsvCells>> kept;
  for (size_t r = 0; r < rows_.size(); ++r)
    if (last[GetCell(col, static_cast<int>(r))] == r) kept.push_back(std::move(rows_[r]));
  rows_ = std::move(kept);
}

void TCsvDbBase::TrimBlankRows() {
  // A row counts as blank when nothing is left after dropping its blank
  // trailing cells; the check leaves the kept edge rows trimmed that way.
  auto blank = [](std::unique_ptr<TCsvCells>& row) {
    // A null row counts as blank.
    if (!row) return true;
    row->TrimTrailingBlanks();
    return row->Count() == 0;
  };
  // Only edge rows are removed. Blank rows in the middle stay untrimmed.
  size_t top = 0;
  while (top < rows_.size() && blank(rows_[top])) ++top;
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(top));
  while (!rows_.empty() && blank(rows_.back())) rows_.pop_back();
}

// ---------------------------------------------------------------- grid

void TCsvDbBase::ShowInGrid(TCsvGridModel& grid, bool autoSize) const {
  const int rows = RowCount(), width = ColCount();
  // The grid gets one more row than the table, and that last row is cleared below.
  grid.SetSize(rows + 1, width);
  grid.SetFixed(1, 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c) grid.SetCell(c, r, std::string(GetCell(c, r)));
  for (int c = 0; c < width; ++c) grid.SetCell(c, rows, std::string());
  if (!autoSize) return;
  for (int c = 0; c < width; ++c) {
    int widest = 0;
    for (int r = 0; r < rows; ++r) {
      const std::string_view cell = GetCell(c, r);
      if (!cell.empty()) widest = std::max(widest, grid.TextWidth(std::string(cell)));
    }
    // A column with no text gets the grid's default width. Otherwise it gets the widest text plus
    // 5.
    grid.SetColWidth(c, widest > 0 ? widest + 5 : grid.DefaultColWidth());
  }
  // The height of the grid's font, bounded: a font of any size gives a row.
  const int fontHeight = std::clamp(grid.FontHeight(), -32767, 32767);
  grid.SetDefaultRowHeight(std::abs(fontHeight) + 4);
}

void TCsvDbBase::LoadFromGrid(const TCsvGridModel& grid) {
  // Writes every grid cell but clears nothing first, so table rows and cells beyond the grid
  // remain.
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c) SetCell(c, r, grid.GetCell(c, r));
}

}  // namespace nura
