// Whether another user can change what lies at a path. Code the program
// loads (its modules, image plug-ins) and the private folders it keeps (the
// registry) must be out of other users' reach: a file or folder they own,
// or one on the way to it that they may write, would let them put their
// own code or data in its place.
#pragma once

#include <cstddef>
#include <string>

namespace nura {

// Empty when no other user can change `nativePath` (absolute): it and every
// folder above it belong to root or to this user, and none of them may be
// written by others. A folder above it may be writable by all when it has
// the sticky bit (as /tmp: others cannot rename or remove what is ours);
// group write counts only when the group holds another user. Otherwise the
// reason (UTF-8), naming the file or folder and the other user.
std::string OthersCanChange(const std::string& nativePath);

// A folder of this user's that nobody else may enter: made (mode 0700, with
// the folders above it that are missing) when missing, and made 0700 when
// it is ours and only others' reading was allowed. One that others may
// write is refused, never repaired (they may have put something in it).
// Empty when that holds and no other user can change the way to it (as
// OthersCanChange); otherwise the reason (UTF-8).
std::string MakeOwnPrivateFolder(const std::string& nativePath);

// Reads the regular file `name` in `folder` (native; "" the current folder)
// only when no other user can change what it says: the folder and the file
// belong to root or to this user and no one else may write either (nor is
// the file a link). False otherwise, or when it cannot be read or holds
// more than `maxBytes`.
bool ReadFileOnlyWeCanChange(const std::string& folder, const std::string& name, std::string& bytes,
                             size_t maxBytes = size_t{1} << 20);

}  // namespace nura
