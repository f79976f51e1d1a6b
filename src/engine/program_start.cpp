#include "engine/program_start.h"

#include <filesystem>

#include "engine/command_line.h"
#include "engine/dialogs.h"
#include "engine/engine.h"
#include "engine/errors.h"
#include "engine/packed_program.h"
#include "engine/script_files.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {

namespace {

// "-runtime FILE": the program packed behind another executable. A file
// without a sound container is reported and nothing runs.
bool LoadRuntimeProgram(TNuraEngine& engine, const std::string& file, std::string& source) {
  bool loaded = false;
  try {
    loaded = LoadAppendedProgram(engine, ScriptPathToNative(file), source);
  } catch (const std::exception&) {
    loaded = false;
  }
  if (!loaded) {
    engine.Base().SetScriptFile("", "");
    ShowStartupError(SJ("指定されたプログラムファイルは壊れています。"), SJ("プログラムの実行エラー"));
  }
  return loaded;
}

// A first line "#!..." (a script run as a program) is emptied; its line
// end stays, so lines keep their numbers.
void DropInterpreterLine(std::string& text) {
  if (text.rfind("#!", 0) != 0) return;
  text.erase(0, text.find_first_of("\r\n"));
}

// The start script's bytes: standard input for "-", else the file, which
// may also be a stream (a pipe, a terminal). False with the message to
// show, the system's reason appended.
bool ReadStartScript(const std::string& name, std::string& bytes, bool& stream, std::string& error) {
  stream = name == kStandardInputName;
  const int failure =
      stream ? ReadStandardInput(bytes) : ReadNamedInput(ScriptPathToNative(name), bytes, &stream);
  if (failure == 0) return true;
  error = SJ("起動ファイル「") + name + SJ("」が読込めません。") + "(" + Utf8ToSjis(SystemErrorText(failure)) + ")";
  return false;
}

// A script file: read, then its folder becomes the current folder and the
// base folder. A script read as a stream has no folder of its own: the
// current folder stays, and its path is its name alone.
bool LoadScriptFile(TNuraEngine& engine, const std::string& name, std::string& source) {
  std::string text, error;
  bool stream = false;
  if (!ReadStartScript(name, text, stream, error) || !ScriptTextFromFile(text, name, error)) {
    ShowStartupError(error);
    return false;
  }
  DropInterpreterLine(text);
  TNuraBase& base = engine.Base();
  source = std::move(text);
  base.SetScriptFile(name, stream ? SjisFileName(name) : name);
  const std::string folder = FolderOfScriptPath(name);
  if (!stream && !folder.empty()) {
    std::error_code ec;
    std::filesystem::current_path(ScriptPathToNative(folder), ec);
  }
  std::error_code ec;
  base.baseFolder =
      NativePathToScript(std::filesystem::current_path(ec).string()) + "/";
  return true;
}

}  // namespace

void LoadStartProgram(TNuraEngine& engine, const TCommandLine& cl, std::string& source) {
  TNuraBase& base = engine.Base();
  try {
    // A program packed behind our own executable wins over the command line.
    if (!cl.runFirst && LoadAppendedProgram(engine, cl.programPath, source)) return;
    base.debugFlag = cl.debug;
    base.lineStop = cl.lineStop;
    if (cl.securityLevel >= 0) base.securityLevel = cl.securityLevel;
    if (!cl.resourceFile.empty()) OpenResourceContainer(engine, cl.resourceFile, cl.resourceOwned);
    if (!cl.runtimeFile.empty()) {
      base.runtimeFlag = true;
      if (!LoadRuntimeProgram(engine, cl.runtimeFile, source)) return;
    }
  } catch (const std::exception& e) {
    if (ErrorLog().empty()) ErrorLog() = std::string(e.what()) + "\r\n";
    Dialogs().ShowErrorDialog(ErrorLog());
    base.SetScriptFile("", "");
    return;
  }
  if (!base.ScriptFileName().empty()) return;  // the "-runtime" program
  std::string name = cl.scriptName;
  if (name.empty()) {
    const std::string found = FindDefaultScript(cl.programPath);
    if (found.empty()) return;
    name = NativePathToScript(found);
    base.defaultScriptFlag = true;
  }
  LoadScriptFile(engine, name, source);
}

bool PrepareStartRun(TNuraEngine& engine, const std::string& source) {
  const std::string fileName = engine.ScriptFileName();
  if (fileName.empty()) return false;
  try {
    engine.PrepareRun(source, fileName);
  } catch (const std::exception& e) {
    if (ErrorLog().empty()) ErrorLog() = std::string(e.what()) + "\r\n";
    Dialogs().ShowErrorDialog(ErrorLog());
    return false;
  }
  return true;
}

void RunStartProgram(TNuraEngine& engine) {
  try {
    engine.Run();
  } catch (const EOutputError& e) {
    // Standard output is gone: the error is said where errors go.
    Dialogs().ShowErrorDialog(std::string(e.what()) + "\r\n");
  } catch (const std::exception& e) {
    if (!ErrorLog().empty()) return;
    try {
      Dialogs().ShowMessage(SJ("システムエラー:") + e.what(), "");
    } catch (const EOutputError&) {
      // The run has failed already; nothing is left to say it on.
    }
  }
}

}  // namespace nura
