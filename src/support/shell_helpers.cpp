/*
 * Script-level shell helpers built on the platform layer: script paths go in through
 * ScriptPathToNative and come out through NativePathToScript, and Shift-JIS text is converted to
 * and from UTF-8 where the platform needs it. Copy, move and delete all run through ForEachSource,
 * which resolves either one path or every match of a wildcard name and hands each entry to an
 * operation as an open folder plus a name. Dialog calls pass straight to Dialogs().
 */
#include "support/shell_helpers.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "support/dir_util.h"
#include "engine/dialogs.h"
#include "engine/sjis_text.h"
#include "platform/file_io.h"
#include "platform/file_tree.h"
#include "platform/native_path.h"
#include "platform/shell.h"
#include "platform/sjis.h"
#include "platform/system_info.h"

namespace nura {
namespace fs = std::filesystem;

namespace {

std::string Folder(SystemFolder which) { return NativePathToScript(SystemFolderPath(which)); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Runs `op` on every entry that the source names, as an open folder, the
// entry's native name in it and its native path: each match of a wildcard
// name in the folder the listing read, or the one path. True when there
// was one and all worked.
using TEntryOp = std::function<bool(int folder, const std::string& name, const std::string& path)>;
bool ForEachSource(const std::string& from, const TEntryOp& op) {
  std::string folder, name;
  SplitScriptPath(from, folder, name);
  if (!HasFileWildcard(name)) {
    const std::string native = ScriptPathToNative(from);
    TFd parent;
    std::string entry;
    // A single path counts as a success only if its parent opens; the operation gets that parent,
    // the bare entry name and the full native path.
    return OpenParentOf(native, parent, entry) && op(parent.Get(), entry, native);
  }
  const TGlob glob(from);
  const std::string nativeFolder = ScriptPathToNative(glob.Folder());
  // A wildcard with no matches starts out false, so it reports failure even though no operation
  // runs. A failing entry clears ok, but the loop still processes the remaining entries, files
  // first and then folders.
  bool ok = !glob.Files().empty() || !glob.Folders().empty();
  for (const auto* list : {&glob.NativeFiles(), &glob.NativeFolders()}) {
    for (const std::string& entry : *list) {
      if (!op(glob.FolderFd(), entry, nativeFolder + entry)) ok = false;
    }
  }
  return ok;
}

}  // namespace

std::string WindowsVersionName(int major, int minor, int platform, uint32_t packed) {
  // Only major 3 ignores minor. For major 4, platform 2 wins before minor is checked: (4, 10, 1)
  // gives "Windows 98", (4, 3, 1) gives "". Any major other than 3, 4 or 5 gives the
  // unknown-version text with `packed` in decimal.
  switch (major) {
    case 3: return "Windows NT 3.51";
    case 4:
      if (platform == 2) return "Windows NT 4.0";
      if (platform != 1) return "";
      if (minor == 0) return "Windows 95";
      if (minor == 10) return "Windows 98";
      if (minor == 90) return "Windows Me";
      return "";
    case 5:
      if (minor == 0) return "Windows 2000";
      if (minor == 1) return "Windows XP";
      return "";
    default: return SJ("不明 Version = ") + std::to_string(packed);
  }
}

// Does not use WindowsVersionName; the platform's UTF-8 name is converted to Shift-JIS.
std::string GetWindowsVersionName() { return Utf8ToSjis(PlatformName()); }

std::string GetWindowsFolder() { return Folder(SystemFolder::Windows); }
std::string GetSystemFolder() { return Folder(SystemFolder::System); }
std::string GetTempFolder() { return Folder(SystemFolder::Temp); }
std::string GetProgramFolder() { return Folder(SystemFolder::Program); }

std::string GetSpecialFolderPath(int csidl) {
  switch (csidl) {
    case 0x10: return Folder(SystemFolder::Desktop);
    case 9: return Folder(SystemFolder::SendTo);
    case 7: return Folder(SystemFolder::Startup);
    case 11: return Folder(SystemFolder::StartMenu);
    case 5: return Folder(SystemFolder::Documents);
    case 10: return Folder(SystemFolder::RecycleBin);
    case 6: return Folder(SystemFolder::Favorites);
    // Any number other than the seven listed gives an empty string.
    default: return "";
  }
}

std::string MakeNumberedFileName(const std::string& folder, const std::string& name,
                                 const std::string& otherExtension) {
  // An empty folder means the temp folder, and a '/' is added unless the folder already ends in
  // either separator.
  std::string dir = folder.empty() ? GetTempFolder() : folder;
  if (!dir.empty() && !IsSeparator(dir.back())) dir += '/';
  std::string unused, base;
  SplitScriptPath(name, unused, base);
  std::string ext;
  // The folder part of `name` is dropped and only the last dot splits off the extension:
  // "a/log.tar.gz" gives base "log.tar" and ext ".gz".
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    ext = base.substr(dot);
    base.erase(dot);
  }
  const auto taken = [](const std::string& path) {
    std::error_code ec;
    // symlink_status makes a dangling link count as taken; a failed lookup yields a status for
    // which exists is false, so the name counts as free.
    return fs::exists(fs::symlink_status(ScriptPathToNative(path), ec));
  };
  for (long n = 1; n < 1000000; ++n) {
    const std::string stem = dir + base + std::to_string(n);
    // For folder "C:/tmp", name "log.txt" and otherExtension ".bak", the first n for which neither
    // C:/tmp/log{n}.txt nor C:/tmp/log{n}.bak exists wins. After 999999 tries the result is empty.
    if (!taken(stem + ext) && (otherExtension.empty() || !taken(stem + otherExtension))) {
      return stem + ext;
    }
  }
  return "";
}

std::string ExpandToLongFileName(const std::string& path) {
  if (path.empty()) return "";
  return NativePathToScript(ExpandLongPathName(ScriptPathToNative(path)));
}

bool CreateShellLink(const std::string& linkFile, const std::string& target,
                     const std::string& arguments, int showState,
                     const std::string& workingFolder) {
  // Any show state other than the two named constants, including unknown values, becomes Normal.
  const LinkShowState show = showState == kShowMinimized   ? LinkShowState::Minimized
                             : showState == kShowMaximized ? LinkShowState::Maximized
                                                           : LinkShowState::Normal;
  // Paths go through ScriptPathToNative, but the arguments are only re-encoded from Shift-JIS to
  // UTF-8.
  return WriteDesktopLink(ScriptPathToNative(linkFile), ScriptPathToNative(target),
                          SjisToUtf8(arguments), show, ScriptPathToNative(workingFolder));
}

bool ShellCopyFile(const std::string& from, const std::string& to) {
  const std::string dest = ScriptPathToNative(to);
  return ForEachSource(from, [&](int folder, const std::string& name, const std::string&) {
    return CopyEntry(folder, name, dest);
  });
}

bool ShellCopyNestsInItself(const std::string& from, const std::string& to) {
  const std::string dest = ScriptPathToNative(to);
  bool nests = false;
  // The operation always returns true so every entry is visited, and ForEachSource's own result is
  // ignored. Once one entry nests, the || stops further calls to CopyNestsInItself.
  ForEachSource(from, [&](int folder, const std::string& name, const std::string&) {
    nests = nests || CopyNestsInItself(folder, name, dest);
    return true;
  });
  return nests;
}

bool ShellMoveFile(const std::string& from, const std::string& to) {
  const std::string dest = ScriptPathToNative(to);
  return ForEachSource(from, [&](int folder, const std::string& name, const std::string&) {
    return MoveEntry(folder, name, dest);
  });
}

bool ShellDeleteFile(const std::string& name, bool toTrash) {
  return ForEachSource(name, [&](int folder, const std::string& entry, const std::string& path) {
    // Only trashing uses the full native path; plain removal works from the folder and entry name.
    return toTrash ? TrashEntry(folder, entry, path) : RemoveFileEntry(folder, entry);
  });
}

bool AskYesNo(const std::string& text) { return Dialogs().AskYesNo(text, ""); }

void ShowWarningBox(const std::string& text, const std::string& caption) {
  Dialogs().ShowWarning(text, caption);
}

bool SaveTextToFile(const std::string& file, const std::string& text) {
  // The text is split into lines and rejoined before writing, so the file gets the line endings
  // JoinLines produces, not those of the input.
  return WriteFileAtomically(ScriptPathToNative(file), JoinLines(SplitLines(text)));
}

}  // namespace nura
