// The file operations that Windows leaves to its shell, on Linux: copying,
// moving and deleting whole trees, the XDG trash in place of the recycle
// bin, link files (.desktop) in place of shortcuts, and the Windows file
// attribute bits read from and written to the permission bits. Paths are
// native UTF-8; every function reports failure by its result.
#pragma once

#include <cstdint>
#include <string>

namespace nura {

// The tree operations take an entry as an open folder and a name in it
// (platform/file_tree.h), so that the folder a listing read is the folder
// they change. A link inside a tree is copied or removed as a link, never
// followed; copies and moves to another file system drop the set-user-id,
// set-group-id and sticky bits, as `cp` without -p.

// Copies the entry, a file or a folder tree. When `to` is an existing
// folder the copy goes inside it under the entry's name; an existing file
// is replaced (a link at `to` followed as a save follows it). A folder is
// never copied into itself.
bool CopyEntry(int folder, const std::string& name, const std::string& to);
// CopyEntry of a path.
bool CopyPath(const std::string& from, const std::string& to);
// True when the entry is a folder and CopyEntry(folder, name, to) would put
// the copy inside it (a copy that would grow without end; CopyEntry
// refuses it).
bool CopyNestsInItself(int folder, const std::string& name, const std::string& to);

// Moves the entry: a rename on one file system, else a copy and a delete.
// The same rule for an existing folder as CopyEntry; a link at `to` that
// leads to no folder is replaced itself.
bool MoveEntry(int folder, const std::string& name, const std::string& to);

// Renames without replacing: false when `to` exists already.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Deletes the entry for good, unless it is a folder: a file or a link.
bool RemoveFileEntry(int folder, const std::string& name);

// Moves the entry into the user's XDG trash with its .trashinfo record
// (which names `path`, the entry's path), under a free name.
bool TrashEntry(int folder, const std::string& name, const std::string& path);

// The show state of a launched shortcut.
enum class LinkShowState { Normal, Minimized, Maximized };

// Writes a desktop entry at `linkFile`: an application entry for an
// executable target (with its arguments and working folder), else a link
// entry to the file or folder.
bool WriteDesktopLink(const std::string& linkFile, const std::string& target,
                      const std::string& arguments, LinkShowState show,
                      const std::string& workingFolder);

// Windows attribute bits.
enum : int32_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrNormal = 0x80,
};

// The attribute bits of a path: directory for folders, read-only when the
// owner may not write, hidden for names that begin with "."; a file with
// none of these is "archive". -1 when the path does not exist.
int32_t GetFileAttributeBits(const std::string& path);

// Applies the read-only bit to the owner's, group's and others' write
// permission; the other bits have no Linux meaning and are ignored.
bool SetFileAttributeBits(const std::string& path, int32_t bits);

// The path made absolute, then each component looked up in its folder: an
// exact name stays, else the first name equal but for ASCII case is taken,
// else the component stays as written.
std::string ExpandLongPathName(const std::string& path);

}  // namespace nura
