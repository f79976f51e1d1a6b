#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/native_file.h"
#include "platform/native_path.h"
#include "platform/shell.h"
#include "platform/text_hash.h"

namespace nura {

namespace fs = std::filesystem;

bool WriteToDescriptor(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

namespace {

constexpr uint64_t kReserveBytes = uint64_t{64} << 20;

uint64_t RoomOf(const struct statvfs& fs) {
  const uint64_t size = uint64_t{fs.f_blocks} * fs.f_frsize;
  const uint64_t free = uint64_t{fs.f_bavail} * fs.f_frsize;
  const uint64_t reserve = std::min(kReserveBytes, size / 16);
  return free > reserve ? free - reserve : 0;
}

}  // namespace

uint64_t RoomBeyondReserve(int fd) {
  struct statvfs fs {};
  return ::fstatvfs(fd, &fs) == 0 ? RoomOf(fs) : UINT64_MAX;
}

uint64_t RoomBeyondReserve(const std::string& nativePath) {
  struct statvfs fs {};
  return ::statvfs(nativePath.c_str(), &fs) == 0 ? RoomOf(fs) : UINT64_MAX;
}

namespace {

// Flushes the folder entry of a rename to disk (best effort).
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Whether a write may follow the symbolic link whose record is `st`: only
// a link of the user's own or of root's, whatever folder it stands in.
// Another user's link may lead anywhere the user can write.
bool IsTrustedLink(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

}  // namespace

bool ResolveWriteLinks(std::string& nativePath) {
  fs::path target(nativePath);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      nativePath = target.string();
      return true;
    }
    if (!IsTrustedLink(st)) return false;
    std::error_code ec;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return false;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return false;
}

namespace {

// The file a save of `path` replaces (symbolic links followed as
// ResolveWriteLinks allows) and the permissions the new file gets: the old
// file's, or those any new file gets. False for a folder.
bool ResolveSaveTarget(const std::string& path, std::string& resolved, mode_t& mode) {
  resolved = path;
  if (path.empty() || !ResolveWriteLinks(resolved)) return false;
  // The record of the file itself: a link put in its place since is not
  // followed (its mode would be a link's).
  struct stat st {};
  if (::lstat(resolved.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode)) return false;
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return true;
}

// How old a temporary file of a save must be before a later save of the
// same target takes it for the remains of an interrupted one: when no
// writer holds its lock, a few seconds (a writer locks it as soon as it is
// made, and one that does not lock it writes on); where the file system
// has no locks, an hour.
constexpr time_t kSettledSeconds = 5;
constexpr time_t kStaleTemporarySeconds = 3600;

// Whether a writer holds the temporary file `name` in the open `folder`'s
// lock: 1 yes, 0 no, -1 where the file system cannot tell.
int Held(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int held = ::flock(fd, LOCK_SH | LOCK_NB) == 0 ? 0 : errno == EWOULDBLOCK ? 1 : -1;
  ::close(fd);
  return held;
}

bool IsStale(int folder, const char* name, time_t age) {
  if (age < kSettledSeconds) return false;
  const int held = Held(folder, name);
  return held == 0 || (held < 0 && age > kStaleTemporarySeconds);
}

// The temporary files "NAME.tmpXXXXXX" in the open `folder` that
// interrupted saves left behind, by the NAME they were to replace: regular
// files of this user's that no save holds (IsStale), so a save still under
// way keeps its own.
std::map<std::string, std::vector<std::string>, std::less<>> StaleTemporariesIn(int folder) {
  std::map<std::string, std::vector<std::string>, std::less<>> byTarget;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) ::close(fd);
    return byTarget;
  }
  const time_t now = ::time(nullptr);
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // "NAME.tmp" and the six characters mkostemp puts behind it.
    if (name.size() < 10 || name.compare(name.size() - 10, 4, ".tmp") != 0) continue;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && IsStale(folder, name.c_str(), now - st.st_mtime))
      byTarget[name.substr(0, name.size() - 10)].push_back(name);
  }
  ::closedir(dir);
  return byTarget;
}

// What the last reading of each folder found, so that saving many files
// into one folder does not read the whole folder at every save. A folder is
// read again after a minute, or when the name now stands for another
// folder: a temporary that another process left since the reading goes
// with a save after the next one.
class TStaleTemporaries {
 public:
  void RemoveFor(const std::string& folder, const std::string& name) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) RemoveFor(fd, folder, name, st.st_dev, st.st_ino);
    if (fd >= 0) ::close(fd);
  }

  // The files are read and removed through the open folder, so that a link
  // put in the folder's place meanwhile leads nowhere.
  void RemoveFor(int fd, std::string_view folder, std::string_view name, uint64_t device, uint64_t inode) {
    const time_t now = ::time(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    if (sweeps_.size() > kMaxFolders) sweeps_.clear();
    auto known = sweeps_.find(folder);
    if (known == sweeps_.end()) known = sweeps_.emplace(std::string(folder), TSweep{}).first;
    TSweep& sweep = known->second;
    if (sweep.device != device || sweep.inode != inode || now - sweep.at >= kSweepSeconds || now < sweep.at) {
      sweep = TSweep{now, device, inode, StaleTemporariesIn(fd)};
    }
    const auto stale = sweep.byTarget.find(name);
    if (stale == sweep.byTarget.end()) return;
    for (const std::string& file : stale->second) ::unlinkat(fd, file.c_str(), 0);
    sweep.byTarget.erase(stale);
  }

 private:
  static constexpr time_t kSweepSeconds = 60;
  static constexpr size_t kMaxFolders = 1024;
  struct TSweep {
    time_t at = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    std::map<std::string, std::vector<std::string>, std::less<>> byTarget;
  };
  std::mutex mutex_;
  TTextViewMap<TSweep> sweeps_;  // by folder, looked up by a part of the target's path
};

TStaleTemporaries& StaleTemporaries() {
  static TStaleTemporaries* const sweeps = new TStaleTemporaries;  // kept to the end of the process
  return *sweeps;
}

std::string FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path().string() : std::string();
}

}  // namespace

void RemoveStaleTemporariesOf(const std::string& target) {
  const fs::path path(target);
  StaleTemporaries().RemoveFor(FolderOf(path), path.filename().string());
}

void RemoveStaleTemporariesOf(int folder, std::string_view target, uint64_t folderDevice, uint64_t folderInode) {
  // Split without fs::path: this runs for every member an extraction saves.
  StaleTemporaries().RemoveFor(folder, NativeFolderPart(target), NativeNamePart(target), folderDevice, folderInode);
}

namespace {

// Copies the file into the open writer in blocks.
bool CopyInto(const std::string& source, TAtomicFileWriter& writer) {
  bool written = true;
  return ReadNativeFileBlocks(source, [&](std::string_view block) { return written = writer.Write(block); }) &&
         written;
}

// Opens a regular file for reading; -1 for anything else. A device, a FIFO
// or a socket would be read for ever (or block at the open): the open does
// not wait, and the kind is checked on the open file itself.
int OpenRegularFile(const std::string& nativePath) {
  if (nativePath.empty()) return -1;
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Hands the file's bytes to `take` in blocks of 64 KiB until it returns
// false; false when a read fails.
bool ReadBlocks(int fd, const std::function<bool(std::string_view)>& take) {
  std::string block(1 << 16, '\0');
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0 || !take(std::string_view(block.data(), static_cast<size_t>(got)))) return true;
  }
}

}  // namespace

namespace {

// Reads the open descriptor to its end into `bytes`: 0, or the reason of
// the failure (EFBIG past kMaxReadFileBytes), `bytes` then empty.
int ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  bool tooLarge = false;
  const bool read = ReadBlocks(fd, [&](std::string_view block) {
    tooLarge = bytes.size() + block.size() > kMaxReadFileBytes;
    if (!tooLarge) bytes.append(block);
    return !tooLarge;
  });
  const int error = tooLarge ? EFBIG : read ? 0 : errno;
  if (error != 0) bytes.clear();
  return error;
}

}  // namespace

bool ReadNativeFile(const std::string& nativePath, std::string& bytes) {
  bytes.clear();
  const int fd = OpenRegularFile(nativePath);
  if (fd < 0) return false;
  const int error = ReadAll(fd, bytes);
  ::close(fd);
  return error == 0;
}

int ReadNamedInput(const std::string& nativePath, std::string& bytes, bool* stream) {
  bytes.clear();
  bool isStream = false;
  int error = 0;
  const int fd = OpenNamedFile(nativePath, TFileAccess::Read, isStream, error);
  if (stream) *stream = isStream;
  if (fd < 0) return error;
  error = ReadAll(fd, bytes);
  ::close(fd);
  return error;
}

int ReadStandardInput(std::string& bytes) { return ReadAll(STDIN_FILENO, bytes); }

std::string SystemErrorText(int error) { return std::strerror(error); }

bool ReadNativeFileBlocks(const std::string& nativePath, const std::function<bool(std::string_view)>& take) {
  const int fd = OpenRegularFile(nativePath);
  if (fd < 0) return false;
  const bool read = ReadBlocks(fd, take);
  ::close(fd);
  return read;
}

TAtomicFileWriter::TAtomicFileWriter(std::string nativePath) : target_(std::move(nativePath)) {}

TAtomicFileWriter::~TAtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool TAtomicFileWriter::Open() {
  if (fd_ >= 0) return false;
  std::string target;
  mode_t mode = 0;
  if (!ResolveSaveTarget(target_, target, mode)) return false;
  target_ = target;
  mode_ = mode;
  RemoveStaleTemporariesOf(target_);
  std::string temp = target_ + ".tmpXXXXXX";
  fd_ = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  // Held while the file is written: a later save of the target knows that
  // this temporary is not left over (the lock goes with the process).
  ::flock(fd_, LOCK_EX | LOCK_NB);
  temp_ = temp;
  return true;
}

bool TAtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  if (keepReserve_ && bytes.size() > RoomBeyondReserve(fd_)) {
    failed_ = noSpace_ = true;
    return false;
  }
  failed_ = !WriteToDescriptor(fd_, bytes);
  noSpace_ = failed_ && (errno == ENOSPC || errno == EDQUOT);
  return !failed_;
}

bool TAtomicFileWriter::WriteAt(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  failed_ = ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 || !WriteToDescriptor(fd_, bytes) ||
            ::lseek(fd_, 0, SEEK_END) < 0;
  return !failed_;
}

bool TAtomicFileWriter::Commit(bool replace) {
  if (fd_ < 0 || failed_) return false;
  // mkostemp makes the file private: it gets the old file's permissions,
  // or those a new file gets.
  bool ok = ::fsync(fd_) == 0 && ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  if (ok) ok = replace ? ::rename(temp_.c_str(), target_.c_str()) == 0 : RenameNoReplace(temp_, target_);
  if (!ok) return false;  // the destructor removes the temporary file
  temp_.clear();
  SyncFolder(fs::path(target_).parent_path());
  return true;
}

bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes) {
  TAtomicFileWriter writer(nativePath);
  return writer.Open() && writer.Write(bytes) && writer.Commit();
}

bool ReplaceFileWith(const std::string& source, const std::string& target, bool ownMode) {
  std::string resolved;
  mode_t mode = 0;
  if (!ResolveSaveTarget(target, resolved, mode)) return false;
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) == 0 && (ownMode || ::fchmod(fd, mode) == 0);
  ::close(fd);
  if (!ok) return false;
  if (::rename(source.c_str(), resolved.c_str()) == 0) {
    SyncFolder(fs::path(resolved).parent_path());
    return true;
  }
  if (errno != EXDEV) return false;
  TAtomicFileWriter writer(resolved);
  if (!writer.Open()) return false;
  if (ownMode) writer.SetMode(st.st_mode & 0777);
  if (!CopyInto(source, writer) || !writer.Commit()) return false;
  ::unlink(source.c_str());
  return true;
}

namespace {

// Opens the regular file at `nativePath` to append to it (read too with
// O_RDWR in `access`), made when missing with `create`: links followed as
// ResolveWriteLinks allows, the file itself opened without following one.
// A FIFO or device is refused without waiting at its open. -1 on failure.
int OpenToAppend(const std::string& nativePath, int access, bool create) {
  std::string path = nativePath;
  if (path.empty() || !ResolveWriteLinks(path)) return -1;
  const int flags = access | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAndClose(int fd, std::string_view bytes) {
  const bool ok = WriteToDescriptor(fd, bytes);
  return ::close(fd) == 0 && ok;
}

}  // namespace

bool AppendToFile(const std::string& nativePath, std::string_view bytes) {
  const int fd = OpenToAppend(nativePath, O_WRONLY, false);
  return fd >= 0 && WriteAndClose(fd, bytes);
}

bool AppendLineToFile(const std::string& nativePath, std::string_view line) {
  // A file the user may write but not read is appended to all the same,
  // without the look at its last byte.
  int fd = OpenToAppend(nativePath, O_RDWR, true);
  if (fd < 0 && errno == EACCES) fd = OpenToAppend(nativePath, O_WRONLY, true);
  if (fd < 0) return false;
  std::string text;
  struct stat st {};
  char last = '\n';
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) last = '\n';
  if (last != '\n' && last != '\r') text = "\r\n";
  text.append(line);
  text += "\r\n";
  return WriteAndClose(fd, text);
}

}  // namespace nura
