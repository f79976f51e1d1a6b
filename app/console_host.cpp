/*
 * Hosts a script run in console mode: the engine runs with this object as its window and object
 * host until a command or question needs a window. HandOver then gives the engine, with its
 * ownership, to the window module's NuraTakeOverRun, and Run later enters that module's
 * NuraWindowLoop. Window() and Objects() hand over before each request they forward, and
 * handedOver_ keeps the hand-over to one. The window system's loader and RunInWindow reach the
 * live host through g_current.
 */
#include "app/console_host.h"

#include "app/window_module.h"
#include "engine/command_line.h"
#include "engine/command_registry.h"
#include "engine/console_debugger.h"
#include "engine/dialogs.h"
#include "engine/event_sources.h"
#include "engine/program_start.h"
#include "engine/vocabulary.h"
#include "net/editor_link.h"
#include "net/local_link.h"
#include "platform/program_module.h"
#include "platform/sjis.h"
#include "platform/window_system.h"

namespace nura {
namespace {

// Set by the constructor and cleared by the destructor, so with no host alive the loader does
// nothing and RunInWindow skips the hand-over.
TConsoleHost* g_current = nullptr;

// The window system's loader: the script asked the clipboard, the screen or
// the fonts, or needs an event loop.
void HandOverForWindowSystem() {
  if (TConsoleHost* host = TConsoleHost::Current()) host->HandOver();
}

// Looks `symbol` up in the window module and casts it to the function type T; null, with the
// reason in `error`, when it cannot be had.
template <typename T>
T WindowModuleEntry(const char* symbol, std::string& error) {
  return reinterpret_cast<T>(ProgramModuleSymbol(kWindowModule, symbol, error));
}

}  // namespace

TConsoleHost::TConsoleHost(int& argc, char** argv)
    : argc_(argc), argv_(argv), engine_(MakeEngine()), running_(engine_.get()) {
  SetHost(*running_, this);
  SetObjectHost(*running_, this);
  SetRegistrationHook(*running_, [](TNuraEngine& e) { RegisterBuiltinWords(e); });
  g_current = this;
  SetWindowSystemLoader(HandOverForWindowSystem);
  StartEditorLink(*running_);
  SetEditorSync(SendRowToEditor);
}

TConsoleHost::~TConsoleHost() {
  // Cleared first so that the window system cannot call back into a host that is being destroyed.
  SetWindowSystemLoader(nullptr);
  g_current = nullptr;
}

TConsoleHost* TConsoleHost::Current() { return g_current; }

int TConsoleHost::Run() {
  LoadStartProgram(*running_, ProgramCommandLine(), source_);
  // A start that fails to prepare closes the main window instead of running.
  if (PrepareStartRun(*running_, source_)) {
    RunStartProgram(*running_);
    EngineHost(*running_).FinishIfIdle();
  } else {
    EngineHost(*running_).CloseMainWindow();
  }
  // Something can still re-enter the script (a DDE server): its events
  // come through the event loop.
  if (!handedOver_ && !closed_ && EventSourceCount() > 0) {
    try {
      HandOver();
    } catch (const std::exception& e) {
      Dialogs().ShowErrorDialog(std::string(e.what()) + "\r\n");
      return 1;
    }
  }
  // Never handed over: the script ran wholly in console mode and no event loop is needed.
  if (!handedOver_) return 0;
  std::string error;
  const auto loop = WindowModuleEntry<TWindowLoop>("NuraWindowLoop", error);
  // The loop's status becomes the program's; a missing loop entry ends with 1.
  return loop ? loop(closed_) : 1;
}

void TConsoleHost::HandOver() {
  if (handedOver_) return;
  std::string error;
  const auto takeOver = WindowModuleEntry<TTakeOverRun>("NuraTakeOverRun", error);
  if (!takeOver) {
    RaiseScriptError(*running_, SJ("ウィンドウを使えません。") + "(" + Utf8ToSjis(error) + ")");
  }
  // Set before the take-over so that a window request made while the window module starts returns
  // at once; the loader is no longer needed.
  handedOver_ = true;
  SetWindowSystemLoader(nullptr);
  // The engine's ownership passes to the window module; running_ still points at it, so later
  // calls reach the same engine.
  takeOver(engine_.release(), shown_, &argc_, argv_);
}

TEngineHost& TConsoleHost::Window() {
  HandOver();
  return EngineHost(*running_);
}

TObjectHost& TConsoleHost::Objects() {
  HandOver();
  return ObjectHost(*running_);
}

bool TConsoleHost::GetMainWindowPlacement(TWindowPlacement& placement) {
  return Window().GetMainWindowPlacement(placement);
}

void TConsoleHost::PlaceMainWindow(const TWindowRect& rect, std::optional<int> state) {
  Window().PlaceMainWindow(rect, state);
}

// The close request runs the script's shutdown code once; a refusal keeps
// nothing alive here, as nothing could re-enter the script.
bool TConsoleHost::CloseMainWindow() {
  if (closed_) return true;
  // A refused close leaves closed_ false, so a later request asks the script again.
  if (!AnswerCloseRequest(*running_)) return false;
  closed_ = true;
  return true;
}

void TConsoleHost::ProcessEvents() {
  int none = 0;
  // A zero wait: the window's events are processed only when a link request is waiting, and only
  // then is the run handed over.
  if (WaitForLinkRequest(none)) Window().ProcessEvents();
}

void TConsoleHost::WaitForEvents(int milliseconds) {
  if (WaitForLinkRequest(milliseconds)) Window().WaitForEvents(milliseconds);
}

bool TConsoleHost::ShowDebugger(TNuraEngine& engine) { return RunConsoleDebugger(engine); }

void TConsoleHost::FinishIfIdle() {
  // Closes only when nothing can still run script code: no active run and no event source.
  if (closed_ || RunActive(*running_) || EventSourceCount() > 0) return;
  CloseMainWindow();
}

void TConsoleHost::SetMainWindowBorderStyle(int style) { Window().SetMainWindowBorderStyle(style); }

void TConsoleHost::ShowTrayIcon(bool show) { Window().ShowTrayIcon(show); }

bool TConsoleHost::GetObjectProperty(TNuraEngine& engine, const std::string& object,
                                     const std::string& property, std::string& value) {
  // As the window's object host finds the object: a name in quotes is
  // expanded first. Only an object word is handed over.
  const bool quoted = !object.empty() && (object.front() == '"' || object.front() == '`');
  const NodePtr node = FindWord(engine, quoted ? ExpandString(engine, object) : object);
  // An unknown word or one that is not an object answers false without handing over.
  if (!node || node->kind != kWordObject) return false;
  return Objects().GetObjectProperty(engine, object, property, value);
}

void TConsoleHost::SetObjectProperty(TNuraEngine& engine, THashNode& node, const std::string& property,
                                     const std::string& text) {
  Objects().SetObjectProperty(engine, node, property, text);
}

void TConsoleHost::AssignObjectValue(TNuraEngine& engine, THashNode& node, const std::string& value) {
  Objects().AssignObjectValue(engine, node, value);
}

bool TConsoleHost::ReadObjectValue(TNuraEngine& engine, THashNode& node, std::string& value) {
  return Objects().ReadObjectValue(engine, node, value);
}

void RunInWindow(TNuraEngine& engine, CommandId id) {
  if (TConsoleHost* host = TConsoleHost::Current()) host->HandOver();
  const CommandHandler handler = FindCommandHandler(IdNumber(id));
  // After the hand-over the table is read again; still no handler, or still this function, raises
  // the error instead of calling itself without end.
  if (!handler || handler == RunInWindow) RaiseScriptError(engine, SJ("ウィンドウを使えません。"));
  handler(engine, id);
}

// Window families expand to nothing, so only the console families' register functions are declared
// here and called below.
#define NURA_WINDOW_FAMILY(registerFamily)
#define NURA_FAMILY(registerFamily) void registerFamily();
#include "app/command_families.inc"

void RegisterConsoleCommands() {
  ClearCommandHandlers();
#define NURA_WINDOW_FAMILY(registerFamily)
#define NURA_FAMILY(registerFamily) registerFamily();
#include "app/command_families.inc"
  // Each command still without a handler, dispatcher commands aside, gets RunInWindow, so its
  // first use hands the run to the window.
  for (const CommandId id : AllCommandIds()) {
    if (!FindCommandHandler(IdNumber(id)) && !IsDispatcherCommand(id)) RegisterCommandHandler(id, RunInWindow);
  }
}

}  // namespace nura
