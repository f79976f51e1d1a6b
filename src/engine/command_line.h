// The program's command line: the switches, the script name, and the
// arguments that the script sees in "コマンドライン引数".
#pragma once

#include <string>
#include <vector>

namespace nura {

// "-resourcecopy FILE": like "-resource", for a temporary copy of a
// container that the starting program made for this one; this program
// deletes it when it ends.
inline constexpr const char* kOwnedResourceSwitch = "-resourcecopy";

// The script name that reads the script from standard input.
inline constexpr const char* kStandardInputName = "-";

struct TCommandLine {
  std::string programPath;         // the executable, native UTF-8
  std::vector<std::string> args;   // arguments after the program name, Shift-JIS
  int scriptIndex = -1;            // index in args of the script name, -1 when none
  std::string scriptName;          // the script name as given (Shift-JIS); "-" standard input
  bool debug = false;              // "-debug"
  bool lineStop = false;           // "-linestop"
  bool runFirst = false;           // "-run" as the first argument
  std::string runtimeFile;         // "-runtime FILE"
  std::string resourceFile;        // "-resource FILE" or "-resourcecopy FILE"
  bool resourceOwned = false;      // "-resourcecopy": the file is a copy made for us
  int securityLevel = -1;          // "-security low|mid|high": 0, 1, 2; -1 when not given
  bool help = false;               // "--help" or "-h" before the script name
  bool version = false;            // "--version" before the script name

  // Reads the arguments once, left to right. A name (the script's, the
  // file of "-runtime" or "-resource") is taken from `pathForms` when it
  // holds the arguments' forms as paths (NativePathToScript), else from
  // `arguments`.
  void Parse(const std::vector<std::string>& arguments, const std::vector<std::string>& pathForms = {});

  // The arguments from the script's own argument onward, joined by CR LF.
  std::string ScriptArgumentsText() const;
};

// The command line of this process, filled by the program's entry point.
TCommandLine& ProgramCommandLine();

}  // namespace nura
