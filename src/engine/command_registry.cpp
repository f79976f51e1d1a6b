/*
 * Keeps command handlers and their uses in two parallel vectors indexed by id number, grown as
 * tables register and emptied only by ClearCommandHandlers. Lookups check the id's range, so
 * unknown or negative ids give nullptr or false.
 */
#include "engine/command_registry.h"

#include <algorithm>
#include <vector>

namespace nura {
namespace {

// Indexed by id: ids are small numbers, and every command run finds its
// handler here.
std::vector<CommandHandler>& Handlers() {
  static std::vector<CommandHandler> handlers;
  return handlers;
}

// Beside each handler, how it may be called.
std::vector<TCommandUse>& Uses() {
  static std::vector<TCommandUse> uses;
  return uses;
}

// Each NURA_COMMAND line of the include expands to its enumerator, so this lists every command,
// registered or not.
constexpr CommandId kAllIds[] = {
#define NURA_COMMAND(id, number) CommandId::id,
#include "engine/vocabulary_commands.inc"
};

}  // namespace

std::span<const CommandId> AllCommandIds() { return kAllIds; }

void ClearCommandHandlers() {
  Handlers().clear();
  Uses().clear();
}

void RegisterCommandHandler(CommandId id, CommandHandler handler) {
  const CommandEntry entry{id, handler};
  // Registers with kAny, even for an id that an earlier table gave kValue.
  RegisterCommandTable(std::span<const CommandEntry>(&entry, 1));
}

void RegisterCommandTable(std::span<const CommandEntry> table, TCommandUse use) {
  std::vector<CommandHandler>& handlers = Handlers();
  size_t size = handlers.size();
  // The first pass finds the needed size so both vectors grow once: size 5 with ids 3 and 9 gives
  // 10; they never shrink here.
  for (const CommandEntry& entry : table) size = std::max(size, static_cast<size_t>(IdNumber(entry.id)) + 1);
  handlers.resize(size);
  Uses().resize(size, TCommandUse::kAny);
  for (const CommandEntry& entry : table) {
    const size_t at = static_cast<size_t>(IdNumber(entry.id));
    handlers[at] = entry.handler;
    // The table's one use overwrites any earlier use, just as its handler does.
    Uses()[at] = use;
  }
}

bool IsValueCommand(int id) {
  const std::vector<TCommandUse>& uses = Uses();
  return id >= 0 && static_cast<size_t>(id) < uses.size() && uses[static_cast<size_t>(id)] == TCommandUse::kValue &&
         FindCommandHandler(id);
}

CommandHandler FindCommandHandler(int id) {
  const std::vector<CommandHandler>& handlers = Handlers();
  return id >= 0 && static_cast<size_t>(id) < handlers.size() ? handlers[static_cast<size_t>(id)] : nullptr;
}

std::vector<CommandId> RegisteredCommandIds() {
  std::vector<CommandId> ids;
  const std::vector<CommandHandler>& handlers = Handlers();
  for (size_t id = 0; id < handlers.size(); ++id) {
    if (handlers[id]) ids.push_back(static_cast<CommandId>(id));
  }
  return ids;
}

}  // namespace nura
