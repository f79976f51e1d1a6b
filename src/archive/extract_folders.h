// The destination of an extraction held open, and the folders below it
// reached from it one name at a time, never through a symbolic link: what
// another user swaps in between two members (a link for a folder) stops
// the member instead of leading it elsewhere. Every file and folder that
// extraction makes, replaces or removes is named by a folder descriptor
// from here and a name in it, never by a path resolved again.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_tree.h"

namespace nura {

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

}  // namespace nura
