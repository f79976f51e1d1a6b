/*
 * Builds the built-in command and variable lists from two include tables, passing every text
 * through Utf8ToSjis once on first use and caching each list in a function-local static. In the
 * command table, an entry without a name sets the id that each following named entry is tagged
 * with, so the entries must keep their order.
 */
#include "engine/vocabulary.h"

#include "engine/command_ids.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// A line of vocabulary_commands.inc: an id (without a name), which the
// names after it belong to, or a name.
struct BuiltinCommandSource {
  CommandId id;
  const char* name;
  const char* pattern;
};

constexpr bool kProtected = true;
constexpr bool kOpen = false;

struct BuiltinVariableSource {
  const char* name;
  const char* value;
  bool isProtected;
  const char* annotation;
  VariableDefault source;
};

constexpr BuiltinCommandSource kCommands[] = {
#define NURA_COMMAND(id, number) {CommandId::id, nullptr, nullptr},
#define NURA_NAME(name, pattern) {CommandId{}, name, pattern},
#include "engine/vocabulary_commands.inc"
};

using enum VariableDefault;
constexpr BuiltinVariableSource kVariables[] = {
#include "engine/vocabulary_variables.inc"
};

}  // namespace

const std::vector<BuiltinCommand>& BuiltinCommands() {
  static const std::vector<BuiltinCommand> commands = [] {
    std::vector<BuiltinCommand> result;
    result.reserve(std::size(kCommands));
    // Names that come before any id entry get the default CommandId.
    CommandId id{};
    for (const BuiltinCommandSource& c : kCommands) {
      if (!c.name) {
        id = c.id;
        continue;
      }
      // Each name is stored with the number IdNumber gives for the id most recently set above it.
      result.push_back({Utf8ToSjis(c.name), Utf8ToSjis(c.pattern), IdNumber(id)});
    }
    return result;
  }();
  return commands;
}

const std::vector<BuiltinVariable>& BuiltinVariables() {
  static const std::vector<BuiltinVariable> variables = [] {
    std::vector<BuiltinVariable> result;
    result.reserve(std::size(kVariables));
    for (const BuiltinVariableSource& v : kVariables) {
      // Protection flag and default source are copied as they stand; only the three texts go
      // through Utf8ToSjis.
      result.push_back({Utf8ToSjis(v.name), Utf8ToSjis(v.value), v.isProtected,
                        Utf8ToSjis(v.annotation), v.source});
    }
    return result;
  }();
  return variables;
}

// The version CMake gives the project.
std::string ProgramVersionText() { return NURA_VERSION; }

std::string ProgramLastUpdateText() { return "2026/12/08"; }

}  // namespace nura
