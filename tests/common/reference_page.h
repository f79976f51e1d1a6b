// The reference pages of docs/ (commands.md, objects.md) are made by tests
// from what the program registers and from the one-line texts kept in
// tables beside the code (*_reference.tsv); the tests fail when the
// committed page is not what they make.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nura::test {

// One table file: the family it describes (or "variables", "objects"), the
// title of its section, and its lines in order, each a name and what it
// does. An "@group" line opens a new group of the lines after it.
struct TReferenceLine {
  std::string group;
  std::string name;
  std::string text;
};
struct TReferenceTable {
  std::string path;  // relative to the source folder
  std::string family;
  std::string title;
  std::vector<TReferenceLine> lines;
};

TReferenceTable ReadReferenceTable(const std::filesystem::path& file);

// The problems of a table's lines: a line without a text or with a "|",
// which would break the page's table; one per line, empty when none.
std::string BadReferenceLines(const TReferenceTable& table);

// True when docs/`page` holds `made`. With NURA_WRITE_REFERENCE=1 in the
// environment the page is written anew first.
bool ReferencePageIsCurrent(const std::string& page, const std::string& made);

}  // namespace nura::test
