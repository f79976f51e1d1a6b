// The rules that keep extraction inside its destination: which member
// names are taken and where they go, which links may be made, and which
// folders on the way may be passed through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nura {

// Whether a member may be written at `relative` (UTF-8, "/") below the
// real folder `root`: no folder on the way is a symbolic link; a hard link
// (`hardlinkRelative`, its target below `root`) only to a regular file; a
// symbolic link (`type` AE_IFLNK) only when its target climbs with ".." at
// its start alone and stays inside both as written and as the folders on
// disk resolve; otherwise only regular files and folders. With `wayChecked`
// the caller knows the folders on the way to be no links.
bool SafeToExtract(const std::string& root, const std::string& relative, unsigned type, const char* symlinkTarget,
                   const std::string* hardlinkRelative, bool wayChecked = false);

// True when the member (UTF-8 path below the destination) is named by one
// of the patterns (Shift-JIS names or wildcards; a pattern without a folder also
// matches the last component); every member when there are no patterns.
bool MemberSelected(const std::vector<std::string>& patterns, const std::string& relative);

// The name a member is stored under: "\" made "/", a drive letter and
// leading "/" dropped, "." and ".." components removed.
std::string StoredMemberName(const std::string& utf8Path);

enum class TNameCheck { Safe, Skip, Refused };

// The member's path below the destination ("\" counts as "/", "." and
// empty components dropped): Refused when absolute, with a drive letter or
// with "..", Skip when nothing is left.
TNameCheck CheckMemberName(const std::string& name, std::string& relative);

// The native path of `relative` below `folder`, as fs::path's "/" joins them.
std::string Below(const std::string& folder, std::string_view relative);

// True when a folder on the way from the destination to the member is a
// symbolic link (made by an earlier member or found there).
bool PassesThroughLink(const std::string& root, const std::string& relative);

}  // namespace nura
