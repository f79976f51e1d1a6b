#include "common/reference_page.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nura::test {
namespace {

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TReferenceTable ReadReferenceTable(const std::filesystem::path& file) {
  TReferenceTable table;
  table.path = std::filesystem::relative(file, NURA_SOURCE_DIR).string();
  std::ifstream in(file);
  std::string line, group;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string key = Trimmed(line.substr(0, tab));
    const std::string value = tab == std::string::npos ? "" : Trimmed(line.substr(tab + 1));
    if (key == "@family") {
      table.family = value;
    } else if (key == "@title") {
      table.title = value;
    } else if (key == "@group") {
      group = value;
    } else {
      table.lines.push_back({group, key, value});
    }
  }
  return table;
}

std::string BadReferenceLines(const TReferenceTable& table) {
  std::string bad;
  for (const TReferenceLine& line : table.lines) {
    if (line.text.empty() || line.text.find('|') != std::string::npos) bad += table.path + ": " + line.name + "\n";
  }
  return bad;
}

bool ReferencePageIsCurrent(const std::string& page, const std::string& made) {
  const std::filesystem::path file = std::filesystem::path(NURA_SOURCE_DIR) / "docs" / page;
  if (const char* write = std::getenv("NURA_WRITE_REFERENCE"); write && std::string(write) == "1") {
    std::ofstream(file, std::ios::binary) << made;
  }
  return ReadWhole(file) == made;
}

}  // namespace nura::test
