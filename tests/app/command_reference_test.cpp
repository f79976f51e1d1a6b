// The command reference, docs/commands.md, is made from what the program
// registers: each command family's ids (by registering the families one at
// a time), their names and particle patterns from the vocabulary, the
// words that the names take from variables, the system variables with
// their defaults, and the one-line descriptions kept in a table beside
// each family's registration (`*_reference.tsv` under src/). The tests fail
// when a registered name has no line, a line names nothing registered, or
// the committed page differs from what is made.
// With NURA_WRITE_REFERENCE=1 the page is written anew:
//   NURA_WRITE_REFERENCE=1 build-asan/bin/test_app --gtest_filter='CommandReference.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/register_commands.h"
#include "common/reference_page.h"
#include "common/run_program.h"
#include "engine/command_api.h"
#include "engine/vocabulary.h"
#include "engine/word_table.h"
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

using test::TReferenceLine;
using test::TReferenceTable;

// Every table under src/, in path order.
std::vector<TReferenceTable> ReadTables() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(NURA_SOURCE_DIR) / "src")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with("_reference.tsv")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<TReferenceTable> tables;
  for (const fs::path& file : files) tables.push_back(test::ReadReferenceTable(file));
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
    "leaves its result in `それ`. Names listed together are one command. The\n"
    "last section lists the words that a variable cannot be named. The window\n"
    "objects, their properties and their events are in [objects.md](objects.md).\n";

const char kReservedTitle[] = "Words a variable cannot be named";

// A word is also found by its name without the hiragana that follow its
// kanji or katakana ("言" finds "言う"), so those shortened names are taken
// too: each, with the commands that take it, where it is no command's
// whole name.
std::map<std::string, std::vector<std::string>> ReservedWords() {
  std::set<std::string> whole;
  for (const BuiltinCommand& c : BuiltinCommands()) whole.insert(c.name);
  std::map<std::string, std::vector<std::string>> words;
  for (const BuiltinCommand& c : BuiltinCommands()) {
    const std::string key = StripOkurigana(c.name);
    if (!whole.count(key)) words[SjisToUtf8(key)].push_back(SjisToUtf8(c.name));
  }
  return words;
}

std::string ReservedSection(const std::map<std::string, std::vector<std::string>>& words) {
  std::ostringstream body;
  body << "\n## " << kReservedTitle << "\n\n"
       << "A variable cannot take the name of a command (`言う=1` is refused), nor\n"
       << "that name without the hiragana after its kanji or katakana (送り仮名),\n"
       << "since a word is also found so: `言` is `言う`. These shortened names are\n"
       << "taken by the commands after them:\n\n";
  // Lines of about 80 characters (counted, not bytes).
  const auto width = [](const std::string& s) {
    return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  std::string line;
  for (const auto& [word, commands] : words) {
    std::string item = "`" + word + "` (";
    for (size_t i = 0; i < commands.size(); ++i) item += (i ? ", " : "") + commands[i];
    item += "),";
    if (!line.empty() && width(line) + 1 + width(item) > 80) {
      body << line << "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  line.back() = '.';
  body << line << "\n";
  return body.str();
}

std::string MakeReference(const std::vector<TReferenceTable>& tables) {
  const auto ids = IdsByFamily();
  const auto names = NamesById();
  std::ostringstream contents, body;
  size_t commands = 0;
  for (const TFamily& family : Families()) {
    for (const TReferenceTable& table : tables) {
      if (table.family != family.name) continue;
      std::map<std::string, std::string> lines;
      for (const TReferenceLine& line : table.lines) lines[line.name] = line.text;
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
  for (const TReferenceTable& table : tables) {
    if (table.family != "variables") continue;
    std::map<std::string, const BuiltinVariable*> byName;
    for (const BuiltinVariable& v : BuiltinVariables()) byName[SjisToUtf8(v.name)] = &v;
    contents << "- [" << table.title << "](#" << Anchor(table.title) << ") (" << BuiltinVariables().size()
             << ")\n";
    body << "\n## " << table.title << "\n";
    for (const TReferenceLine& line : table.lines) {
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
  const auto reserved = ReservedWords();
  contents << "- [" << kReservedTitle << "](#" << Anchor(kReservedTitle) << ") (" << reserved.size() << ")\n";
  std::ostringstream page;
  page << kPreface << "\n" << commands << " commands (" << BuiltinCommands().size() << " names) and " << variables
       << " system variables.\n\n"
       << contents.str() << body.str() << ReservedSection(reserved);
  return page.str();
}

TEST(CommandReference, EveryRegisteredNameHasItsLineAndEveryLineANameOfItsFamily) {
  const std::vector<TReferenceTable> tables = ReadTables();
  const auto ids = IdsByFamily();
  const auto names = NamesById();
  std::string missing, stale, empty;
  for (const TReferenceTable& table : tables) {
    if (table.family.empty() || table.title.empty()) stale += table.path + ": no @family or @title\n";
    empty += test::BadReferenceLines(table);
  }
  for (const TFamily& family : Families()) {
    std::set<std::string> lines, wanted;
    size_t count = 0;
    for (const TReferenceTable& table : tables) {
      if (table.family != family.name) continue;
      ++count;
      for (const TReferenceLine& line : table.lines) lines.insert(line.name);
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
  for (const TReferenceTable& table : tables)
    if (table.family == "variables")
      for (const TReferenceLine& line : table.lines) variableLines.insert(line.name);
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
  EXPECT_TRUE(test::ReferencePageIsCurrent("commands.md", MakeReference(ReadTables())))
      << "docs/commands.md is not what the tables make; write it anew with "
         "NURA_WRITE_REFERENCE=1 (see the top of this file)";
}

// The listed words are what the program refuses as variable names; a word
// that no command takes is a variable like any other.
TEST(CommandReference, TheListedWordsAreRefusedAsVariables) {
  const auto words = ReservedWords();
  const std::string folder = test::MakeTempFolder();
  for (const char* word : {"ファイル", "フォルダ", "言", "画像"}) {
    test::WriteSjisFile(folder + "/s.nrs", std::string(word) + "=\"x\"\n" + word + "を言う\n");
    const test::ProgramResult r = test::RunProgram({"s.nrs"}, folder);
    const bool refused = r.err.find("予約語なので代入できません") != std::string::npos;
    EXPECT_EQ(refused, words.count(word) == 1) << word << ": " << r.err;
    EXPECT_EQ(r.status, refused ? 1 : 0) << word;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace nura
