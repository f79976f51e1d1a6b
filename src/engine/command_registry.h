// Command handlers by dispatch id. Each command family registers its
// table of handlers (e.g. RegisterControlCommands()); the dispatcher looks
// the id up, so the engine needs no knowledge of the subsystems that own
// them. Handlers are written with the helpers of engine/command_api.h.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/command_ids.h"

namespace nura {

class TNuraEngine;

// A handler pops its bound arguments (last first), works, and sets the
// result. `id` tells handlers shared by several commands which one runs.
using CommandHandler = void (*)(TNuraEngine& engine, CommandId id);

// One row of a family's table: a command and the handler that runs it.
struct CommandEntry {
  CommandId id;
  CommandHandler handler;
};

// How the commands of a table may be called. kValue: each works on its
// arguments and its result alone, never on the interpreter's cursor, its
// frames or the run, so that a compiled call calls it directly.
enum class TCommandUse : uint8_t { kAny, kValue };

// Forgets every handler.
void ClearCommandHandlers();
// Registers `handler` for `id`; a later registration replaces an earlier one.
void RegisterCommandHandler(CommandId id, CommandHandler handler);
// Registers every row of `table` in order, as RegisterCommandHandler does.
void RegisterCommandTable(std::span<const CommandEntry> table, TCommandUse use = TCommandUse::kAny);
// Whether the handler of dispatch id `id` was registered as kValue.
bool IsValueCommand(int id);
// The handler of the dispatch id `id` (a word's THashNode::id), or nullptr.
CommandHandler FindCommandHandler(int id);
// The ids that have a handler, ascending.
std::vector<CommandId> RegisteredCommandIds();

}  // namespace nura
