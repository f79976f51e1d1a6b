// The command reference, docs/commands.md, is made from what the program
// registers: each command family's ids (by registering the families one at
// a time), their names and particle patterns from the vocabulary, the
// system variables with their defaults, and the one-line descriptions kept
// in a table beside each family's registration (`*_reference.tsv` under
// src/). The tests fail when a registered name has no line, a line names
// nothing registered, or the committed page differs from what is made.
// With NURA_WRITE_REFERENCE=1 the page is written anew:
//   NURA_WRITE_REFERENCE=1 build-asan/bin/test_app --gtest_filter='CommandReference.*'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/register_commands.h"
#include "engine/command_api.h"
#include "engine/vocabulary.h"
#include "platform/sjis.h"

namespace nura {

#define NURA_FAMILY(registerFamily) void registerFamily();
#include "app/command_families.inc"

namespace {

namespace fs = std::filesystem;

struct TFamily {
  std::string name;  // its Register...() function
  void (*registerFamily)();
};

const std::vector<TFamily>& Families() {
  static const std::vector<TFamily> families = {
#define NURA_FAMILY(registerFamily) {#registerFamily, &registerFamily},
#include "app/command_families.inc"
  };
  return families;
}

// One table file: the family (or "variables") it describes, the title of
// its section, and its lines in order, each a name and what it does. The
// variables' table opens a new group with each "@group" line.
struct TLine {
  std::string group;  // variables only
  std::string name;
  std::string text;
};
struct TTable {
  std::string path;  // relative to the source folder
  std::string family;
  std::string title;
  std::vector<TLine> lines;
};

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

TTable ReadTable(const fs::path& file) {
  TTable table;
  table.path = fs::relative(file, NURA_SOURCE_DIR).string();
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

// Every table under src/, in path order.
std::vector<TTable> ReadTables() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(NURA_SOURCE_DIR) / "src")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with("_reference.tsv")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<TTable> tables;
  for (const fs::path& file : files) tables.push_back(ReadTable(file));
  return tables;
}

// The ids that each family registers, the family whose handler wins (the
// last to register an id) owning it; the dispatcher's own words go with
// the control family, which reads the blocks they belong to.
std::map<std::string, std::vector<CommandId>> IdsByFamily() {
  std::map<CommandId, std::string> owner;
  for (const TFamily& family : Families()) {
    ClearCommandHandlers();
    family.registerFamily();
    for (const CommandId id : RegisteredCommandIds()) owner[id] = family.name;
  }
  RegisterAllCommands();
  for (const CommandId id : AllCommandIds())
    if (IsDispatcherCommand(id)) owner[id] = "RegisterControlCommands";
  std::map<std::string, std::vector<CommandId>> ids;
  for (const auto& [id, family] : owner)
    if (!IsUnnamedCommand(id)) ids[family].push_back(id);
  return ids;
}

// The names of each id, UTF-8, with their patterns, in registration order.
std::map<int, std::vector<std::pair<std::string, std::string>>> NamesById() {
  std::map<int, std::vector<std::pair<std::string, std::string>>> names;
  for (const BuiltinCommand& c : BuiltinCommands())
    names[c.id].emplace_back(SjisToUtf8(c.name), SjisToUtf8(c.pattern));
  return names;
}

std::string Anchor(const std::string& title) {
  std::string anchor;
  for (const char c : title) {
    if (std::isalnum(static_cast<unsigned char>(c))) anchor += static_cast<char>(std::tolower(c));
    else if (c == ' ' || c == '-') anchor += '-';
  }
  return anchor;
}

std::string NamesCell(const std::vector<std::pair<std::string, std::string>>& names) {
  std::string cell;
  for (const auto& [name, pattern] : names) {
    if (!cell.empty()) cell += ", ";
    cell += "`" + name + "`";
    if (!pattern.empty()) cell += " `" + pattern + "`";
  }
  return cell;
}

// What a variable's default is: its text, or where a computed one comes
// from.
std::string DefaultCell(const BuiltinVariable& v) {
  if (v.source != VariableDefault::kText) return "(set at start)";
  const std::string text = SjisToUtf8(v.value);
  return text.empty() ? "(empty)" : "`" + text + "`";
}

const char kPreface[] =
    "# Command reference\n"
    "\n"
    "Every command of the language with its particle pattern, and every system\n"
    "variable with its default, grouped by the family of commands that\n"
    "registers them. A pattern lists the arguments in order, each `?` followed\n"
    "by its particle: `移動` `?へ` is written `(10,20)へ移動`, `ファイルコピー`\n"
    "`?から,?へ` is written `「a.txt」から「b.txt」へファイルコピー`. A command\n"
    "leaves its result in `それ`. Names listed together are one command.\n"
    "\n"
    "This page is made from the vocabulary the program registers and the\n"
    "`*_reference.tsv` table beside each family's code; do not edit it by hand.\n"
    "`tests/app/command_reference_test.cpp` checks it and writes it anew with\n"
    "`NURA_WRITE_REFERENCE=1 build-asan/bin/test_app --gtest_filter='CommandReference.*'`.\n";

std::string MakeReference(const std::vector<TTable>& tables) {
  const auto ids = IdsByFamily();
  const auto names = NamesById();
  std::ostringstream contents, body;
  size_t commands = 0;
  for (const TFamily& family : Families()) {
    for (const TTable& table : tables) {
      if (table.family != family.name) continue;
      std::map<std::string, std::string> lines;
      for (const TLine& line : table.lines) lines[line.name] = line.text;
      const auto found = ids.find(family.name);
      const size_t count = found == ids.end() ? 0 : found->second.size();
      commands += count;
      contents << "- [" << table.title << "](#" << Anchor(table.title) << ") (" << count << ")\n";
      body << "\n## " << table.title << "\n\n| command | what it does |\n|---|---|\n";
      if (found == ids.end()) continue;
      for (const CommandId id : found->second) {
        const auto& idNames = names.at(IdNumber(id));
        body << "| " << NamesCell(idNames) << " | " << lines[idNames.front().first] << " |\n";
      }
    }
  }
  size_t variables = 0;
  std::string group;
  for (const TTable& table : tables) {
    if (table.family != "variables") continue;
    std::map<std::string, const BuiltinVariable*> byName;
    for (const BuiltinVariable& v : BuiltinVariables()) byName[SjisToUtf8(v.name)] = &v;
    contents << "- [" << table.title << "](#" << Anchor(table.title) << ") (" << BuiltinVariables().size()
             << ")\n";
    body << "\n## " << table.title << "\n";
    for (const TLine& line : table.lines) {
      if (line.group != group) {
        group = line.group;
        body << "\n### " << group << "\n\n| variable | default | what it holds |\n|---|---|---|\n";
      }
      const auto v = byName.find(line.name);
      if (v == byName.end()) continue;
      ++variables;
      body << "| `" << line.name << "`" << (v->second->isProtected ? " (read-only)" : "") << " | "
           << DefaultCell(*v->second) << " | " << line.text << " |\n";
    }
  }
  std::ostringstream page;
  page << kPreface << "\n" << commands << " commands (" << BuiltinCommands().size() << " names) and " << variables
       << " system variables.\n\n"
       << contents.str() << body.str();
  return page.str();
}

std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CommandReference, EveryRegisteredNameHasItsLineAndEveryLineANameOfItsFamily) {
  const std::vector<TTable> tables = ReadTables();
  const auto ids = IdsByFamily();
  const auto names = NamesById();
  std::string missing, stale, empty;
  for (const TTable& table : tables) {
    if (table.family.empty() || table.title.empty()) stale += table.path + ": no @family or @title\n";
    for (const TLine& line : table.lines) {
      if (line.text.empty() || line.text.find('|') != std::string::npos)
        empty += table.path + ": " + line.name + "\n";
    }
  }
  for (const TFamily& family : Families()) {
    std::set<std::string> lines, wanted;
    size_t count = 0;
    for (const TTable& table : tables) {
      if (table.family != family.name) continue;
      ++count;
      for (const TLine& line : table.lines) lines.insert(line.name);
    }
    const auto found = ids.find(family.name);
    if (found != ids.end())
      for (const CommandId id : found->second) wanted.insert(names.at(IdNumber(id)).front().first);
    // A family that only replaces handlers of others' names needs no table.
    if (count > 1 || (count == 0 && !wanted.empty()))
      missing += family.name + ": " + std::to_string(count) + " tables\n";
    for (const std::string& name : wanted)
      if (!lines.count(name)) missing += family.name + ": " + name + "\n";
    for (const std::string& name : lines)
      if (!wanted.count(name)) stale += family.name + ": " + name + "\n";
  }
  std::set<std::string> variableLines, variableNames;
  for (const TTable& table : tables)
    if (table.family == "variables")
      for (const TLine& line : table.lines) variableLines.insert(line.name);
  for (const BuiltinVariable& v : BuiltinVariables()) variableNames.insert(SjisToUtf8(v.name));
  for (const std::string& name : variableNames)
    if (!variableLines.count(name)) missing += "variable " + name + "\n";
  for (const std::string& name : variableLines)
    if (!variableNames.count(name)) stale += "variable " + name + "\n";
  EXPECT_EQ(missing, "") << "registered names without a line (the first name of each command)";
  EXPECT_EQ(stale, "") << "lines that name nothing the family registers";
  EXPECT_EQ(empty, "") << "lines without a description, or with a \"|\" in it";
}

TEST(CommandReference, CommittedPageIsWhatTheTablesMake) {
  const std::string made = MakeReference(ReadTables());
  const fs::path page = fs::path(NURA_SOURCE_DIR) / "docs" / "commands.md";
  if (const char* write = std::getenv("NURA_WRITE_REFERENCE"); write && std::string(write) == "1") {
    std::ofstream(page, std::ios::binary) << made;
  }
  EXPECT_TRUE(ReadWhole(page) == made) << "docs/commands.md is not what the tables make; write it anew with "
                                          "NURA_WRITE_REFERENCE=1 (see the top of this file)";
}

}  // namespace
}  // namespace nura
