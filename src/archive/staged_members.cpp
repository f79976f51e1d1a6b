// Members that another program extracted into a private staging folder,
// moved into the destination under the rules of ExtractArchive. Both
// folders are held open; each file goes from its folder in the one to its
// folder in the other by name, never by a path resolved again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "archive/archive_extract.h"
#include "archive/extract_folders.h"
#include "archive/extract_rules.h"
#include "archive/extract_steps.h"
#include "platform/file_io.h"
#include "platform/native_path.h"

namespace nura {

namespace {

// Moves the staged file `fromName` in the open `fromFolder` to `name` in
// the open `folder` with the permissions of the file it replaces, or those
// a new file gets; `keep`: nothing there is replaced. Staged on another
// file system, it is copied in as far as the destination's reserve allows.
// False with errno.
bool MoveStagedFile(int fromFolder, const std::string& fromName, int folder, const std::string& name, bool keep) {
  struct stat old {};
  const mode_t mode = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)
                          ? old.st_mode & 07777
                          : 0666 & ~CurrentUmask();
  TFd from(::openat(fromFolder, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!from.Valid() || ::fstat(from.Get(), &st) != 0 || !S_ISREG(st.st_mode) || ::fsync(from.Get()) != 0 ||
      ::fchmod(from.Get(), mode) != 0)
    return false;
  const bool moved = keep ? RenameNoReplaceAt(fromFolder, fromName.c_str(), folder, name.c_str())
                          : ::renameat(fromFolder, fromName.c_str(), folder, name.c_str()) == 0;
  if (!moved && (errno != EXDEV || !CopyFileInto(from.Get(), folder, name, mode, {keep, true, true}))) return false;
  if (!moved) ::unlinkat(fromFolder, fromName.c_str(), 0);
  ::fsync(folder);
  return true;
}

// One staged member into place; the result code of a refusal or failure.
int PlaceStagedMember(const TExtractRequest& request, const TExtractFolders& destination,
                      const TExtractFolders& staging, const TStagedMember& staged, std::string& messages,
                      bool& cancelled) {
  const TMember& member = staged.member;
  std::string relative;
  const TNameCheck check = CheckMemberName(member.name, relative);
  if (check == TNameCheck::Skip || !MemberSelected(request.patterns, relative)) return kArcOk;
  if (check == TNameCheck::Refused) {
    AddMessage(messages, member.name + ": 展開先の外を指す名前なので展開しませんでした。");
    return kArcErrorNotFileName;
  }
  if (request.junkPaths) {
    if (member.folder) return kArcOk;
    relative = relative.substr(relative.rfind('/') + 1);
  }
  const std::string source = Below(staging.Root(), staged.staged);
  TFd from;
  struct stat st {};
  const bool plain = staging.WalkTo(NativeFolderPart(source), false, from) == TWay::Open &&
                     ::fstatat(from.Get(), std::string(NativeNamePart(source)).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                     (member.folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode) && st.st_nlink == 1);
  if (!plain || PassesThroughLink(destination.Root(), relative)) return RefuseMember(member, messages);
  std::string full = Below(destination.Root(), relative);
  TFd folder;
  const TWay way = destination.WalkTo(member.folder ? full : std::string(NativeFolderPart(full)), true, folder);
  int error = errno;
  if (way == TWay::Link) return RefuseMember(member, messages);
  if (member.folder) return kArcOk;
  bool keep = true;
  if (way == TWay::Open && !PrepareTarget(request, member, full, messages, folder.Get(), keep)) return kArcOk;
  if (ReportMember(request, member, full)) {
    cancelled = true;
    return kArcErrorUserCancel;
  }
  if (way == TWay::Open) {
    if (MoveStagedFile(from.Get(), std::string(NativeNamePart(source)), folder.Get(), std::string(NativeNamePart(full)), keep))
      return kArcOk;
    error = errno;
  }
  AddMessage(messages, member.name + ": 書き込めません。" + WriteFailure(error));
  return kArcErrorCannotWrite;
}

}  // namespace

int PlaceStagedMembers(const TExtractRequest& request, const std::string& staging,
                       const std::vector<TStagedMember>& members, std::string& messages) {
  TExtractFolders destination, stagingFolders;
  if (!OpenDestination(request, destination, messages)) return kArcErrorMakeDirectory;
  if (!stagingFolders.OpenMaking(staging)) return kArcErrorMakeDirectory;
  int result = kArcOk;
  bool cancelled = false;
  for (const TStagedMember& member : members) {
    const int placed = PlaceStagedMember(request, destination, stagingFolders, member, messages, cancelled);
    if (placed != kArcOk && (result == kArcOk || cancelled)) result = placed;
    if (cancelled) break;
    CallBetweenMembers(member.member.name);
  }
  return result;
}

}  // namespace nura
