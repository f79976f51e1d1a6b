#include "platform/native_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_io.h"

namespace nura {

namespace {

int OpenFlags(TFileAccess access) {
  switch (access) {
    case TFileAccess::Read: return O_RDONLY;
    case TFileAccess::Write: return O_WRONLY;
    case TFileAccess::ReadWrite: return O_RDWR;
    case TFileAccess::Create: return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

// Opens `nativePath` for `access` with `flags` added. A file opened to
// write is reached as a save reaches it: links followed only as
// ResolveWriteLinks allows, the file itself opened without following one.
int OpenForAccess(const std::string& nativePath, TFileAccess access, int flags) {
  std::string path = nativePath;
  flags |= OpenFlags(access);
  if (access != TFileAccess::Read) {
    if (!ResolveWriteLinks(path)) {
      errno = EPERM;
      return -1;
    }
    flags |= O_NOFOLLOW;
  }
  return ::open(path.c_str(), flags, 0666);
}

bool OwnedByUserOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// A terminal or the null device: character devices that end or wait for
// their user. Every other device (zero, random ...) would never end.
bool IsStreamDevice(int fd, const struct stat& st) {
  if (!S_ISCHR(st.st_mode)) return false;
  if (::isatty(fd)) return true;
  struct stat null {};
  return ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev;
}

// A pipe that `st` describes: opened in one direction, waiting for the
// other end, and only when it is still the pipe that was looked at.
int OpenNamedPipe(const std::string& nativePath, TFileAccess access, const struct stat& st, int& error) {
  if (!OwnedByUserOrRoot(st)) {
    error = EPERM;
    return -1;
  }
  const int flags = (access == TFileAccess::Write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
  int fd;
  do {
    fd = ::open(nativePath.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    ::close(fd);
    error = ENODEV;
    return -1;
  }
  return fd;
}

}  // namespace

int OpenNamedFile(const std::string& nativePath, TFileAccess access, bool& stream, int& error) {
  stream = false;
  error = 0;
  if (nativePath.empty()) {
    error = ENOENT;
    return -1;
  }
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    const int fd = OpenNamedPipe(nativePath, access, st, error);
    stream = fd >= 0;
    return fd;
  }
  // O_NONBLOCK keeps the open of a device from waiting; it is cleared once
  // the file proved to be one that is read.
  const int fd = OpenForAccess(nativePath, access, O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode) && !IsStreamDevice(fd, st)) {
    error = ENODEV;  // also a pipe put in the place of a file after the look
  } else if (!S_ISREG(st.st_mode) && !OwnedByUserOrRoot(st)) {
    error = EPERM;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = errno;
  } else {
    stream = !S_ISREG(st.st_mode);
    return fd;
  }
  ::close(fd);
  return -1;
}

bool IsNamedStream(const std::string& nativePath) {
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) != 0) return false;
  if (S_ISFIFO(st.st_mode)) return true;
  if (!S_ISCHR(st.st_mode)) return false;
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  const bool device = ::fstat(fd, &st) == 0 && IsStreamDevice(fd, st);
  ::close(fd);
  return device;
}

TNativeFile::~TNativeFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TNativeFile::Open(const std::string& nativePath, TFileAccess access) {
  if (fd_ >= 0) ::close(fd_);
  // O_NONBLOCK keeps the open of a pipe from waiting; it is cleared once the
  // file proved to be a regular one.
  fd_ = OpenForAccess(nativePath, access, O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) ||
                   ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0)) {
    ::close(fd_);
    fd_ = -1;
  }
  stream_ = false;
  return fd_ >= 0;
}

bool TNativeFile::OpenNamed(const std::string& nativePath, TFileAccess access) {
  if (fd_ >= 0) ::close(fd_);
  int error = 0;
  fd_ = OpenNamedFile(nativePath, access, stream_, error);
  return fd_ >= 0;
}

int64_t TNativeFile::Read(void* buffer, size_t count) {
  ssize_t n;
  do {
    n = ::read(fd_, buffer, count);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool TNativeFile::Write(const void* data, size_t count, size_t& written) {
  written = 0;
  while (written < count) {
    const ssize_t n = ::write(fd_, static_cast<const char*>(data) + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

int64_t TNativeFile::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::Begin     ? SEEK_SET
                     : origin == TSeekOrigin::Current ? SEEK_CUR
                                                      : SEEK_END;
  return ::lseek(fd_, static_cast<off_t>(offset), whence);
}

int64_t TNativeFile::Size() {
  if (stream_) return -1;
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool CreateFileIfMissing(const std::string& nativePath) {
  std::string path = nativePath;
  if (!ResolveWriteLinks(path)) return false;
  // Made only where nothing is: a pipe that exists is not opened (its
  // reader would see its end).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST;
  ::close(fd);
  return true;
}

TCreateResult CreateNewFile(const std::string& nativePath) {
  const int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return TCreateResult::Created;
  }
  return errno == EEXIST ? TCreateResult::Exists : TCreateResult::Failed;
}

bool ReadFileStatus(const std::string& nativePath, TFileStatus& status) {
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) != 0) return false;
  status.size = st.st_size;
  status.modified = st.st_mtime;
  return true;
}

std::tm LocalTimeOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace nura
