#include "platform/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/desktop_entry_text.h"
#include "platform/file_io.h"
#include "platform/file_tree.h"
#include "platform/system_info.h"

namespace nura {
namespace fs = std::filesystem;

namespace {

bool ExistsNoFollow(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Where a copy or move of the entry `name` to `to` lands, opened: inside
// `to` when that is a folder, else `to` itself ("x/" names a folder only:
// no file is put there). A link at `to` is followed as a save follows
// links: to a folder always, to a file only by a copy (`followFileLink`),
// which writes the file it names; a move renames onto the link itself.
bool OpenDestination(const std::string& to, const std::string& name, bool followFileLink, bool isFolder,
                     TFd& folder, std::string& toName) {
  std::string path = to;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string resolved = path;
  const bool followable = ResolveWriteLinks(resolved);
  if (followable) {
    TFd inside(::open(resolved.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (inside.Valid()) {
      folder = std::move(inside);
      toName = name;
      return true;
    }
  }
  if (path.size() < to.size() && !isFolder) return false;
  if (followFileLink) {
    if (!followable) return false;
    path = resolved;
  }
  return OpenParentOf(path, folder, toName);
}

// A move to another file system: the copy, on disk, then the original
// removed. False when the copy failed (`copied` false; what it made stays)
// or the original could not be removed whole.
bool MoveAcross(int folder, const std::string& name, int toFolder, const std::string& toName, bool& copied) {
  copied = CopyTreeAt(folder, name, toFolder, toName) && FlushFileSystemOf(toFolder);
  return copied && RemoveTreeAt(folder, name);
}

// Percent-encoding of a path for a URL or a .trashinfo record.
std::string EncodePath(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return text;
}

// Creates the .trashinfo record under a name free in both open trash
// folders; returns that name, empty on failure.
std::string ReserveTrashName(int files, int info, const fs::path& original) {
  const std::string name = original.filename().string();
  const std::string record = "[Trash Info]\nPath=" + EncodePath(original.string()) +
                             "\nDeletionDate=" + LocalTimeStamp() + "\n";
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    if (EntryKindAt(files, candidate.c_str()) != TEntryKind::Missing) continue;
    const std::string infoName = candidate + ".trashinfo";
    const int fd = ::openat(info, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return "";
    }
    const bool written = WriteToDescriptor(fd, record);
    ::close(fd);
    if (!written) {
      ::unlinkat(info, infoName.c_str(), 0);
      return "";
    }
    return candidate;
  }
  return "";
}

bool EqualsIgnoreAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Text of a desktop-entry value: backslashes, line ends and tabs escaped.
std::string DesktopValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out;
}

// One argument of an Exec line, quoted as the desktop-entry rules ask.
std::string ExecQuote(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

bool CopyEntry(int folder, const std::string& name, const std::string& to) {
  const TEntryKind kind = EntryKindAt(folder, name.c_str());
  TFd toFolder;
  std::string toName;
  if (kind == TEntryKind::Missing || to.empty() ||
      !OpenDestination(to, name, true, kind == TEntryKind::Folder, toFolder, toName))
    return false;
  if (kind == TEntryKind::Folder && FolderLiesWithin(toFolder.Get(), folder, name)) return false;
  return CopyTreeAt(folder, name, toFolder.Get(), toName);
}

bool CopyPath(const std::string& from, const std::string& to) {
  TFd folder;
  std::string name;
  return !from.empty() && OpenParentOf(from, folder, name) && CopyEntry(folder.Get(), name, to);
}

bool CopyNestsInItself(int folder, const std::string& name, const std::string& to) {
  TFd toFolder;
  std::string toName;
  return EntryKindAt(folder, name.c_str()) == TEntryKind::Folder && !to.empty() &&
         OpenDestination(to, name, true, true, toFolder, toName) && FolderLiesWithin(toFolder.Get(), folder, name);
}

bool MoveEntry(int folder, const std::string& name, const std::string& to) {
  const TEntryKind kind = EntryKindAt(folder, name.c_str());
  TFd toFolder;
  std::string toName;
  if (kind == TEntryKind::Missing || to.empty() ||
      !OpenDestination(to, name, false, kind == TEntryKind::Folder, toFolder, toName))
    return false;
  if (kind == TEntryKind::Folder && FolderLiesWithin(toFolder.Get(), folder, name)) return false;
  if (::renameat(folder, name.c_str(), toFolder.Get(), toName.c_str()) == 0) return true;
  bool copied = false;
  return errno == EXDEV && MoveAcross(folder, name, toFolder.Get(), toName, copied);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: checked first, then renamed.
  if (ExistsNoFollow(to)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFileEntry(int folder, const std::string& name) {
  // One that became a folder since fails here too.
  return EntryKindAt(folder, name.c_str()) != TEntryKind::Folder && ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool TrashEntry(int folder, const std::string& name, const std::string& path) {
  if (EntryKindAt(folder, name.c_str()) == TEntryKind::Missing) return false;
  std::error_code ec;
  const fs::path original = fs::absolute(path, ec).lexically_normal();
  if (ec || !original.has_filename()) return false;
  const std::string trash = SystemFolderPath(SystemFolder::RecycleBin);
  if (trash.empty()) return false;
  const fs::path filesPath = fs::path(trash).parent_path();
  const fs::path infoPath = filesPath.parent_path() / "info";
  fs::create_directories(filesPath, ec);
  fs::create_directories(infoPath, ec);
  const TFd files(OpenFolder(filesPath.string())), info(OpenFolder(infoPath.string()));
  if (!files.Valid() || !info.Valid()) return false;
  const std::string trashed = ReserveTrashName(files.Get(), info.Get(), original);
  if (trashed.empty()) return false;
  if (::renameat(folder, name.c_str(), files.Get(), trashed.c_str()) == 0) return true;
  if (errno == EXDEV) {
    bool copied = false;
    const bool moved = MoveAcross(folder, name, files.Get(), trashed, copied);
    // A copy that is whole stays in the trash with its record, also when
    // the original could not be removed whole; a part of one goes.
    if (copied) return moved;
    RemoveTreeAt(files.Get(), trashed);
  }
  ::unlinkat(info.Get(), (trashed + ".trashinfo").c_str(), 0);
  return false;
}

bool WriteDesktopLink(const std::string& linkFile, const std::string& target,
                      const std::string& arguments, LinkShowState show,
                      const std::string& workingFolder) {
  if (linkFile.empty() || target.empty()) return false;
  std::error_code ec;
  const fs::path absolute = fs::absolute(target, ec);
  if (ec) return false;
  const bool program = fs::is_regular_file(absolute, ec) && ::access(absolute.c_str(), X_OK) == 0;
  std::string entry = "[Desktop Entry]\nVersion=1.0\n";
  entry += "Name=" + DesktopValue(absolute.stem().string()) + "\n";
  if (program) {
    entry += "Type=Application\nExec=" + DesktopValue(ExecQuote(absolute.string()));
    if (!arguments.empty()) entry += " " + DesktopValue(arguments);
    entry += "\n";
    if (!workingFolder.empty()) entry += "Path=" + DesktopValue(workingFolder) + "\n";
    entry += "Terminal=false\n";
    if (show == LinkShowState::Minimized) entry += "X-Nurasera-Show=minimized\n";
    if (show == LinkShowState::Maximized) entry += "X-Nurasera-Show=maximized\n";
  } else {
    entry += "Type=Link\nURL=file://" + DesktopValue(EncodePath(absolute.string())) + "\n";
  }
  if (!WriteFileAtomically(linkFile, entry)) return false;
  ::chmod(linkFile.c_str(), 0755);  // desktops run only trusted (executable) entries
  return true;
}

int32_t GetFileAttributeBits(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
  int32_t bits = 0;
  if (S_ISDIR(st.st_mode)) bits |= kAttrDirectory;
  if (!(st.st_mode & S_IWUSR)) bits |= kAttrReadOnly;
  const std::string name = fs::path(path).lexically_normal().filename().string();
  if (name.size() > 1 && name[0] == '.' && name != "..") bits |= kAttrHidden;
  if (!(bits & kAttrDirectory)) bits |= kAttrArchive;
  return bits;
}

bool SetFileAttributeBits(const std::string& path, int32_t bits) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (bits & kAttrReadOnly) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else {
    mode |= S_IWUSR;
  }
  return ::chmod(path.c_str(), mode) == 0;
}

std::string ExpandLongPathName(const std::string& path) {
  if (path.empty()) return "";
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec).lexically_normal();
  if (ec) return path;
  fs::path built = full.root_path();
  for (const fs::path& part : full.relative_path()) {
    fs::path next = built / part;
    if (!part.empty() && !ExistsNoFollow(next)) {
      fs::directory_iterator it(built, ec), end;
      for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EqualsIgnoreAsciiCase(name, part.string())) {
          next = built / name;
          break;
        }
      }
      ec.clear();
    }
    built = next;
  }
  std::string result = built.string();
  const bool folderForm = !path.empty() && (path.back() == '/');
  if (folderForm && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

}  // namespace nura
