/*
 * Carries out the per-member steps of extraction inside folders opened through TExtractFolders.
 * Every file is named by an open folder descriptor and a last component, through the *at calls
 * with AT_SYMLINK_NOFOLLOW. PrepareTarget first settles a member's target, ReportMember reports
 * it, and WriteOtherMember writes members other than regular files. Folders made or met for folder
 * members collect in a TMadeFolder list, and FinishMadeFolders applies their permissions and times
 * once all members are in. Messages for the user build up as CRLF-ended lines in one string.
 */
#include "archive/extract_steps.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#include "archive/extract_rules.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {
namespace fs = std::filesystem;

namespace {

std::function<void(const std::string&)>& BetweenMembersHook() {
  // A function-local static that stays empty until SetBetweenMembersHook is called;
  // CallBetweenMembers does nothing while it is empty.
  static std::function<void(const std::string&)> hook;
  return hook;
}

// "name_1.ext", "name_2.ext" ... beside `full` in the open `folder`: the
// first that is free.
std::string NumberedName(int folder, const std::string& full) {
  const std::string_view name = NativeNamePart(full);
  const size_t dot = name.rfind('.');
  // A leading dot is no extension: ".profile" gives ".profile_1", while "a.tar.gz" gives
  // "a.tar_1.gz".
  const std::string_view stem = dot == 0 || dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view ext = name.substr(stem.size());
  const std::string base = full.substr(0, full.size() - name.size());
  for (int n = 1;; ++n) {
    const std::string candidate = std::string(stem) + "_" + std::to_string(n) + std::string(ext);
    struct stat st {};
    // Only ENOENT marks a name as free; any other result of fstatat, a failure included, moves on
    // to the next number. base keeps the folder part of `full`.
    if (::fstatat(folder, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      return base + candidate;
  }
}

// The member's access and modification times; now where it has none.
void EntryTimes(struct archive_entry* entry, struct timespec times[2]) {
  // UTIME_NOW in tv_nsec tells utimensat to use the current time and to ignore tv_sec.
  times[0] = archive_entry_atime_is_set(entry) ? timespec{archive_entry_atime(entry), archive_entry_atime_nsec(entry)}
                                               : timespec{0, UTIME_NOW};
  times[1] = archive_entry_mtime_is_set(entry) ? timespec{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}
                                               : timespec{0, UTIME_NOW};
}

}  // namespace

void SetBetweenMembersHook(std::function<void(const std::string& member)> hook) {
  BetweenMembersHook() = std::move(hook);
}

void CallBetweenMembers(const std::string& member) {
  if (BetweenMembersHook()) BetweenMembersHook()(member);
}

// Names in the message keep every character (platform/native_path.h).
void AddMessage(std::string& messages, const std::string& utf8) {
  messages += NativePathToScript(utf8) + "\r\n";
}

std::string WriteFailure(int error) {
  // A full disk and an exhausted quota get the same fixed message; every other error gets
  // strerror's text.
  if (error == ENOSPC || error == EDQUOT) return "ディスクの空き容量が足りません。";
  return std::strerror(error);
}

bool OpenDestination(const TExtractRequest& request, TExtractFolders& folders, std::string& messages) {
  std::error_code ec;
  // An empty destination means the current folder.
  const std::string wanted = request.destination.empty() ? fs::current_path(ec).string() : request.destination;
  if (folders.OpenMaking(wanted)) return true;
  AddMessage(messages, "展開先のフォルダ \"" + wanted + "\" を作れません。");
  return false;
}

bool PrepareTarget(const TExtractRequest& request, const TMember& member, std::string& full,
                   std::string& messages, int folder, bool& keep) {
  keep = true;
  struct stat st {};
  // fstatat does not follow links, so a link at the target is seen as a link. Folder members and
  // free places go ahead with keep left true.
  if (member.folder || ::fstatat(folder, std::string(NativeNamePart(full)).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return true;
  switch (request.overwrite) {
    case TOverwrite::Skip:
      AddMessage(messages, member.name + ": 既にあるので展開しませんでした。");
      return false;
    case TOverwrite::Rename:
      // keep stays true here because the numbered name was free when it was chosen.
      full = NumberedName(folder, full);
      return true;
    case TOverwrite::Newer:
      // Only an existing regular file at least as new as the member stops it; anything else there
      // is replaced.
      if (S_ISREG(st.st_mode) && st.st_mtime >= member.mtime) {
        AddMessage(messages, member.name + ": 同じか新しいファイルがあるので展開しませんでした。");
        return false;
      }
      break;
    case TOverwrite::Ask:
      // Without a question callback, the answer counts as no.
      if (!request.askOverwrite || !request.askOverwrite(member.name)) {
        AddMessage(messages, member.name + ": 既にあるので展開しませんでした。");
        return false;
      }
      break;
    case TOverwrite::Always:
      break;
  }
  keep = false;
  // A link in the way is replaced, never written through.
  if (S_ISLNK(st.st_mode)) ::unlinkat(folder, std::string(NativeNamePart(full)).c_str(), 0);
  return true;
}

bool ReportMember(const TExtractRequest& request, const TMember& member, const std::string& full) {
  // Without a progress receiver, nothing can cancel.
  if (!request.progress) return false;
  TExtractingInfo info;
  info.dwFileSize = static_cast<uint32_t>(member.size);
  CopyNameField(info.szSourceFileName, sizeof info.szSourceFileName, NativePathToScript(member.name));
  CopyNameField(info.szDestFileName, sizeof info.szDestFileName, NativePathToScript(full));
  return request.progress->Notify(kArcExtractBegin, info);
}

int RefuseMember(const TMember& member, std::string& messages) {
  AddMessage(messages, member.name + ": 展開先の外を指すか特殊なファイルなので展開しませんでした。");
  return kArcErrorNotFileName;
}

bool MakeFolderMember(int folder, const std::string& full, struct archive_entry* entry, mode_t mask,
                      std::vector<TMadeFolder>& made) {
  TMadeFolder made1{full, static_cast<mode_t>(archive_entry_perm(entry) & 0777 & ~mask)};
  // The folder is made with owner rights added and other-write taken away, so the member's files
  // can go in. For example, perm 0555 under umask 022 keeps mode 0555 but is made 0755, so
  // madeWithOther is set and the end restores 0555.
  const mode_t making = (made1.mode | 0700) & 0775;
  if (::mkdirat(folder, std::string(NativeNamePart(full)).c_str(), making) != 0) return false;
  made1.madeWithOther = making != made1.mode;
  EntryTimes(entry, made1.times);
  made.push_back(std::move(made1));
  return true;
}

void FinishMadeFolders(const TExtractFolders& folders, std::vector<TMadeFolder>& made) {
  // Descending path order puts each folder before every folder it lies in ("a/b" sorts above "a").
  // A parent's restricted permissions are therefore set only after its children are finished.
  std::sort(made.begin(), made.end(), [](const TMadeFolder& a, const TMadeFolder& b) { return a.path > b.path; });
  for (const TMadeFolder& folder : made) {
    TFd parent;
    // Each folder is reached again from the destination without following links; one that cannot
    // be reached is skipped.
    if (folders.WalkTo(NativeFolderPart(folder.path), false, parent) != TWay::Open) continue;
    const std::string name(NativeNamePart(folder.path));
    // A folder taken back after a failure is gone; nothing else is there.
    struct stat st {};
    if (::fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
    // Only then, so that a set-group-id bit the folder took from its
    // parent stays.
    if (folder.madeWithOther) ChmodFolderAt(parent.Get(), name.c_str(), folder.mode);
    ::utimensat(parent.Get(), name.c_str(), folder.times, AT_SYMLINK_NOFOLLOW);
  }
}

TWritten WriteOtherMember(const TExtractFolders& folders, int folder, const std::string& full,
                          struct archive_entry* entry, const std::string* hardlinkRelative, mode_t mask,
                          std::vector<TMadeFolder>& made) {
  const std::string name(NativeNamePart(full));
  struct stat st {};
  const bool there = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (hardlinkRelative) {
    TFd from;
    const std::string fromFull = Below(folders.Root(), *hardlinkRelative);
    const TWay way = folders.WalkTo(NativeFolderPart(fromFull), false, from);
    // A link on the way to the linked file refuses the member; other failures keep errno.
    if (way == TWay::Link) return TWritten::Refused;
    if (way != TWay::Open) return TWritten::Failed;
    const std::string fromName(NativeNamePart(fromFull));
    struct stat target {};
    if (::fstatat(from.Get(), fromName.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) return TWritten::Failed;
    if (!S_ISREG(target.st_mode)) return TWritten::Refused;
    // The file itself again: nothing to do.
    if (there && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return TWritten::Done;
    // linkat gets no flags; the source is already known to be a regular file.
    if (!RemoveInTheWay(folder, name.c_str()) || ::linkat(from.Get(), fromName.c_str(), folder, name.c_str(), 0) != 0)
      return TWritten::Failed;
    return TWritten::Done;
  }
  if (archive_entry_filetype(entry) == AE_IFDIR) {
    if (there && S_ISDIR(st.st_mode)) {
      // A folder there keeps its permissions; it gets the member's times.
      TMadeFolder times{full};
      EntryTimes(entry, times.times);
      made.push_back(std::move(times));
      return TWritten::Done;
    }
    // Anything else at the name is removed before the folder is made.
    if (!RemoveInTheWay(folder, name.c_str())) return TWritten::Failed;
    return MakeFolderMember(folder, full, entry, mask, made) ? TWritten::Done : TWritten::Failed;
  }
  // Every member that reaches this point is taken as a symbolic link; it fails when the entry has
  // no target.
  const char* target = archive_entry_symlink(entry);
  if (!target || !RemoveInTheWay(folder, name.c_str()) || ::symlinkat(target, folder, name.c_str()) != 0)
    return TWritten::Failed;
  struct timespec times[2];
  // AT_SYMLINK_NOFOLLOW below sets the link's own times, not its target's.
  EntryTimes(entry, times);
  ::utimensat(folder, name.c_str(), times, AT_SYMLINK_NOFOLLOW);
  return TWritten::Done;
}

}  // namespace nura
