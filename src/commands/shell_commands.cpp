/*
 * Turns a launch text into a program and its arguments, and then runs it, waits for it, or hands
 * it to the desktop's opener. PlanLaunch is the central step: it swaps in a file taken from the
 * program's container, splits the text, and picks one of three routes. A script runs in this
 * program, a URL or a non-executable path goes to the opener, and anything else runs as a program
 * with UTF-8 arguments. The drive-type and clipboard commands are thin wrappers over platform
 * calls.
 */
#include "commands/shell_commands.h"

#include <filesystem>
#include <optional>

#include "engine/command_api.h"
#include "engine/command_line.h"
#include "engine/filemix.h"
#include "engine/locale_map.h"
#include "engine/packed_program.h"
#include "engine/sjis_text.h"
#include "platform/clipboard.h"
#include "platform/drive_kind.h"
#include "platform/native_path.h"
#include "platform/process.h"
#include "platform/sjis.h"

namespace nura {
namespace {

// The text without one pair of enclosing double quotes.
std::string Unquoted(const std::string& text) {
  // Only a pair counts, so a text that is just one quote character or has a quote at one end only
  // comes back unchanged.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  // substr clamps a text shorter than the prefix. Only the head is lowered, so every prefix passed
  // in must already be lower-case.
  const std::string head = text.substr(0, std::char_traits<char>::length(prefix));
  return ToLowerCase(head) == prefix;
}

bool IsUrl(const std::string& text) {
  return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://") ||
         StartsWithNoCase(text, "mailto:");
}

// The name needs at least one character before the extension, so ".nrs" on its own is not a
// script.
bool IsScriptName(const std::string& name) {
  return name.size() > 4 && ToLowerCase(name.substr(name.size() - 4)) == ".nrs";
}

std::string CurrentFolder() {
  std::error_code ec;
  // If the current folder cannot be read, the error code is set and the result is an empty string.
  return std::filesystem::current_path(ec).string();
}

std::vector<std::string> ToUtf8(const std::vector<std::string>& sjis) {
  std::vector<std::string> out;
  for (const std::string& item : sjis) out.push_back(SjisToUtf8(item));
  return out;
}

// A copy of the container for the started script, switched so that the
// started program owns it and deletes it when it ends.
void AddContainerCopy(TNuraEngine& engine, std::vector<std::string>& arguments) {
  TFileMixReader* reader = ContainerReader(engine);
  if (!reader) return;
  // On a failed copy the temporary file is removed and the exception passes on. On success the
  // file is not removed here, because the switch placed before the path hands it to the started
  // program.
  const std::string copy = CreateNumberedTempFile("TMP", ".TMP");
  try {
    reader->CopyTo(NativePathToScript(copy));
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    throw;
  }
  arguments.push_back(kOwnedResourceSwitch);
  arguments.push_back(copy);
}

TLaunchPlan PlanScript(TNuraEngine& engine, const std::string& script,
                       const std::string& parameters, bool packed) {
  TLaunchPlan plan;
  // The argument order is the optional container switch and copy, then the script's native path,
  // then the parameters converted from Shift JIS to UTF-8.
  plan.program = ProgramCommandLine().programPath;
  if (packed) AddContainerCopy(engine, plan.arguments);
  plan.arguments.push_back(ScriptPathToNative(ResolveFilePath(engine, script)));
  for (const std::string& argument : ToUtf8(SplitArguments(parameters))) {
    plan.arguments.push_back(argument);
  }
  return plan;
}

TLaunchPlan Opener(const std::string& target) { return {"xdg-open", {target}}; }

// A script whose path holds blanks, written without quotes: the text up to
// the first ".nrs" that ends a word and names an existing file, and the
// rest as its parameters.
std::optional<TLaunchText> SplitAtScript(TNuraEngine& engine, const std::string& text) {
  static constexpr std::string_view kExtension = ".nrs";
  // The scan moves one whole character at a time, so a '.' byte inside a two-byte character is
  // never taken as the start of ".nrs". For example, "my game.nrs -x" yields the script "my
  // game.nrs" and the parameters "-x" when that file exists.
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    const size_t end = i + kExtension.size();
    if (text[i] != '.' || end > text.size() || (end < text.size() && text[end] != ' ')) continue;
    if (ToLowerCase(text.substr(i, kExtension.size())) != kExtension) continue;
    const std::string script = text.substr(0, end);
    std::error_code ec;
    if (std::filesystem::is_regular_file(ScriptPathToNative(ResolveFilePath(engine, script)), ec))
      return TLaunchText{script, TrimText(text.substr(end))};
  }
  return std::nullopt;
}

// "起動" (command text): a program, document, URL or script.
void CmdLaunch(TNuraEngine& engine, CommandId) {
  const TLaunchPlan plan = PlanLaunch(engine, PopText(engine));
  StartDetachedProcess(plan.program, plan.arguments, CurrentFolder());
}

// "起動して終了まで待機": the event queue runs while the program runs; a
// stop of the run (the window closing) ends the wait.
void CmdLaunchAndWait(TNuraEngine& engine, CommandId) {
  const TLaunchPlan plan = PlanLaunch(engine, TrimText(PopText(engine)));
  TChildProcess child;
  // A failed start returns quietly. Otherwise the loop checks the process about every 100 ms and
  // pumps events in between, so the window stays responsive.
  if (!child.Start(plan.program, plan.arguments, CurrentFolder())) return;
  while (true) {
    EngineHost(engine).ProcessEvents();
    if (StopRequested(engine)) return;
    if (child.WaitForEnd(100)) return;
  }
}

// "エクスプローラーで開く": URLs and documents are opened, folders shown.
void CmdOpenInFileManager(TNuraEngine& engine, CommandId) {
  const std::string text = PopText(engine);
  // "mailto:" counts anywhere in the text, not only at its start. A URL is passed as UTF-8,
  // anything else as a native path.
  const bool url = text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0 ||
                   text.find("mailto:") != std::string::npos;
  OpenWithDesktop(url ? SjisToUtf8(text) : ScriptPathToNative(text), CurrentFolder());
}

// "ドライブ種類判定": a drive letter alone or with ":\" names the root.
void CmdDriveType(TNuraEngine& engine, CommandId) {
  std::string text = TrimText(PopText(engine));
  // Only a lone letter is completed, so "C" becomes "C:\" while "C:" is left unchanged. The order
  // of kNames must match the order of TDriveKind, which indexes it.
  if (text.size() == 1) text += ":\\";
  static const char* const kNames[] = {"存在しない", "リムーバブルディスク", "固定", "リモート",
                                       "CD-ROM", "RAMディスク", "判別不能"};
  const TDriveKind kind = DriveKindOf(ScriptPathToNative(text));
  SetTextResult(engine, SJ(kNames[static_cast<int>(kind)]));
}

void CmdCopy(TNuraEngine& engine, CommandId) { SetClipboardText(PopText(engine)); }

void CmdClipboardText(TNuraEngine& engine, CommandId) {
  SetTextResult(engine, GetClipboardText());
}

}  // namespace

TLaunchText SplitLaunchText(const std::string& text) {
  bool quoted = false;
  size_t i = 0;
  // A blank inside quotes does not end the program part. For example, "\"a b.exe\" x" yields the
  // program "\"a b.exe\"" and the parameters "x". The min guards the case where the last
  // character's length runs past the end.
  while (i < text.size() && (quoted || text[i] != ' ')) {
    if (text[i] == '"') quoted = !quoted;
    i += SjisCharLength(text, i);
  }
  return {text.substr(0, i), TrimText(text.substr(std::min(i, text.size())))};
}

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false, started = false;
  for (size_t i = 0; i < text.size();) {
    const size_t length = SjisCharLength(text, i);
    const char c = text[i];
    // A quote sets started, so "" yields an empty argument. For example, a "b c" "" yields a, b c
    // and an empty string.
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (started) arguments.push_back(current);
      current.clear();
      started = false;
    } else {
      current.append(text, i, length);
      started = true;
    }
    i += length;
  }
  if (started) arguments.push_back(current);
  return arguments;
}

TLaunchPlan PlanLaunch(TNuraEngine& engine, const std::string& text) {
  std::string launched = text;
  // A text naming a packed file is replaced by the extracted file's path, and that extraction
  // later makes PlanScript add the container copy.
  const std::string extracted = ExtractPackedFile(engine, text);
  if (!extracted.empty()) launched = extracted;
  TLaunchText parts = SplitLaunchText(launched);
  if (!IsScriptName(Unquoted(parts.program))) parts = SplitAtScript(engine, launched).value_or(parts);
  const std::string program = Unquoted(parts.program);
  if (IsScriptName(program)) return PlanScript(engine, program, parts.parameters, !extracted.empty());

  // The whole text is rebuilt with a single blank, so an existing path that contains blanks is
  // still found.
  const std::string whole = TrimText(parts.parameters.empty() ? launched : parts.program + " " + parts.parameters);
  if (IsUrl(whole)) return Opener(SjisToUtf8(whole));
  std::error_code ec;
  const std::string wholeNative = ScriptPathToNative(Unquoted(whole));
  if (std::filesystem::exists(wholeNative, ec)) {
    // An existing executable runs with no arguments, because the whole text was its path.
    if (IsExecutableFile(wholeNative)) return {wholeNative, {}};
    return Opener(wholeNative);
  }
  const std::string programNative = ScriptPathToNative(program);
  if (std::filesystem::exists(programNative, ec) && !IsExecutableFile(programNative)) {
    return Opener(programNative);
  }
  // The fallback runs the program part as given, with its parameters split, even when no such file
  // exists.
  return {programNative, ToUtf8(SplitArguments(parts.parameters))};
}

constexpr CommandEntry kShellCommands[] = {
    {CommandId::Launch, CmdLaunch},
    {CommandId::LaunchAndWait, CmdLaunchAndWait},
    {CommandId::OpenInFileManager, CmdOpenInFileManager},
    {CommandId::DriveType, CmdDriveType},
    {CommandId::Copy, CmdCopy},
    {CommandId::ClipboardText, CmdClipboardText},
};

void RegisterShellCommands() { RegisterCommandTable(kShellCommands); }

}  // namespace nura
