#include "commands/table_operand.h"

#include <gtest/gtest.h>

namespace nura {
namespace {

TEST(TableOperand, RowsAndCells) {
  const std::string table = "a,b,c\r\nd\r\n\"x,y\",z\r\n";
  EXPECT_EQ(ReadTableCell(table, 0, -1), "a,b,c");
  EXPECT_EQ(ReadTableCell(table, 1, -1), "d");   // a row of one cell is that cell
  EXPECT_EQ(ReadTableCell(table, 2, 0), "x,y");
  EXPECT_EQ(ReadTableCell(table, 0, 2), "c");
  EXPECT_EQ(ReadTableCell(table, 0, 7), "");
  EXPECT_EQ(ReadTableCell(table, 9, -1), "");
  EXPECT_EQ(ReadTableCell(table, -1, 0), "");
}

TEST(TableOperand, WritesRowsAndCells) {
  std::string table = "a,b\r\nc,d\r\n";
  WriteTableCell(table, 1, 0, "x");
  EXPECT_EQ(ReadTableCell(table, 1, -1), "x,d");
  WriteTableCell(table, 0, -1, "p,q,r");
  EXPECT_EQ(ReadTableCell(table, 0, 2), "r");
  WriteTableCell(table, 3, 1, "z");  // rows are added up to it
  EXPECT_EQ(ReadTableCell(table, 3, 1), "z");
}

// A variable's table read through the rows kept beside its text reads as
// the text read anew, whatever changes the text between the readings.
TEST(TableOperand, KeptRowsFollowEveryChangeOfTheText) {
  THashNode variable;
  variable.SetValue("a,b,c\r\n\"x,\r\ny\",z\r\n\r\nlast");
  const auto sameAsAnew = [&](const char* step) {
    const std::string text = variable.Value();
    for (int row = -1; row < 7; ++row) {
      for (int column = -1; column < 4; ++column) {
        ASSERT_EQ(ReadVariableTableCell(variable, row, column, true), ReadTableCell(text, row, column))
            << step << " " << row << "," << column;
      }
    }
    // Reading the same row again, and rows back and forth.
    ASSERT_EQ(ReadVariableTableCell(variable, 1, 0, true), ReadTableCell(text, 1, 0)) << step;
    ASSERT_EQ(ReadVariableTableCell(variable, 0, 1, true), ReadTableCell(text, 0, 1)) << step;
  };
  sameAsAnew("first");
  variable.MutableValue() += "\r\nadded,row";
  sameAsAnew("appended");
  WriteTableCell(variable.MutableValue(), 1, 1, "new");
  sameAsAnew("cell written");
  variable.SetValue("1,2\r\n3,4");
  sameAsAnew("replaced");
  variable.SetWhole(12345);
  sameAsAnew("a number");
  variable.SetNumber(0.25L);
  sameAsAnew("a fraction");
  THashNode other;
  other.SetValue("p,q\r\nr");
  variable.Assign(other);
  sameAsAnew("assigned");
  THashNode moved(std::move(variable));
  EXPECT_EQ(ReadVariableTableCell(moved, 0, 1, true), "q");
  variable = std::move(moved);
  sameAsAnew("moved back");
  // Read anew, the kept rows are left alone.
  EXPECT_EQ(ReadVariableTableCell(variable, 1, -1, false), "r");
  sameAsAnew("read anew");
}

}  // namespace
}  // namespace nura
