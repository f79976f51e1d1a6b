// The steps that extraction (ExtractArchive) and the placing of staged
// members (PlaceStagedMembers) share: the destination, what to do with a
// file already there, progress, and the members other than regular files.
// Each works in a folder opened through TExtractFolders.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <string>
#include <vector>

#include "archive/archive_extract.h"
#include "archive/extract_folders.h"

struct archive_entry;

namespace nura {

void AddMessage(std::string& messages, const std::string& utf8);

// Why a write failed (UTF-8): a full disk, or one at its reserve, in the
// words downloads use; else the system's text of `error`.
std::string WriteFailure(int error);

// The destination folder, made when missing, held in `folders`; false
// with the message.
bool OpenDestination(const TExtractRequest& request, TExtractFolders& folders, std::string& messages);

// What to do with a member whose target `full` (in the open `folder`)
// exists: false skips it. With TOverwrite::Rename `full` becomes a free
// numbered name; a link in the way is removed. `keep` tells whether what
// may appear there before the member is put in place must be kept (the
// place was free), or replaced.
bool PrepareTarget(const TExtractRequest& request, const TMember& member, std::string& full,
                   std::string& messages, int folder, bool& keep);

// Tells the progress receiver about the member; true when it cancels.
bool ReportMember(const TExtractRequest& request, const TMember& member, const std::string& full);

// The refusal of a member that would lead outside or is no plain file.
int RefuseMember(const TMember& member, std::string& messages);

// The hook that tests set to change the disk between two members.
void CallBetweenMembers(const std::string& member);

// A folder member's folder. Its permissions (when it was made with
// others) and times are given when the extraction ends, deepest first: the
// files written into it change its time, and permissions without write
// access would keep them out.
struct TMadeFolder {
  std::string path;  // native, below the destination
  mode_t mode = 0;
  bool madeWithOther = false;  // made with other permissions than `mode`
  struct timespec times[2] = {};
};

// Makes the folder of a folder member as `name` in the open `folder`: its
// permissions under the umask, with room for its files until the end.
// False with errno when it is not made.
bool MakeFolderMember(int folder, const std::string& full, struct archive_entry* entry, mode_t mask,
                      std::vector<TMadeFolder>& made);

// Gives the folders their permissions and times, each reached again from
// the destination without links.
void FinishMadeFolders(const TExtractFolders& folders, std::vector<TMadeFolder>& made);

enum class TWritten { Done, Refused, Failed };

// Writes a member other than a regular file as `full` in the open `folder`
// (its parent): a folder (one there already keeps its permissions and gets
// the member's times at the end), a symbolic link, or a hard link to the
// regular file `hardlinkRelative` below the destination. What is in the
// way is replaced as far as it can be (a folder only when empty). Refused
// when the hard link's file is reached through a link or is no regular
// file; Failed with errno.
TWritten WriteOtherMember(const TExtractFolders& folders, int folder, const std::string& full,
                      struct archive_entry* entry, const std::string* hardlinkRelative, mode_t mask,
                      std::vector<TMadeFolder>& made);

}  // namespace nura
