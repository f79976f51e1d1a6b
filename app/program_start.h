// What the program does before any script runs, in either mode.
#pragma once

#include <optional>

namespace nura {

// Before either mode, before any module loads: a copy of the program that
// carries a block (a packed program, a self-extractor) takes its modules
// from the program as installed, never from beside itself; "--help", "-h"
// and "--version" before the script name print the usage or the version
// (not for such a copy, whose command line is its script's): exit status 0.
std::optional<int> SettleProgram(int argc, char** argv);

// Reads the command line into ProgramCommandLine(); when the executable
// carries a self-extracting archive, unpacks it instead: its exit status.
std::optional<int> StartProgram(int argc, char** argv);

}  // namespace nura
