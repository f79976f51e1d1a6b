// Files and folders reached through open folders, one name at a time and
// never through a symbolic link: what another user swaps in while a tree is
// walked (a link for a folder) is met as what it is, a link, and never leads
// the walk elsewhere. Extraction, and the copies, moves, deletions and
// listings of the file commands, walk their trees through here. Names are
// native (UTF-8 on disk, no "/"); failures leave errno.
#pragma once

#include <string>
#include <vector>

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

// What an entry of a folder is; a link is not followed.
enum class TEntryKind { Missing, File, Folder, Link, Other };

struct TFolderEntry {
  std::string name;
  TEntryKind kind;
};

// Opens the folder at `nativePath`, its links followed (the path is the
// caller's, resolved this once): for reading where that is allowed, else
// only as a place. -1 when it is no folder.
int OpenFolder(const std::string& nativePath);

// Opens the folder that holds the last name of `nativePath` and gives that
// name ("." for "/"; a trailing "/" is dropped): where an operation on the
// path starts. False when that folder cannot be opened.
bool OpenParentOf(const std::string& nativePath, TFd& folder, std::string& name);

// Opens the folder `name` in `folder` without following a link: for
// reading where that is allowed, else only as a place (O_PATH).
int OpenFolderAt(int folder, const char* name);

TEntryKind EntryKindAt(int folder, const char* name);

// The entries of the open `folder` ("." and ".." left out) in the order the
// file system gives them; false when it cannot be read.
bool ReadFolderAt(int folder, std::vector<TFolderEntry>& entries);

// Whether the open `folder` is the folder `name` in `parent`, or lies below
// it (found by going up through ".." from `folder`).
bool FolderLiesWithin(int folder, int parent, const std::string& name);

// Makes a new file in `folder` named `name` (which ends in "XXXXXX", those
// six characters chosen afresh at random until the name is free) with
// `mode` under the umask; its descriptor, or -1 with errno.
int CreateTemporaryAt(int folder, std::string& name, unsigned mode);

// Renames `from` in `fromFolder` to `to` in `toFolder` unless something is
// there by that name (then false with EEXIST).
bool RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);

// Removes what is at `name` in `folder` so that something else can take its
// place: a file or link, or an empty folder. True when nothing is there now.
bool RemoveInTheWay(int folder, const char* name);

// Sets the permissions of the folder `name` in `folder`, which must be a
// folder and no link.
bool ChmodFolderAt(int folder, const char* name, unsigned mode);

// The process's file-creation mask (read by setting it and back).
unsigned CurrentUmask();

// How a file is copied in.
struct TCopyRules {
  bool keep = false;         // what is at the target by then stays, and the copy fails
  bool keepReserve = false;  // stop before the file system's reserve (see RoomBeyondReserve): ENOSPC
  bool sync = false;         // on disk before it is in place, also when it replaces nothing
};

// Copies the rest of the open file `from` as `name` in the open `folder`
// with the permission bits `mode`: into a new temporary file beside it,
// renamed into place when whole (and flushed first when it replaces a
// file), so a failure leaves what was there. False with errno.
bool CopyFileInto(int from, int folder, const std::string& name, unsigned mode, const TCopyRules& rules = {});

// Copies the entry `name` of the open `fromFolder` as `toName` in the open
// `toFolder`: a regular file as CopyFileInto does, with its permissions
// less the set-user-id, set-group-id and sticky bits; a link as a link; a
// folder made (under the umask, with those bits dropped too) or one there
// filled, its entries copied the same way. Devices, FIFOs and sockets are
// not copied. Stops at the first failure: false. Nothing is flushed.
bool CopyTreeAt(int fromFolder, const std::string& name, int toFolder, const std::string& toName);

// Puts what was written on the file system of the open `folder` on disk;
// false when it cannot.
bool FlushFileSystemOf(int folder);

// Removes the entry `name` of the open `folder`: a file or a link itself, a
// folder with everything below it. With `leaveDotFolders` the folders below
// whose names begin with "." stay (and so the folders that hold them).
// False when something stays; a failed step does not stop the others.
bool RemoveTreeAt(int folder, const std::string& name, bool leaveDotFolders = false);

// RemoveTreeAt for a path of the caller's.
bool RemoveTree(const std::string& nativePath);

}  // namespace nura
