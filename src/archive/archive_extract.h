// Extraction of archives into a destination folder, under the rules of
// extract_rules.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archiver_options.h"

namespace nura {

// What extraction does with a member whose file already exists.
enum class TOverwrite {
  Newer,   // replaced only when the member is newer than the file
  Always,  // always replaced
  Skip,    // never replaced
  Rename,  // the member is written under a numbered name beside it
  Ask,     // replaced when TExtractRequest::askOverwrite says yes
};

struct TExtractRequest {
  std::string archive;      // native path
  std::string destination;  // native folder; empty: the current folder
  std::vector<std::string> patterns;  // member names or wildcards (Shift-JIS); empty: all
  bool junkPaths = false;
  TOverwrite overwrite = TOverwrite::Newer;
  TArchiverProgressSink* progress = nullptr;
  // TOverwrite::Ask: the member's name (UTF-8); true replaces the file.
  std::function<bool(const std::string& member)> askOverwrite;
};

// Extracts into the destination and never outside it: members whose name
// holds "..", is absolute or starts with a drive letter are refused
// (a "\" counts as "/"), links that would lead outside are refused, and no
// member is written through a symbolic link. Each refusal is reported in
// `messages` and makes the result an error code; the others are written.
int ExtractArchive(TBackendFormat format, const TExtractRequest& request, std::string& messages);

// A member that another program extracted into a private staging folder.
struct TStagedMember {
  TMember member;      // the name as the archive lists it (UTF-8)
  std::string staged;  // where the program wrote it, relative to the staging folder
};

// Moves the listed members from `staging` into the destination under the
// rules of ExtractArchive: names checked, nothing but plain files moved,
// no link followed, existing files as `request.overwrite` says. Members
// not listed stay behind.
int PlaceStagedMembers(const TExtractRequest& request, const std::string& staging,
                       const std::vector<TStagedMember>& members, std::string& messages);

// For tests: `hook` is called with a member's name (UTF-8) after
// ExtractArchive or PlaceStagedMembers has dealt with it, before the next
// (an empty function: none).
void SetBetweenMembersHook(std::function<void(const std::string& member)> hook);

}  // namespace nura
