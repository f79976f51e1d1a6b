/*
 * Records the Qt platform choice in QT_QPA_PLATFORM before Qt starts, and reads it back to tell
 * whether Qt will use the X server or run windowless (offscreen or minimal), which counts as
 * console mode.
 */
#include "platform/console_mode.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace nura {

void TakePlatformOption(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    // A trailing "-platform" without a value is kept among the arguments.
    if (std::strcmp(argv[i], "-platform") == 0 && i + 1 < argc) {
      setenv("QT_QPA_PLATFORM", argv[++i], 1);
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  // kept never exceeds the old argc, so the closing null pointer stays inside argv.
  argv[argc] = nullptr;
}

void ChooseQtPlatform() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool hasDisplay = (display && *display) || (wayland && *wayland);
  if (!hasDisplay && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool WillUseXDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // A prefix match, so a name with options after it, such as "xcb:...", still counts.
  if (platform) return std::string(platform).rfind("xcb", 0) == 0;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(wayland && *wayland);
}

void UseConsoleMode() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

bool WillBeConsoleMode() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform) return false;
  const std::string name(platform);
  return name.rfind("offscreen", 0) == 0 || name.rfind("minimal", 0) == 0;
}

bool IsConsoleMode() { return WillBeConsoleMode(); }

}  // namespace nura
