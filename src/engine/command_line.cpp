/*
 * Turns the program's arguments into one TCommandLine: each switch sets a flag or takes the next
 * argument as a file name or security level, and the first argument that is no switch, or is "-"
 * alone, becomes the script. Later switches are still read, but help and version count only before
 * the script. ProgramCommandLine holds the process's one instance.
 */
#include "engine/command_line.h"

#include <cctype>

namespace nura {
namespace {

std::string Lower(std::string s) {
  // Through unsigned char because std::tolower is undefined for negative values, which Shift-JIS
  // lead bytes give where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void TCommandLine::Parse(const std::vector<std::string>& arguments, const std::vector<std::string>& pathForms) {
  args = arguments;
  scriptIndex = -1;
  scriptName.clear();
  runFirst = !args.empty() && Lower(args[0]) == "-run";
  // Path forms are used only when they match the arguments one to one; the empty default falls
  // back to the raw text.
  const auto name = [&](size_t i) { return pathForms.size() == args.size() ? pathForms[i] : args[i]; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty() || a[0] != '-' || a == kStandardInputName) {
      if (scriptIndex < 0) {
        scriptIndex = static_cast<int>(i);
        scriptName = name(i);
      }
      continue;
    }
    const std::string sw = Lower(a);
    // A switch that needs a value but is the last argument is ignored, so a lone "-runtime" sets
    // nothing.
    const bool hasValue = i + 1 < args.size();
    if (sw == "-debug") {
      debug = true;
    } else if (sw == "-linestop") {
      lineStop = true;
    } else if (sw == "-runtime" && hasValue) {
      runtimeFile = name(++i);
    } else if ((sw == "-resource" || sw == kOwnedResourceSwitch) && hasValue) {
      resourceFile = name(++i);
      resourceOwned = sw == kOwnedResourceSwitch;
    } else if (sw == "-security" && hasValue) {
      const std::string level = Lower(args[++i]);
      if (level == "low") securityLevel = 0;
      else if (level == "mid") securityLevel = 1;
      else if (level == "high") securityLevel = 2;
    } else if ((sw == "--help" || sw == "-h") && scriptIndex < 0) {
      help = true;
    } else if (sw == "--version" && scriptIndex < 0) {
      version = true;
    }
    // "-run" and anything else beginning with "-" are ignored here.
  }
}

std::string TCommandLine::ScriptArgumentsText() const {
  std::string out;
  if (scriptIndex < 0) return out;
  for (size_t i = static_cast<size_t>(scriptIndex); i < args.size(); ++i) {
    if (!out.empty()) out += "\r\n";
    out += args[i];
  }
  return out;
}

TCommandLine& ProgramCommandLine() {
  static TCommandLine commandLine;
  return commandLine;
}

}  // namespace nura
