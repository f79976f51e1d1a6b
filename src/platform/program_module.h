// Program modules: the parts of the program that need large libraries (Qt
// and its widgets for windows, Qt WebEngine for the browser, Qt Multimedia
// for sound and media) are shared modules "libnura_NAME.so" in the
// program's module folder, loaded the first time a script needs them, so
// that a script without them starts fast. A module finds the program's own
// functions in the executable.
//
// The module folder is the installed program's: lib/nurasera beside the
// bin/ folder of the executable. A copy of the program that runs wherever
// it was handed on (a packed program, a self-extractor) uses the folder of
// the program as installed, never one beside itself. Nothing is loaded from
// a file or folder that another user owns or may write (trusted_path.h),
// nor a module built for another version of the program.
#pragma once

#include <string>

namespace nura {

// The module folder (native, ending in "/"): lib/nurasera beside the bin/
// folder of the running executable (its real path), resolved once.
std::string ProgramModuleFolder();

// The module folder of the program as installed (<prefix>/lib/nurasera/).
std::string InstalledModuleFolder();

// Makes `folder` (native, ending in "/") the module folder: for a copy of
// the program, before any module is loaded, and for tests.
void SetProgramModuleFolder(const std::string& folder);

// The address of `symbol` (an extern "C" entry point) in the module `name`,
// which is loaded on the first call and stays loaded; nullptr when it
// cannot or must not be loaded, with the reason (naming the file) in
// `error`.
void* ProgramModuleSymbol(const std::string& name, const char* symbol, std::string& error);

// True once the module `name` has been loaded.
bool ProgramModuleLoaded(const std::string& name);

// The file that holds the module `name`.
std::string ProgramModulePath(const std::string& name);

// Empty when code may be loaded from the file `nativePath`: it exists and
// no other user can change it or the way to it (through its real path);
// otherwise the reason (UTF-8, naming the file).
std::string CodeFileProblem(const std::string& nativePath);

}  // namespace nura
