// The destination of an extraction held open, and the folders below it
// reached from it one name at a time, never through a symbolic link: what
// another user swaps in between two members (a link for a folder) stops
// the member instead of leading it elsewhere. Every file and folder that
// extraction makes, replaces or removes is named by a folder descriptor
// from here and a name in it, never by a path resolved again.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace nura {

// An open descriptor, closed when the object goes.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() { Reset(); }
  TFd(TFd&& other) noexcept : fd_(other.Release()) {}
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// How a walk to a folder ended.
enum class TWay {
  Open,    // the folder is open
  Link,    // a symbolic link (or what is no folder) stands where a folder was made or expected
  Failed,  // another failure, in errno
};

class TExtractFolders {
 public:
  // Holds the folder `wanted` open, made first where missing: the part of
  // it that exists is taken as its links resolve, then opened from "/"
  // without following a link, and the missing folders are made from there
  // (a link put in the way of one fails). Root() is its real path.
  bool OpenMaking(const std::string& wanted);
  const std::string& Root() const { return root_; }
  int RootFd() const { return root_fd_.Get(); }

  // The folder `relative` ("/" between names; empty: the destination)
  // opened from the destination, each name without following a link;
  // missing folders are made (under the umask) when `make`.
  TWay Walk(std::string_view relative, bool make, TFd& folder) const;
  // The same for a native path below the destination.
  TWay WalkTo(std::string_view full, bool make, TFd& folder) const;
  // The part of a native path below the destination ("" for itself).
  std::string_view Relative(std::string_view full) const;

 private:
  std::string root_;
  TFd root_fd_;
};

// Opens the folder `name` in `folder` without following a link: for
// reading where that is allowed, else only as a place (O_PATH).
int OpenFolderAt(int folder, const char* name);

// Makes a new file in `folder` named `name` (which ends in "XXXXXX", those
// six characters chosen afresh at random until the name is free) with
// `mode` under the umask; its descriptor, or -1 with errno.
int CreateTemporaryAt(int folder, std::string& name, mode_t mode);

// Renames `from` in `fromFolder` to `to` in `toFolder` unless something is
// there by that name (then false with EEXIST).
bool RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);

// Removes what is at `name` in `folder` so that a member can take its
// place: a file or link, or an empty folder. True when nothing is there now.
bool RemoveInTheWay(int folder, const char* name);

// Sets the permissions of the folder `name` in `folder`, which must be a
// folder and no link.
bool ChmodFolderAt(int folder, const char* name, mode_t mode);

}  // namespace nura
