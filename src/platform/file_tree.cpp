#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "platform/file_io.h"

namespace nura {

namespace {

// Deeper than any real tree: a walk stops there rather than run out of
// descriptors.
constexpr int kMaxDepth = 256;

TEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TEntryKind::File;
  if (S_ISDIR(mode)) return TEntryKind::Folder;
  if (S_ISLNK(mode)) return TEntryKind::Link;
  return TEntryKind::Other;
}

// Gives `name` (ending in "XXXXXX") random last six characters until
// `make` succeeds with it or fails for another reason than a taken name.
bool MakeUniqueName(std::string& name, const std::function<bool(const char*)>& make) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Seeded from the system's entropy, and afresh after a name that is taken.
  thread_local std::mt19937_64 names;
  thread_local bool seeded = false;
  if (name.size() < 6) return false;
  const size_t at = name.size() - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!seeded) {
      std::random_device device;
      names.seed((uint64_t{device()} << 32) | device());
      seeded = true;
    }
    uint64_t bits = names();
    for (size_t i = at; i < name.size(); ++i, bits /= 62) name[i] = kLetters[bits % 62];
    if (make(name.c_str())) return true;
    if (errno != EEXIST) return false;
    seeded = false;
  }
  return false;
}

// Puts the finished `temp` in place of `name` in `folder` (or beside what
// is there, with `keep`); the temporary goes on a failure. False with errno.
bool PutInPlace(int folder, const std::string& temp, const std::string& name, bool keep) {
  if (keep ? RenameNoReplaceAt(folder, temp.c_str(), folder, name.c_str())
           : ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0)
    return true;
  const int error = errno;
  ::unlinkat(folder, temp.c_str(), 0);
  errno = error;
  return false;
}

// A copy of a tree: the folders it made, which it never enters as a source
// (a folder copied into itself would grow without end).
class TTreeCopy {
 public:
  bool Entry(int fromFolder, const std::string& name, int toFolder, const std::string& toName, int depth) {
    struct stat st {};
    if (::fstatat(fromFolder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    switch (KindOf(st.st_mode)) {
      case TEntryKind::File: return File(fromFolder, name, toFolder, toName);
      case TEntryKind::Link: return Link(fromFolder, name, toFolder, toName);
      case TEntryKind::Folder: return Folder(fromFolder, name, st.st_mode, toFolder, toName, depth);
      default: return false;
    }
  }

 private:
  static bool File(int fromFolder, const std::string& name, int toFolder, const std::string& toName) {
    // The open does not wait (a FIFO swapped in), and the kind is checked
    // on the open file itself.
    TFd from(::openat(fromFolder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {}, there {};
    if (!from.Valid() || ::fstat(from.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(from.Get(), F_SETFL, ::fcntl(from.Get(), F_GETFL) & ~O_NONBLOCK) != 0)
      return false;
    // Never onto itself.
    if (::fstatat(toFolder, toName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == st.st_dev &&
        there.st_ino == st.st_ino)
      return false;
    return CopyFileInto(from.Get(), toFolder, toName, st.st_mode & 0777);
  }

  static bool Link(int fromFolder, const std::string& name, int toFolder, const std::string& toName) {
    std::string target(256, '\0');
    for (;;) {
      const ssize_t got = ::readlinkat(fromFolder, name.c_str(), target.data(), target.size());
      if (got < 0) return false;
      if (static_cast<size_t>(got) < target.size()) {
        target.resize(static_cast<size_t>(got));
        break;
      }
      target.resize(target.size() * 2);
    }
    std::string temp = toName + ".tmpXXXXXX";
    return MakeUniqueName(temp, [&](const char* n) { return ::symlinkat(target.c_str(), toFolder, n) == 0; }) &&
           PutInPlace(toFolder, temp, toName, false);
  }

  bool Folder(int fromFolder, const std::string& name, mode_t mode, int toFolder, const std::string& toName,
              int depth) {
    if (depth >= kMaxDepth) return false;
    TFd source(::openat(fromFolder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!source.Valid() || ::fstat(source.Get(), &st) != 0 || made_.count({st.st_dev, st.st_ino})) return false;
    // A new folder is the user's alone until it is filled.
    const bool made = ::mkdirat(toFolder, toName.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return false;
    TFd target(OpenFolderAt(toFolder, toName.c_str()));
    if (!target.Valid()) return false;
    if (made && ::fstat(target.Get(), &st) == 0) made_.insert({st.st_dev, st.st_ino});
    std::vector<TFolderEntry> entries;
    bool ok = ReadFolderAt(source.Get(), entries);
    for (size_t i = 0; ok && i < entries.size(); ++i)
      ok = Entry(source.Get(), entries[i].name, target.Get(), entries[i].name, depth + 1);
    if (made && ::fchmod(target.Get(), mode & 0777 & ~CurrentUmask()) != 0) ok = false;
    return ok;
  }

  std::set<std::pair<dev_t, ino_t>> made_;
};

bool RemoveAt(int folder, const std::string& name, bool leaveDotFolders, int depth);

// Removes what the open `folder` holds: its folders first, then the rest.
bool RemoveContents(int folder, bool leaveDotFolders, int depth) {
  std::vector<TFolderEntry> entries;
  if (depth >= kMaxDepth || !ReadFolderAt(folder, entries)) return false;
  bool ok = true;
  for (const TFolderEntry& entry : entries) {
    if (entry.kind != TEntryKind::Folder) continue;
    if (leaveDotFolders && entry.name[0] == '.') ok = false;
    else if (!RemoveAt(folder, entry.name, leaveDotFolders, depth + 1)) ok = false;
  }
  for (const TFolderEntry& entry : entries) {
    // One that became a folder since is no file to remove: that fails.
    if (entry.kind != TEntryKind::Folder && ::unlinkat(folder, entry.name.c_str(), 0) != 0) ok = false;
  }
  return ok;
}

bool RemoveAt(int folder, const std::string& name, bool leaveDotFolders, int depth) {
  TFd sub(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!sub.Valid()) {
    // A file, or a link (also one put in a folder's place): itself.
    if (errno == ENOTDIR || errno == ELOOP) return ::unlinkat(folder, name.c_str(), 0) == 0;
    return false;
  }
  const bool emptied = RemoveContents(sub.Get(), leaveDotFolders, depth);
  sub.Reset();
  return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && emptied;
}

}  // namespace

void TFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

unsigned CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

int OpenFolder(const std::string& nativePath) {
  const char* path = nativePath.empty() ? "." : nativePath.c_str();
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool OpenParentOf(const std::string& nativePath, TFd& folder, std::string& name) {
  std::string path = nativePath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  const size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) name = ".";
  folder.Reset(OpenFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash)));
  return folder.Valid();
}

int OpenFolderAt(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

TEntryKind EntryKindAt(int folder, const char* name) {
  struct stat st {};
  return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? KindOf(st.st_mode) : TEntryKind::Missing;
}

bool ReadFolderAt(int folder, std::vector<TFolderEntry>& entries) {
  entries.clear();
  // The listing reads a descriptor of its own: closedir closes it.
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    TEntryKind kind = entry->d_type == DT_REG   ? TEntryKind::File
                      : entry->d_type == DT_DIR ? TEntryKind::Folder
                      : entry->d_type == DT_LNK ? TEntryKind::Link
                                                : TEntryKind::Other;
    if (entry->d_type == DT_UNKNOWN) kind = EntryKindAt(folder, name);
    entries.push_back({name, kind});
    errno = 0;
  }
  const bool read = errno == 0;
  ::closedir(dir);
  return read;
}

bool FolderLiesWithin(int folder, int parent, const std::string& name) {
  struct stat outer {}, at {};
  if (::fstatat(parent, name.c_str(), &outer, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(outer.st_mode) ||
      ::fstat(folder, &at) != 0)
    return false;
  TFd up;
  for (int level = 0; level < 4096; ++level) {
    if (at.st_dev == outer.st_dev && at.st_ino == outer.st_ino) return true;
    TFd next(::openat(up.Valid() ? up.Get() : folder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (!next.Valid() || ::fstat(next.Get(), &above) != 0) return false;
    if (above.st_dev == at.st_dev && above.st_ino == at.st_ino) return false;  // the root
    at = above;
    up = std::move(next);
  }
  return false;
}

int CreateTemporaryAt(int folder, std::string& name, unsigned mode) {
  int fd = -1;
  MakeUniqueName(name, [&](const char* n) {
    fd = ::openat(folder, n, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    return fd >= 0;
  });
  return fd;
}

bool RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to) {
  if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the flag: a new name (which never replaces), then
  // the old one removed.
  if (::linkat(fromFolder, from, toFolder, to, 0) != 0) return false;
  ::unlinkat(fromFolder, from, 0);
  return true;
}

bool RemoveInTheWay(int folder, const char* name) {
  struct stat st {};
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return ::unlinkat(folder, name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT;
}

bool ChmodFolderAt(int folder, const char* name, unsigned mode) {
  TFd fd(OpenFolderAt(folder, name));
  if (!fd.Valid()) return false;
  if (::fchmod(fd.Get(), static_cast<mode_t>(mode)) == 0) return true;
  if (errno != EBADF) return false;
  // Opened only as a place: changed through its name in /proc, which
  // stands for the open folder itself.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd.Get());
  return ::chmod(path, static_cast<mode_t>(mode)) == 0;
}

bool CopyFileInto(int from, int folder, const std::string& name, unsigned mode, const TCopyRules& rules) {
  std::string temp = name + ".tmpXXXXXX";
  TFd to(CreateTemporaryAt(folder, temp, 0600));
  if (!to.Valid()) return false;
  std::string block(1 << 16, '\0');
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(from, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (rules.keepReserve && static_cast<uint64_t>(got) > RoomBeyondReserve(to.Get())) {
      errno = ENOSPC;
      ok = false;
      break;
    }
    if (!(ok = WriteToDescriptor(to.Get(), std::string_view(block.data(), static_cast<size_t>(got))))) break;
  }
  struct stat old {};
  const bool replaces = !rules.keep && ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  ok = ok && ((!rules.sync && !replaces) || ::fsync(to.Get()) == 0) && ::fchmod(to.Get(), mode) == 0;
  if (ok) return PutInPlace(folder, temp, name, rules.keep);
  const int error = errno;
  ::unlinkat(folder, temp.c_str(), 0);
  errno = error;
  return false;
}

bool CopyTreeAt(int fromFolder, const std::string& name, int toFolder, const std::string& toName) {
  TTreeCopy copy;
  return copy.Entry(fromFolder, name, toFolder, toName, 0);
}

bool FlushFileSystemOf(int folder) {
  // A folder open only as a place cannot be flushed: one opened from it can.
  TFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.Valid()) return ::syncfs(readable.Get()) == 0;
  ::sync();
  return true;
}

bool RemoveTreeAt(int folder, const std::string& name, bool leaveDotFolders) {
  return RemoveAt(folder, name, leaveDotFolders, 0);
}

bool RemoveTree(const std::string& nativePath) {
  TFd folder;
  std::string name;
  return OpenParentOf(nativePath, folder, name) && RemoveTreeAt(folder.Get(), name);
}

}  // namespace nura
