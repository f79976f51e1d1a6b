/*
 * Builds self-extracting archives and runs the one a program carries. WriteSelfExtractor reads the
 * running program's image and an LHA archive, and packs a switches entry and the archive into a
 * mix container. It then writes the image followed by that container, as an executable, to the
 * target. At start-up, RunCarriedSelfExtractor looks for data appended to the executable and
 * treats it as a carried archive only when its first entry is the switches entry. ExtractCarried
 * stages the block and archive in a private temporary folder, reads the switches and asks for a
 * destination when none was given. It then extracts, reporting progress and results on the
 * terminal or in dialogs depending on console mode.
 */
#include "archive/self_extractor.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "archive/archive_io.h"
#include "archive/private_folder.h"
#include "engine/command_line.h"
#include "engine/dialogs.h"
#include "engine/filemix.h"
#include "platform/console_mode.h"
#include "platform/file_io.h"
#include "platform/file_tree.h"
#include "platform/native_path.h"
#include "platform/sjis.h"
#include "platform/window_system.h"

namespace nura {
namespace fs = std::filesystem;

namespace {

// The first entry marks the block as a self-extractor and holds its
// switches; the archive follows.
constexpr char kOptionsEntry[] = "NURASFX.OPT";
// The second entry holds the archive's bytes exactly as they were read from disk.
constexpr char kArchiveEntry[] = "NURASFX.LZH";

// When no program path was recorded, the /proc/self/exe link stands in, so the image read is still
// the running program.
std::string RunningProgram() {
  const std::string& path = ProgramCommandLine().programPath;
  return path.empty() ? std::string("/proc/self/exe") : path;
}

// 0755 less the user's file-creation mask.
unsigned ExecutableMode() { return 0755 & ~CurrentUmask(); }

// A file counts as LHA only when it opens and Next reports one member (result 1); an empty archive
// is rejected too. The UTF-8 locale object stays alive for as long as the reader does.
bool IsLhaArchive(const std::string& native) {
  TUtf8Locale locale;
  TArchiveReader reader(TBackendFormat::Lha);
  TMember member;
  return reader.Open(native) && reader.Next(member) == 1;
}

}  // namespace

// Checks run in a fixed order: program image, archive, container, link test, and then the write,
// so nothing is written until every input is known good. Each failure appends a Shift-JIS line
// ending in CR LF to messages and returns its kArc code.
int WriteSelfExtractor(const std::string& archiveNative, const std::string& programNative,
                       bool junkPaths, bool overwrite, std::string& messages) {
  std::string image, archive;
  const std::string program = RunningProgram();
  if (!ReadProgramImage(NativePathToScript(program), image)) {
    messages += SJ("自己解凍書庫の元になるプログラム\"") + NativePathToScript(program) + SJ("\"を読めません。\r\n");
    return kArcErrorFileOpen;
  }
  if (!ReadNativeFile(archiveNative, archive) || !IsLhaArchive(archiveNative)) {
    messages += NativePathToScript(archiveNative) + SJ(": LHA 書庫として読めません。\r\n");
    return kArcErrorNotArcFile;
  }
  // junkPaths true and overwrite false give "-x0 -c0"; ExtractCarried later searches this text for
  // "-x0" and "-c1".
  const std::string options = std::string("-x") + (junkPaths ? "0" : "1") + (overwrite ? " -c1" : " -c0");
  std::string block;
  try {
    // The switches entry must come first, because RunCarriedSelfExtractor recognizes a carried
    // block only by the name of its first entry. Any exception from the builder is reported as the
    // archive being too large.
    block = BuildMixContainer({{kOptionsEntry, options}, {kArchiveEntry, archive}});
  } catch (const std::exception&) {
    messages += SJ("書庫が大きすぎて自己解凍書庫にできません。\r\n");
    return kArcErrorCannotWrite;
  }
  // A link in the program's place (say, planted in a shared temporary
  // folder) is never written through.
  struct stat st {};
  // A failed lstat, for example when the file does not exist yet, is not an error: the writer then
  // creates the file.
  if (::lstat(programNative.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    messages += NativePathToScript(programNative) + SJ(": シンボリックリンクには自己解凍書庫を書き込みません。\r\n");
    return kArcErrorCannotWrite;
  }
  // The image and then the block are written, in that order, so the block ends up as data appended
  // after the program.
  TAtomicFileWriter out(programNative);
  if (out.Open()) {
    // The mode is set before any data is written: with a umask of 022 it is 0755, and with 077 it
    // is 0700.
    out.SetMode(ExecutableMode());
    if (out.Write(image) && out.Write(block) && out.Commit()) return kArcOk;
  }
  messages += NativePathToScript(programNative) + SJ(": 自己解凍書庫を書き込めません。\r\n");
  return kArcErrorCannotWrite;
}

namespace {


// Trailing CR and LF bytes are stripped and a single "\n" is added, so messages ending in "\r\n"
// do not print a blank line. The flush makes each progress line appear at once.
void WriteConsole(FILE* stream, const std::string& sjis) {
  std::string text = sjis;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::fputs((SjisToUtf8(text) + "\n").c_str(), stream);
  std::fflush(stream);
}

// The failure's message (Shift-JIS), on standard error or in a warning box.
int Fail(const std::string& text) {
  // The 1 returned becomes the status that RunCarriedSelfExtractor passes back.
  if (IsConsoleMode()) WriteConsole(stderr, text);
  else Dialogs().ShowWarning(text, SJ("自己解凍書庫"));
  return 1;
}

// One line per file on the terminal, the progress window in a window; the
// window's stop button cancels.
class TSfxProgress : public TArchiverProgressSink {
 public:
  // A total of 0, for example from an archive that cannot be opened, is raised to 1 so the
  // percentage never divides by zero.
  explicit TSfxProgress(int total) : total_(total > 0 ? total : 1) {}
  ~TSfxProgress() override {
    if (!IsConsoleMode()) Dialogs().HideProgress();
  }
  // Returning true asks extraction to stop, and that happens only after the stop button has set
  // stopped_. With 3 of 8 files done the bar shows 3*100/8 = 37. ProcessEvents lets the window
  // repaint and deliver the button click while extraction runs.
  bool Notify(int, TExtractingInfo& info) override {
    ++done_;
    const std::string line = "[" + std::to_string(done_) + "/" + std::to_string(total_) + "] " +
                             std::string(info.szSourceFileName);
    if (IsConsoleMode()) {
      WriteConsole(stdout, line);
    } else {
      Dialogs().ShowProgress(line, done_ * 100 / total_, [this] { stopped_ = true; });
      if (TWindowSystem* system = InstalledWindowSystem()) system->ProcessEvents();
    }
    return stopped_;
  }
  // The number of files reported, which the final message counts.
  int Done() const { return done_; }

 private:
  int total_;
  int done_ = 0;
  bool stopped_ = false;
};

// Folders are not counted, so the total matches the number of files reported. An archive that
// fails to open gives 0.
int CountMembers(const std::string& archive) {
  TUtf8Locale locale;
  TArchiveReader reader(TBackendFormat::Lha);
  TMember member;
  int count = 0;
  if (!reader.Open(archive)) return 0;
  while (reader.Next(member) == 1) count += member.folder ? 0 : 1;
  return count;
}

// The destination: asked on the terminal (an empty line takes the current
// folder) or in the folder dialog; false when the user cancels.
bool AskDestination(std::string& destination) {
  // The error-code overload gives an empty path on failure instead of throwing.
  std::error_code ec;
  const std::string current = fs::current_path(ec).string();
  if (!IsConsoleMode()) return Dialogs().SelectFolder(current, destination);
  bool cancelled = false;
  const std::string typed = Dialogs().AskInput(
      SJ("展開先のフォルダを入力してください(空行なら ") + NativePathToScript(current) + SJ(")。"), "",
      cancelled);
  if (cancelled) return false;
  // Typed text is in script path form and is converted to a native path.
  destination = typed.empty() ? current : ScriptPathToNative(typed);
  return true;
}

struct TSfxSettings {
  std::string destination;  // native
  bool overwrite = false;
  bool junkPaths = false;
};

// A "-y" argument forces overwriting, and the first other argument is the destination; any later
// arguments are ignored. The block is written to a file because TFileMixReader reads by path. The
// block and the archive are removed when folder goes out of scope, on every return.
int ExtractCarried(const std::string& block, const std::vector<std::string>& arguments) {
  TSfxSettings settings;
  for (const std::string& argument : arguments) {
    if (argument == "-y") settings.overwrite = true;
    else if (settings.destination.empty()) settings.destination = argument;
  }
  TPrivateFolder folder("nurasfx");
  // An empty path means mkdtemp failed.
  if (folder.Path().empty()) return Fail(SJ("一時フォルダを作成できません。"));
  const std::string blockFile = folder.Path() + "/block";
  const std::string archive = folder.Path() + "/archive.lzh";
  std::string options;
  try {
    if (!WriteFileAtomically(blockFile, block)) return Fail(SJ("一時ファイルに書き込めません。"));
    TFileMixReader reader(NativePathToScript(blockFile));
    if (!reader.ExtractToString(kOptionsEntry, options) ||
        !reader.ExtractToFile(kArchiveEntry, NativePathToScript(archive)))
      return Fail(SJ("自己解凍書庫が壊れています: 書庫がありません。"));
  } catch (const std::exception& e) {
    // A corrupt container throws, and its exception text follows the fixed message.
    return Fail(SJ("自己解凍書庫が壊れています: ") + e.what());
  }
  // The stored "-c1" switch can only turn overwriting on, so a "-y" argument wins over a stored
  // "-c0". The junk-paths setting comes only from the stored switches.
  if (options.find("-c1") != std::string::npos) settings.overwrite = true;
  settings.junkPaths = options.find("-x0") != std::string::npos;
  // The destination is asked for only when no argument supplied one; a cancel ends with status 1.
  if (settings.destination.empty() && !AskDestination(settings.destination))
    return Fail(SJ("展開を取り消しました。"));
  // Created before extraction starts, so its destructor hides the progress window on every return
  // path below.
  TSfxProgress progress(CountMembers(archive));
  TExtractRequest request;
  request.archive = archive;
  request.destination = settings.destination;
  request.junkPaths = settings.junkPaths;
  // Unless overwriting is forced, each existing file is confirmed in a yes/no dialog.
  request.overwrite = settings.overwrite ? TOverwrite::Always : TOverwrite::Ask;
  request.askOverwrite = [](const std::string& member) {
    return Dialogs().AskYesNo(NativePathToScript(member) + SJ(" は既にあります。上書きしますか?"),
                              SJ("自己解凍書庫"));
  };
  request.progress = &progress;
  std::string messages;
  const int result = ExtractArchive(TBackendFormat::Lha, request, messages);
  if (result != kArcOk) {
    // A failure that left no text still gets a generic reason.
    if (messages.empty()) messages = SJ("展開できませんでした。");
    return Fail(SJ("自己解凍書庫の展開に失敗しました。\r\n") + messages);
  }
  const std::string done = std::to_string(progress.Done()) + SJ(" 個のファイルを\"") +
                           NativePathToScript(settings.destination) + SJ("\"に展開しました。");
  // The count is the number of Notify calls, that is, the files actually reported.
  if (IsConsoleMode()) WriteConsole(stdout, done);
  else Dialogs().ShowMessage(done, SJ("自己解凍書庫"));
  return 0;
}

}  // namespace

// Returns false when there is no executable path, no appended data, or a first entry other than
// the switches entry, so the caller goes on with a normal start. Otherwise status receives
// ExtractCarried's 0 or 1.
bool RunCarriedSelfExtractor(const std::string& executable, const std::vector<std::string>& arguments,
                             int& status) {
  std::string block;
  if (executable.empty() || !FindAppendedData(NativePathToScript(executable), block) ||
      FirstMixEntryName(block) != kOptionsEntry)
    return false;
  status = ExtractCarried(block, arguments);
  return true;
}

}  // namespace nura
