#include "platform/trusted_path.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace nura {
namespace {

namespace fs = std::filesystem;

std::string UserName(uid_t uid) {
  const passwd* user = ::getpwuid(uid);
  return user ? std::string(user->pw_name) : std::to_string(uid);
}

// The user's own group (user private groups): the primary group of this
// user, named as the user, with no other member.
bool OwnPrivateGroup(gid_t gid) {
  if (gid != ::getegid()) return false;
  const group* g = ::getgrgid(gid);
  if (!g || UserName(::geteuid()) != g->gr_name) return false;
  for (char** member = g->gr_mem; member && *member; ++member) {
    if (UserName(::geteuid()) != *member) return false;
  }
  return true;
}

bool OthersMayWrite(const struct stat& st) {
  return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !OwnPrivateGroup(st.st_gid));
}

// Why another user can change the one entry `path` (the end of the way
// when `last`); empty when none can.
std::string EntryProblem(const fs::path& path, bool last) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return path.string() + ": " + std::strerror(errno);
  if (S_ISLNK(st.st_mode)) return path.string() + ": is a symbolic link";
  if (st.st_uid != 0 && st.st_uid != ::geteuid())
    return path.string() + ": belongs to another user (" + UserName(st.st_uid) + ")";
  const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
  if (OthersMayWrite(st) && (last || !sticky)) return path.string() + ": other users may write to it";
  return {};
}

}  // namespace

std::string OthersCanChange(const std::string& nativePath) {
  if (nativePath.empty() || nativePath[0] != '/') return nativePath + ": not an absolute path";
  fs::path path = fs::path(nativePath).lexically_normal();
  if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
  for (bool last = true;; last = false) {
    if (std::string problem = EntryProblem(path, last); !problem.empty()) return problem;
    if (path == path.root_path()) return {};
    path = path.parent_path();
  }
}

std::string MakeOwnPrivateFolder(const std::string& nativePath) {
  const fs::path folder = fs::path(nativePath).lexically_normal();
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (made != made.root_path()) ::mkdir(made.c_str(), 0700);
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return folder.string() + ": cannot be made a folder";
  if (st.st_uid != ::geteuid()) return folder.string() + ": belongs to another user (" + UserName(st.st_uid) + ")";
  // Never repaired: another user may already have put a file or a link in
  // a folder they could write.
  if (OthersMayWrite(st)) return folder.string() + ": other users may write to it";
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    return folder.string() + ": cannot be made private";
  return OthersCanChange(folder.string());
}

namespace {

// Of root or of this user, and no one else may write it.
bool OnlyOursToChange(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && (st.st_uid == 0 || st.st_uid == ::geteuid()) && !OthersMayWrite(st);
}

}  // namespace

bool ReadFileOnlyWeCanChange(const std::string& folder, const std::string& name, std::string& bytes,
                             size_t maxBytes) {
  bytes.clear();
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const int fd = OnlyOursToChange(dir)
                     ? ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                     : -1;
  ::close(dir);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OnlyOursToChange(fd);
  char block[4096];
  while (ok) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes.append(block, static_cast<size_t>(got));
    ok = bytes.size() <= maxBytes;
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace nura
