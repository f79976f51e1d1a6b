/*
 * Matches Shift-JIS script names against wildcard patterns and scans folders, turning script paths
 * into native ones and back. TGlob lists one folder: a plain name is looked up directly, while a
 * wildcard name reads the whole folder and filters it. It keeps the folder's descriptor open so
 * callers can act on the entries in the folder that was read. ListFilesRecursive opens each
 * subfolder from its parent's descriptor. Each level's files come before its subfolders, and both
 * are sorted by script name. DeleteFolderTree only opens the parent and leaves the removal to
 * RemoveTreeAt.
 */
#include "support/dir_util.h"

#include <algorithm>
#include <utility>

#include "platform/name_escape.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A lead byte in the last position counts as one byte, so no scan steps past the end of the text.
size_t CharLength(const std::string& text, size_t i) {
  return IsSjisLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

unsigned char FoldAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Characters of different lengths match only when NameCharAscii gives both the same non-negative
// value. One-byte characters are compared with ASCII case folding, and two-byte characters byte
// for byte.
bool SameChar(const std::string& a, size_t i, size_t la, const std::string& b, size_t j, size_t lb) {
  // A listed name's escaped "*", "?" or ":" is that character, literally.
  if (la != lb) {
    const int c = NameCharAscii(std::string_view(a).substr(i, la));
    return c >= 0 && c == NameCharAscii(std::string_view(b).substr(j, lb));
  }
  if (la == 1) return FoldAscii(a[i]) == FoldAscii(b[j]);
  return a.compare(i, la, b, j, lb) == 0;
}

// Backtracking over the last "*" only: linear in practice, never recursive.
bool Match(const std::string& p, const std::string& s) {
  size_t i = 0, j = 0;
  size_t star = std::string::npos, resume = 0;
  while (j < s.size()) {
    const size_t ls = CharLength(s, j);
    if (i < p.size() && p[i] == '*') {
      star = ++i;
      resume = j;
      continue;
    }
    if (i < p.size()) {
      const size_t lp = CharLength(p, i);
      if ((lp == 1 && p[i] == '?') || SameChar(p, i, lp, s, j, ls)) {
        i += lp;
        j += ls;
        continue;
      }
    }
    // Without an earlier "*", a mismatch or a pattern used up before the name ends is final.
    if (star == std::string::npos) return false;
    i = star;
    // The last "*" absorbs one more whole character of the name, two bytes for a Shift-JIS pair,
    // and matching retries from there.
    resume += CharLength(s, resume);
    j = resume;
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

}  // namespace

bool HasFileWildcard(const std::string& text) {
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (text[i] == '*' || text[i] == '?') return true;
  }
  return false;
}

bool MatchFileName(const std::string& pattern, const std::string& name) {
  // Match alone would reject a name without a dot.
  if (pattern == "*.*") return true;
  return Match(pattern, name);
}

void SplitScriptPath(const std::string& path, std::string& folder, std::string& name) {
  size_t end = 0;
  for (size_t i = 0; i < path.size(); i += CharLength(path, i)) {
    // Stepping by character keeps the trail byte of a two-byte character from being taken for a
    // backslash separator.
    if (IsSeparator(path[i])) end = i + 1;
  }
  folder = path.substr(0, end);
  name = path.substr(end);
}

namespace {

// The native folder of a script folder, with its trailing "/" ("" for the
// current folder).
std::string NativeFolderOf(const std::string& folder) {
  std::string native = ScriptPathToNative(folder);
  // An empty result stays empty, so the current folder joins as a bare name.
  if (!native.empty() && native.back() != '/') native += '/';
  return native;
}

// Entries by their script names, sorted, with their native names.
using TNamed = std::vector<std::pair<std::string, std::string>>;

void SortInto(TNamed& named, std::vector<std::string>& names, std::vector<std::string>& natives) {
  std::sort(named.begin(), named.end());
  for (auto& [name, native] : named) {
    names.push_back(std::move(name));
    natives.push_back(std::move(native));
  }
}

// Whether the entry `native` (its script name `name`) is one that the
// name part `pattern` of a listing asks for: a match of a wildcard, else
// that very name.
bool Wanted(const std::string& pattern, bool wildcard, const std::string& name, const std::string& native,
            const std::string& nativePattern) {
  return wildcard ? MatchFileName(pattern, name) : native == nativePattern;
}

}  // namespace

TGlob::TGlob(const std::string& pattern) {
  std::string text = pattern;
  if (!text.empty() && IsSeparator(text.back())) text += '*';
  std::string folder, name;
  SplitScriptPath(text, folder, name);
  // An empty pattern leaves every list empty and the descriptor unset.
  if (name.empty()) return;
  const std::string native = NativeFolderOf(folder);
  folder_ = NativePathToScript(native);
  fd_.Reset(OpenFolder(native));
  if (!fd_.Valid()) return;
  std::vector<TFolderEntry> entries;
  const bool wildcard = HasFileWildcard(name);
  const std::string nativeName = ScriptPathToNative(name);
  if (!wildcard) {
    // Without a wildcard, only the one name is probed, and the entry keeps the script name as it
    // was given.
    const TEntryKind kind = EntryKindAt(fd_.Get(), nativeName.c_str());
    if (kind != TEntryKind::Missing) entries.push_back({nativeName, kind});
  } else {
    ReadFolderAt(fd_.Get(), entries);
  }
  TNamed folders, files;
  for (const TFolderEntry& entry : entries) {
    const std::string entryName = wildcard ? NativePathToScript(entry.name) : name;
    if (!Wanted(name, wildcard, entryName, entry.name, nativeName)) continue;
    if (entry.kind != TEntryKind::Folder) files.emplace_back(entryName, entry.name);
    else if (entryName[0] != '.') folders.emplace_back(entryName, entry.name);
  }
  SortInto(folders, folders_, nativeFolders_);
  SortInto(files, files_, nativeFiles_);
}

namespace {

// The files of the open `folder` (native path `native`) that the name
// part asks for, then those of its subfolders, each reached from its
// folder without following a link.
void CollectFiles(int folder, const std::string& native, const std::string& pattern, bool wildcard,
                  const std::string& nativePattern, std::vector<std::string>& out, int depth) {
  std::vector<TFolderEntry> entries;
  if (depth > 256 || !ReadFolderAt(folder, entries)) return;  // deeper than any real tree: a loop of mounts
  TNamed folders, files;
  for (const TFolderEntry& entry : entries) {
    const std::string name = NativePathToScript(entry.name);
    if (entry.kind == TEntryKind::Folder) {
      if (name[0] != '.') folders.emplace_back(name, entry.name);
    } else if (Wanted(pattern, wildcard, name, entry.name, nativePattern)) {
      files.emplace_back(name, entry.name);
    }
  }
  // Files are sorted by script name and listed before any subfolder is entered.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) out.push_back(NativePathToScript(native + file.second));
  std::sort(folders.begin(), folders.end());
  for (const auto& [name, entry] : folders) {
    // The descriptor closes after the recursive call, so one descriptor stays open per level of
    // the current path.
    const TFd sub(OpenFolderAt(folder, entry.c_str()));
    if (sub.Valid()) CollectFiles(sub.Get(), native + entry + "/", pattern, wildcard, nativePattern, out, depth + 1);
  }
}

}  // namespace

std::vector<std::string> ListFilesRecursive(const std::string& pattern) {
  std::string folder, name;
  SplitScriptPath(pattern, folder, name);
  // A pattern that names only a folder lists every file below it.
  if (name.empty()) name = "*";
  std::vector<std::string> out;
  const std::string native = NativeFolderOf(folder);
  const TFd top(OpenFolder(native));
  if (top.Valid()) CollectFiles(top.Get(), native, name, HasFileWildcard(name), ScriptPathToNative(name), out, 0);
  return out;
}

bool DeleteFolderTree(const std::string& folder) {
  TFd parent;
  std::string name;
  // An empty path fails at once, without touching the disk.
  return !folder.empty() && OpenParentOf(ScriptPathToNative(folder), parent, name) &&
         RemoveTreeAt(parent.Get(), name, true);
}

}  // namespace nura
