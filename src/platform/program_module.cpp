#include "platform/program_module.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/shared_library.h"
#include "platform/system_info.h"
#include "platform/trusted_path.h"
#include "platform/window_system.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

std::mutex& ModulesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string ModuleFolderBesideProgram() {
  const std::string program = ProgramFilePath();
  if (program.empty()) return {};
  return (fs::path(program).parent_path().parent_path() / "lib" / "nurasera").string() + "/";
}

std::string& ModuleFolder() {
  static std::string folder = ModuleFolderBesideProgram();
  return folder;
}

// What each module's file turned out to be: its real path, or why it is
// not loaded. Decided once per module.
struct TModuleFile {
  std::string path;
  std::string problem;
};

std::map<std::string, TModuleFile>& ModuleFiles() {
  static std::map<std::string, TModuleFile> files;
  return files;
}

std::string ModulePathIn(const std::string& folder, const std::string& name) {
  return (folder.empty() ? "./" : folder) + "libnura_" + name + ".so";
}

// The module's real path once its file and the way to it are checked.
TModuleFile CheckedModuleFile(const std::string& name) {
  const std::string path = ModulePathIn(ModuleFolder(), name);
  if (std::string problem = CodeFileProblem(path); !problem.empty()) return {{}, problem};
  std::error_code ec;
  return {fs::canonical(path, ec).string(), {}};
}

// Loads the module; a module built with another program (another version,
// another build) would call into functions that are not what it expects.
std::string LoadProblem(const std::string& name, const std::string& path, bool shared) {
  std::string error;
  const std::string symbol = "NuraModuleStamp_" + name;
  const auto* stamp = static_cast<const char*>(SharedLibrarySymbol(path, symbol.c_str(), error, shared));
  if (!stamp) return error;
  if (std::string(stamp) != NURA_BUILD_STAMP)
    return path + ": built for another version of the program (" + stamp + ", this is " + NURA_BUILD_STAMP + ")";
  return {};
}

}  // namespace

std::string ProgramModuleFolder() {
  std::lock_guard lock(ModulesMutex());
  return ModuleFolder();
}

std::string InstalledModuleFolder() { return NURA_INSTALLED_MODULE_DIR "/"; }

void SetProgramModuleFolder(const std::string& folder) {
  std::lock_guard lock(ModulesMutex());
  ModuleFolder() = folder;
  ModuleFiles().clear();
}

std::string ProgramModulePath(const std::string& name) { return ModulePathIn(ProgramModuleFolder(), name); }

std::string CodeFileProblem(const std::string& nativePath) {
  std::error_code ec;
  const fs::path real = fs::canonical(nativePath, ec);
  if (ec) return nativePath + ": " + ec.message();
  if (!fs::is_regular_file(real, ec)) return nativePath + ": not a file";
  return OthersCanChange(real.string());
}

// Every module but the window module runs under Qt's application, and
// finds the window module's functions as it finds the executable's.
void* ProgramModuleSymbol(const std::string& name, const char* symbol, std::string& error) {
  const bool window = name == "window";
  if (!window) RequireWindowSystem();
  TModuleFile file;
  {
    std::lock_guard lock(ModulesMutex());
    auto it = ModuleFiles().find(name);
    if (it == ModuleFiles().end()) it = ModuleFiles().emplace(name, CheckedModuleFile(name)).first;
    file = it->second;
  }
  if (file.problem.empty() && !SharedLibraryLoaded(file.path)) {
    file.problem = LoadProblem(name, file.path, window);
    if (!file.problem.empty()) {
      std::lock_guard lock(ModulesMutex());
      ModuleFiles()[name] = file;
    }
  }
  if (!file.problem.empty()) {
    error = file.problem;
    return nullptr;
  }
  return SharedLibrarySymbol(file.path, symbol, error, window);
}

bool ProgramModuleLoaded(const std::string& name) {
  std::lock_guard lock(ModulesMutex());
  const auto it = ModuleFiles().find(name);
  return it != ModuleFiles().end() && it->second.problem.empty() && SharedLibraryLoaded(it->second.path);
}

}  // namespace nura
