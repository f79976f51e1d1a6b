// The program: finds its script and runs it. With a display it runs in the
// main window of the window module; without one, in console mode, it runs
// the script without Qt's GUI libraries until the script needs them. Where
// the window module cannot be loaded (a copy of the program on a machine
// without the program installed, a module refused as unsafe), it says why
// and runs in console mode; so it does where the X display cannot be opened.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/console_host.h"
#include "app/program_start.h"
#include "app/window_module.h"
#include "engine/dialogs.h"
#include "platform/console_mode.h"
#include "platform/program_module.h"
#include "platform/terminal.h"

namespace {

int RunInConsole(int argc, char** argv) {
  if (const std::optional<int> extracted = nura::StartProgram(argc, argv)) return *extracted;
  nura::RegisterConsoleCommands();
  int status = 0;
  {
    nura::TConsoleHost host(argc, argv);
    status = host.Run();
  }
  return nura::RunFailed() ? 1 : status;
}

// With a display: the window module's entry point, nil when the module
// cannot be loaded or the display cannot be opened (said why on standard
// error).
nura::TWindowMain WindowMain() {
  std::string error;
  const auto windowMain =
      reinterpret_cast<nura::TWindowMain>(nura::ProgramModuleSymbol(nura::kWindowModule, "NuraWindowMain", error));
  if (!windowMain) {
    std::fprintf(stderr, "ウィンドウを使えません。(%s)\n", error.c_str());
    return nullptr;
  }
  const auto displayOpens =
      reinterpret_cast<nura::TDisplayOpens>(nura::ProgramModuleSymbol(nura::kWindowModule, "NuraDisplayOpens", error));
  if (nura::WillUseXDisplay() && displayOpens && !displayOpens()) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "ディスプレイ「%s」を開けません。コンソールで実行します。\n", display ? display : "");
    return nullptr;
  }
  return windowMain;
}

}  // namespace

int main(int argc, char** argv) {
  nura::TakeClosedStandardDescriptors();
  nura::TakePlatformOption(argc, argv);
  nura::ChooseQtPlatform();
  if (const std::optional<int> answered = nura::SettleProgram(argc, argv)) return *answered;
  if (!nura::WillBeConsoleMode()) {
    if (const nura::TWindowMain windowMain = WindowMain()) return windowMain(argc, argv);
    nura::UseConsoleMode();
  }
  return RunInConsole(argc, argv);
}
