/*
 * Decides, for each archive member, the path below the destination it goes to and whether it may
 * be written there. CheckMemberName normalizes each member name once. Its "/"-joined result feeds
 * MemberSelected, which matches it against the user's patterns, and SafeToExtract, which checks
 * the folders on the way with lstat. SafeToExtract judges a symbolic link both by its target's
 * text and by weakly_canonical over the folders now on disk. StoredMemberName does a similar
 * clean-up for names written into an archive.
 */
#include "archive/extract_rules.h"

#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/dir_util.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {
namespace fs = std::filesystem;

namespace {

// Splits on "/" and keeps empty parts, so "a//b/" gives a, "", b and "".
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool HasDriveLetter(const std::string& n) {
  return n.size() >= 2 && n[1] == ':' &&
         ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z'));
}

// A symbolic link's target, taken from the link's folder, must stay in
// the destination. ".." may only climb at the start of the target, so it
// never climbs back out of a link that the target passes through.
bool LinkStaysInside(const std::string& relative, std::string target) {
  for (char& c : target) {
    if (c == '\\') c = '/';
  }
  if (target.empty() || target[0] == '/' || HasDriveLetter(target)) return false;
  std::vector<std::string> parts = Components(relative);
  // Drops the link's own name, which leaves the folder its target is read from.
  parts.pop_back();
  bool descended = false;
  for (const std::string& part : Components(target)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Climbing above the destination fails, and so does climbing after a name. For "a/l" with
      // target "../x" the parts go from a to empty to x, and the link passes; with "x/../y" the
      // ".." after x fails.
      if (parts.empty() || descended) return false;
      parts.pop_back();
    } else {
      parts.push_back(part);
      descended = true;
    }
  }
  return true;
}

std::string SlashedSjis(const std::string& sjis) {
  std::string out = sjis;
  for (size_t i = 0; i < out.size(); ++i) {
    // A Shift-JIS lead byte takes the next byte with it, so a trail byte equal to "\" is left
    // alone and only separators outside pairs become "/".
    if (IsSjisLead(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) ++i;
    else if (out[i] == '\\') out[i] = '/';
  }
  return out;
}

// True when the symbolic link at `relative` would lead, as the folders on
// disk resolve now, outside the destination.
bool ResolvesOutside(const fs::path& root, const std::string& relative, const std::string& target) {
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical((root / relative).parent_path() / target, ec);
  // A path that cannot be resolved counts as outside.
  if (ec) return true;
  const auto rel = resolved.lexically_relative(root);
  // lexically_relative gives an empty path when no relative path exists, and one starting with
  // ".." when the target lies above root; the root itself gives "." and passes.
  return rel.empty() || *rel.begin() == "..";
}

}  // namespace

// Its components are taken in place (this runs for every member).
TNameCheck CheckMemberName(const std::string& name, std::string& relative) {
  if (name.empty()) return TNameCheck::Skip;
  // This is checked before splitting, because the split below would drop the empty first component
  // that a leading separator leaves.
  if (name[0] == '/' || name[0] == '\\' || HasDriveLetter(name)) return TNameCheck::Refused;
  relative.clear();
  for (size_t start = 0; start <= name.size();) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view part(name.data() + start, end - start);
    start = end + 1;
    // ".." anywhere refuses the whole member instead of being dropped. "\" splits like "/", so
    // "./a\b//c" becomes "a/b/c".
    if (part == "..") return TNameCheck::Refused;
    if (part.empty() || part == ".") continue;
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  return relative.empty() ? TNameCheck::Skip : TNameCheck::Safe;
}

bool MemberSelected(const std::vector<std::string>& patterns, const std::string& relative) {
  if (patterns.empty()) return true;
  const std::string name = NativePathToScript(relative);
  const size_t slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  for (const std::string& pattern : patterns) {
    const std::string s = SlashedSjis(pattern);
    if (MatchFileName(s, name)) return true;
    // A pattern without "/" is also tried against the last component alone, so "*.txt" selects
    // "docs/a.txt".
    if (s.find('/') == std::string::npos && MatchFileName(s, base)) return true;
  }
  return false;
}

std::string Below(const std::string& folder, std::string_view relative) {
  std::string path;
  path.reserve(folder.size() + 1 + relative.size());
  path = folder;
  // One "/" is added only when the folder does not already end in one; an empty folder leaves
  // `relative` unchanged.
  if (!path.empty() && path.back() != '/') path += '/';
  path += relative;
  return path;
}

bool PassesThroughLink(const std::string& root, const std::string& relative) {
  size_t slash = relative.find('/');
  // A name without "/" has no folder on the way.
  if (slash == std::string::npos) return false;
  std::string at = Below(root, "");
  const size_t base = at.size();
  for (; slash != std::string::npos; slash = relative.find('/', slash + 1)) {
    at.resize(base);
    at.append(relative, 0, slash);
    struct stat st {};
    // Only the folders before the last component are checked, each by lstat so that a link is seen
    // as itself. A folder that does not exist yet ends the check with false, since nothing below
    // it exists either.
    if (::lstat(at.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return true;
  }
  return false;
}

bool SafeToExtract(const std::string& root, const std::string& relative, unsigned type, const char* symlinkTarget,
                   const std::string* hardlinkRelative, bool wayChecked) {
  if (!wayChecked && PassesThroughLink(root, relative)) return false;
  if (hardlinkRelative) {
    // Only to a regular file: a hard link to a symbolic link would move the
    // link to another folder, where its target means something else.
    struct stat st {};
    // The hard link's own way is checked as well as the member's.
    return !PassesThroughLink(root, *hardlinkRelative) &&
           ::lstat(Below(root, *hardlinkRelative).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }
  if (type == AE_IFLNK) {
    // The target must pass both the check on its text and the check against the folders as they
    // resolve now.
    return symlinkTarget && LinkStaysInside(relative, symlinkTarget) &&
           !ResolvesOutside(root, relative, symlinkTarget);
  }
  // Devices, pipes and any other types are never written.
  return type == AE_IFREG || type == AE_IFDIR;
}

std::string StoredMemberName(const std::string& utf8Path) {
  std::string_view name = utf8Path;
  if (HasDriveLetter(utf8Path)) name.remove_prefix(2);
  std::string stored;
  stored.reserve(name.size());
  for (size_t start = 0; start <= name.size();) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    // Unlike in CheckMemberName, ".." is dropped here, not refused: "C:\x\..\y" gives "x/y".
    if (part.empty() || part == "." || part == "..") continue;
    if (!stored.empty()) stored += '/';
    stored += part;
  }
  return stored;
}

}  // namespace nura
