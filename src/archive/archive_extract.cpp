#include "archive/archive_extract.h"

#include <archive_entry.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "archive/extract_folders.h"
#include "archive/extract_rules.h"
#include "archive/extract_steps.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/sjis.h"
#include "platform/text_hash.h"

namespace nura {
namespace fs = std::filesystem;

namespace {

// The regular members of one extraction, each saved beside its target and
// renamed into place only when every byte is on disk, so a failed write
// keeps the old file; a member stops where the file system keeps its
// reserve. The file gets the member's permissions (without set-id bits,
// under the umask) and time. On file systems that tell every name apart
// (ext2/3/4, btrfs, tmpfs, in a folder without case folding) the saved
// files wait in a group: one flush of the file system puts the
// bytes of the whole group on disk before any of them is renamed, where a
// flush per file cost a disk round trip per member. The caller puts the
// group in place before any member that could see that it is not there
// yet, so the extraction sees the disk as if each member had been put in
// place at once. A folder member whose folder is missing is made while the
// group waits (later members are saved into it); when the group then
// fails, what the members after the failed one made is taken back. Every
// folder is reached from the destination without following a link, and
// every file is made, renamed and removed through its folder's descriptor.
class TMemberSaves {
 public:
  explicit TMemberSaves(const TExtractFolders& destination) : destination_(destination), umask_(CurrentUmask()) {}
  ~TMemberSaves() {
    std::string messages;
    int result = kArcOk;
    PutInPlace(messages, result);
    ForgetFolders();
  }
  TMemberSaves(const TMemberSaves&) = delete;
  TMemberSaves& operator=(const TMemberSaves&) = delete;

  // Whether the file `full`, or a folder on its way below `root`, waits in
  // the group.
  bool Waiting(const std::string& root, const std::string& full) {
    if (group_.empty()) return false;
    const TFolder& folder = FolderOf(NativeFolderPart(full), false);
    if (folder.exists && waiting_.count(Key(folder, NativeNamePart(full)))) return true;
    for (size_t at = full.find('/', root.size() + 1); at != std::string::npos; at = full.find('/', at + 1)) {
      if (paths_.count(std::string_view(full).substr(0, at))) return true;
    }
    return false;
  }

  // True when nothing can be at `full`: its folder was missing when this
  // extraction came to it, and since then only this extraction's files and
  // folders went in, none by that name.
  bool Absent(const std::string& full) const {
    return !otherMembers_ && made_.count(NativeFolderPart(full)) != 0 && made_.count(full) == 0 &&
           saved_.count(full) == 0;
  }
  // The destination was empty as the extraction began: it counts as made.
  void NoteEmptyDestination(const std::string& root) {
    std::error_code ec;
    if (fs::is_empty(root, ec) && !ec) made_.insert(root);
  }
  mode_t Umask() const { return umask_; }
  // A member other than a regular file or a new folder is written, which
  // may change anything in its folder.
  void NoteOtherMember() { otherMembers_ = true; }

  // What is known of the folders is read again after a member other than a
  // regular file is extracted.
  void ForgetFolders() {
    for (const auto& [name, folder] : folders_) {
      if (folder.fd >= 0) ::close(folder.fd);
    }
    folders_.clear();
    heldFolders_ = 0;
    transient_.Reset();
    transientOf_.clear();
  }

  // The open folder of the file `full`, made first when missing and held
  // open when it can be; -1 when it cannot be reached: `way` says why and
  // `error` is the errno of a failure.
  int FolderFd(const std::string& full, TWay& way, int& error) {
    const std::string_view name = NativeFolderPart(full);
    way = TWay::Open;
    const TFolder& folder = HeldFolder(name);
    if (folder.fd >= 0) return folder.fd;
    if (folder.exists && !(transient_.Valid() && transientOf_ == name)) {
      lastWay_ = destination_.WalkTo(name, true, transient_);
      lastError_ = errno;
      transientOf_ = name;
    }
    way = lastWay_;
    error = lastError_;
    return way == TWay::Open ? transient_.Get() : -1;
  }

  // Saves the current member of `reader` beside `full` in its open folder
  // `at` (from FolderFd); false with the reason in `error`. `name` and the
  // length of `messages` are kept for a failure when the group is put in
  // place; `keep`: what is at `full` by then stays (it was free).
  bool Save(TArchiveReader& reader, int at, const std::string& full, const std::string& name,
            const std::string& messages, bool keep, std::string& error) {
    const std::string_view folderName = NativeFolderPart(full);
    const size_t nameAt = full.size() - NativeNamePart(full).size();
    TFolder& held = HeldFolder(folderName);
    if (held.exists && held.group != groups_) NoteTimes(held, folderName);
    const TFolder folder = held;
    // A folder this extraction made holds no temporaries but its own.
    if (made_.count(folderName) == 0) RemoveStaleTemporariesOf(at, full, folder.device, folder.inode);
    else saved_.insert(full);
    std::string temp = full + ".tmpXXXXXX";
    std::string tempName = temp.substr(nameAt);
    struct archive_entry* entry = reader.Entry();
    const mode_t mode = archive_entry_perm(entry) & 0777 & ~umask_;
    // Where the umask alone shapes a new file's permissions, the file is
    // made with them; elsewhere it is made private and given them after.
    const int fd = CreateTemporaryAt(at, tempName, folder.umaskShapes ? mode : 0600);
    if (fd < 0) {
      error = WriteFailure(errno);
      return false;
    }
    temp.replace(nameAt, std::string::npos, tempName);
    int failure = 0;
    // The first file of a file system stays open for that file system's
    // flush, which reports the write errors since it was opened (also when
    // the file itself is given up). The file lies on its folder's.
    const bool handle = devices_.emplace(folder.device, fd).second;
    const bool read = reader.ReadBlocks([&](std::string_view block) {
      // As a download, a member stops where the file system keeps its
      // reserve: an archive cannot fill the disk.
      if (block.size() > RoomBeyondReserve(fd)) {
        failure = ENOSPC;
        return false;
      }
      if (WriteToDescriptor(fd, block)) {
        bytes_ += block.size();
        return true;
      }
      failure = errno;
      return false;
    });
    const struct timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(archive_entry_mtime(entry)), 0}};
    if (read && failure == 0 && ((!folder.umaskShapes && ::fchmod(fd, mode) != 0) || ::futimens(fd, times) != 0))
      failure = errno;
    if (!handle && ::close(fd) != 0 && failure == 0) failure = errno;
    if (!read || failure != 0) {
      error = failure != 0 ? WriteFailure(failure) : reader.Error();
      ::unlinkat(at, tempName.c_str(), 0);
      return false;
    }
    waiting_.emplace(Key(folder, NativeNamePart(full)));
    paths_.insert(full);
    // A folder not held open stays open with its file, in the group.
    TFd own(folder.fd >= 0 ? -1 : ::fcntl(at, F_DUPFD_CLOEXEC, 0));
    if (own.Valid()) ++ownFolders_;
    const int in = own.Valid() ? own.Get() : folder.fd >= 0 ? folder.fd : at;
    group_.push_back({std::move(temp), nameAt, in, std::move(own), name, messages.size(), handle ? fd : -1, keep});
    if (group_.back().folder == at && folder.fd < 0) {
      // No descriptor to spare: the file goes in place at once.
      alone_ = true;
      return true;
    }
    alone_ = !folder.grouped;
    return true;
  }

  // Whether the group is to be put in place now: it is large, holds many
  // folders open, or the last file lies where files do not wait.
  bool Due() const {
    return alone_ || group_.size() >= kGroupFiles || bytes_ >= kGroupBytes || undo_.size() >= kGroupFiles ||
           ownFolders_ >= kHeldFolders;
  }

  // Whether the folder `full` is missing with only folders on its way, so
  // that a folder member making it now changes nothing already there; then
  // the folders to be made are noted for a failure of the group.
  bool NoteMissing(const std::string& full) {
    std::vector<std::string> missing;
    std::string_view at = full;
    struct stat st {};
    while (::lstat(std::string(at).c_str(), &st) != 0) {
      if (errno != ENOENT || at.find('/') == std::string_view::npos) return false;
      missing.emplace_back(at);
      at = NativeFolderPart(at);
    }
    if (missing.empty() || !S_ISDIR(st.st_mode)) return false;
    for (const std::string& folder : missing) {
      const auto known = folders_.find(folder);
      if (known != folders_.end() && !known->second.exists) folders_.erase(known);
      made_.insert(folder);
    }
    if (group_.empty()) return true;  // nothing before it can fail
    std::reverse(missing.begin(), missing.end());
    undo_.push_back({group_.size(), std::move(missing), std::string(at), {st.st_atim, st.st_mtim}});
    return true;
  }

  // Flushes the waiting files to disk and renames them into place, in the
  // order saved. On a failure the messages of the members after the failed
  // one are taken back (an extraction that put each in place at once would
  // not have come to them), the failure is reported, the files not in
  // place are removed and the result is kArcErrorCannotWrite: false.
  bool PutInPlace(std::string& messages, int& result) {
    int failure = 0;
    // A file alone is flushed by itself.
    const bool alone = group_.size() == 1 && group_[0].fd >= 0;
    for (const auto& [device, fd] : devices_) {
      const bool synced = group_.empty() || (alone ? ::fsync(fd) == 0 : ::syncfs(fd) == 0);
      if (!synced && failure == 0) failure = errno;
    }
    if (group_.empty()) {
      CloseDevices();
      return true;
    }
    std::set<int> folders;
    std::string target;
    size_t placed = 0;
    for (; placed < group_.size() && failure == 0; ++placed) {
      const TWaiting& w = group_[placed];
      target.assign(w.temp, w.nameAt, w.temp.size() - kTempSuffix - w.nameAt);
      const char* temp = w.temp.c_str() + w.nameAt;
      if (!(w.keep ? RenameNoReplaceAt(w.folder, temp, w.folder, target.c_str())
                   : ::renameat(w.folder, temp, w.folder, target.c_str()) == 0)) {
        failure = errno;
        break;
      }
      folders.insert(w.folder);
    }
    // The renames reach the disk with their folders, or where they went to
    // many folders, with a flush of each file system.
    if (folders.size() > kFolderFlushes) {
      for (const auto& [device, fd] : devices_) ::syncfs(fd);
      folders.clear();
    }
    CloseDevices();
    for (const int fd : folders) ::fsync(fd);
    if (failure != 0) {
      const TWaiting& w = group_[placed < group_.size() ? placed : 0];
      messages.resize(w.messages);
      AddMessage(messages, w.name + ": 書き込めません。" + WriteFailure(failure));
      result = kArcErrorCannotWrite;
      for (size_t i = placed; i < group_.size(); ++i)
        ::unlinkat(group_[i].folder, group_[i].temp.c_str() + group_[i].nameAt, 0);
      TakeBack(placed);
    }
    group_.clear();
    ownFolders_ = 0;
    undo_.clear();
    ++groups_;
    waiting_.clear();
    paths_.clear();
    bytes_ = 0;
    alone_ = false;
    return failure == 0;
  }

 private:
  static constexpr size_t kGroupFiles = 1000;
  static constexpr uint64_t kGroupBytes = uint64_t{64} << 20;
  static constexpr size_t kTempSuffix = 10;  // ".tmpXXXXXX"
  static constexpr int kHeldFolders = 64;    // folders held open at most
  static constexpr size_t kFolderFlushes = 8;  // folders flushed one by one at most

  struct TWaiting {
    std::string temp;  // the target's path with kTempSuffix more
    size_t nameAt;     // where its name starts in it
    int folder;        // the descriptor of its folder: held open, or `own`
    TFd own;           // its folder's descriptor when not held open otherwise
    std::string name;  // the member's
    size_t messages;   // the length of the messages when it was saved
    int fd;            // open as its file system's handle, else -1
    bool keep;         // what is at the target by then stays
  };
  // What a member after the first `files` of the group changed in a
  // folder: the folders it made there (outermost first) and the folder's
  // times before.
  struct TUndo {
    size_t files;
    std::vector<std::string> made;
    std::string folder;
    struct timespec times[2];
  };
  struct TFolder {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool grouped = false;      // files in it may wait
    bool umaskShapes = false;  // a new file's permissions are those asked for under the umask
    int fd = -1;               // held open, for the files saved in it
    uint64_t group = 0;        // the last group that saved a file in it
  };
  using TNames = TTextViewSet;  // looked up by a part of another text

  // A file by its folder's identity, so a folder reached by two paths (a
  // bind mount) holds one file of a name. Built in one buffer, which the
  // look-ups use as it is.
  const std::string& Key(const TFolder& folder, std::string_view name) {
    key_.assign(reinterpret_cast<const char*>(&folder.device), sizeof folder.device);
    key_.append(reinterpret_cast<const char*>(&folder.inode), sizeof folder.inode);
    key_.append(name);
    return key_;
  }

  // The folder of a file to be saved, made first when missing, and held
  // open when it can be. Only a folder on the way to a member that passed
  // the checks is held: one looked up before (for Waiting) may have been
  // replaced since, and is read again when it is not the folder now there.
  TFolder& HeldFolder(std::string_view name) {
    lastWay_ = TWay::Open;
    TFolder& folder = FolderOf(name, true);  // one of folders_ when it exists
    if (!folder.exists || folder.fd >= 0 || heldFolders_ >= kHeldFolders) return folder;
    TFd fd;
    struct stat st {};
    lastWay_ = destination_.WalkTo(name, false, fd);
    lastError_ = errno;
    if (lastWay_ != TWay::Open || ::fstat(fd.Get(), &st) != 0) return folder;
    if (st.st_dev != folder.device || st.st_ino != folder.inode) Read(fd.Get(), st, folder);
    folder.fd = fd.Release();
    ++heldFolders_;
    return folder;
  }

  // The folder, made first when `make` (then held open when it can be).
  TFolder& FolderOf(std::string_view name, bool make) {
    const auto known = folders_.find(name);
    if (known != folders_.end() && (known->second.exists || !make)) return known->second;
    const std::string path(name);
    if (make) NoteMissing(path);
    TFd fd;
    const TWay way = destination_.WalkTo(path, make, fd);
    const int error = errno;
    TFolder& folder = folders_[path];
    folder = TFolder{};
    struct stat st {};
    if (way != TWay::Open || ::fstat(fd.Get(), &st) != 0) {
      if (!make) return folder;
      // Not known to exist: asked again when a member is saved into it.
      folders_.erase(path);
      lastWay_ = way == TWay::Open ? TWay::Failed : way;
      lastError_ = error;
      missing_ = TFolder{};
      return missing_;
    }
    Read(fd.Get(), st, folder);
    if (make && heldFolders_ < kHeldFolders) {
      folder.fd = fd.Release();
      ++heldFolders_;
    } else if (make) {
      transient_ = std::move(fd);
      transientOf_ = path;
    }
    return folder;
  }

  // The folder `full`'s parent, reached from the destination, and its name
  // there; false when it cannot be reached.
  bool ParentOf(std::string_view full, TFd& parent, std::string& name) const {
    name = NativeNamePart(full);
    return destination_.WalkTo(NativeFolderPart(full), false, parent) == TWay::Open;
  }

  void CloseDevices() {
    for (const auto& [device, fd] : devices_) ::close(fd);
    devices_.clear();
  }

  // The times of a folder that the group is to save a file in for the
  // first time, for a failure before that file.
  void NoteTimes(TFolder& folder, std::string_view name) {
    folder.group = groups_;
    if (group_.empty()) return;
    struct stat st {};
    TFd walked;
    if (folder.fd < 0 && destination_.WalkTo(name, false, walked) != TWay::Open) return;
    if (::fstat(folder.fd >= 0 ? folder.fd : walked.Get(), &st) != 0) return;
    undo_.push_back({group_.size(), {}, std::string(name), {st.st_atim, st.st_mtim}});
  }

  // Takes back, latest first, what the members after group_[failed] did
  // to folders (their files are removed already): the folders they made,
  // which hold nothing else, and the times of the folders they wrote in.
  void TakeBack(size_t failed) {
    bool removed = false;
    TFd parent;
    std::string name;
    for (auto undo = undo_.rbegin(); undo != undo_.rend() && undo->files > failed; ++undo) {
      for (auto made = undo->made.rbegin(); made != undo->made.rend(); ++made)
        removed |= ParentOf(*made, parent, name) && ::unlinkat(parent.Get(), name.c_str(), AT_REMOVEDIR) == 0;
      if (destination_.Relative(undo->folder).empty()) ::futimens(destination_.RootFd(), undo->times);
      else if (ParentOf(undo->folder, parent, name))
        ::utimensat(parent.Get(), name.c_str(), undo->times, AT_SYMLINK_NOFOLLOW);
    }
    // Folders held open may be gone.
    if (removed) ForgetFolders();
  }

  // What `folder` is, from its open descriptor and status.
  static void Read(int fd, const struct stat& st, TFolder& folder) {
    folder.exists = true;
    folder.device = st.st_dev;
    folder.inode = st.st_ino;
    struct statfs fsInfo {};
    long flags = 0;
    const bool tellsNamesApart =
        ::fstatfs(fd, &fsInfo) == 0 &&
        (fsInfo.f_type == EXT4_SUPER_MAGIC || fsInfo.f_type == BTRFS_SUPER_MAGIC ||
         fsInfo.f_type == TMPFS_MAGIC) &&
        (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 || errno == ENOTTY) && !(flags & FS_CASEFOLD_FL);
    folder.grouped = tellsNamesApart;
    // A default ACL would shape them instead.
    folder.umaskShapes = ::fgetxattr(fd, "system.posix_acl_default", nullptr, 0) < 0 &&
                         (errno == ENODATA || errno == EOPNOTSUPP);
  }

  const TExtractFolders& destination_;
  const mode_t umask_;
  std::vector<TWaiting> group_;
  std::vector<TUndo> undo_;  // in the order of the members
  uint64_t groups_ = 1;      // the groups begun
  TNames waiting_;  // the group's files by Key
  TNames paths_;    // and by path
  std::string key_;
  int heldFolders_ = 0;
  uint64_t bytes_ = 0;
  bool alone_ = false;
  std::map<dev_t, int> devices_;  // a file of the group on each file system
  TTextViewMap<TFolder> folders_;
  // The folders that were missing when this extraction came to them, and
  // a destination empty at its start.
  TNames made_;
  std::unordered_set<std::string> saved_;  // the files saved into them
  bool otherMembers_ = false;
  TFolder missing_;  // what FolderOf gives for a folder it cannot make
  TWay lastWay_ = TWay::Open;  // why HeldFolder has no folder open
  int lastError_ = 0;          // and the errno of a failure
  TFd transient_;  // a folder open for one member, beyond those held
  std::string transientOf_;  // its path
  int ownFolders_ = 0;  // folders the group holds open itself
};


}  // namespace

int ExtractArchive(TBackendFormat format, const TExtractRequest& request, std::string& messages) {
  TUtf8Locale locale;
  std::error_code ec;
  if (!fs::exists(request.archive, ec)) {
    AddMessage(messages, "書庫ファイル \"" + request.archive + "\" が見つかりません。");
    return kArcErrorNotFindArcFile;
  }
  TArchiveReader reader(format);
  if (!reader.Open(request.archive)) {
    AddMessage(messages, request.archive + ": " + reader.Error());
    return kArcErrorArcFileOpen;
  }
  TExtractFolders folders;
  if (!OpenDestination(request, folders, messages)) return kArcErrorMakeDirectory;
  int result = kArcOk;
  bool first = true;
  TMember member;
  TMemberSaves saves(folders);
  const std::string& rootText = folders.Root();
  saves.NoteEmptyDestination(rootText);
  // The folder part of the last member whose way was found free of links.
  // Regular files and folders made here make no links, so it stays free
  // until a member of another kind is extracted.
  std::string linkFreeFolder;
  std::vector<TMadeFolder> madeFolders;
  // Members that would see a saved member missing wait for the group.
  const bool oneByOne = request.progress || request.overwrite == TOverwrite::Ask ||
                        request.overwrite == TOverwrite::Rename;
  for (;;) {
    if (!first) CallBetweenMembers(member.name);
    const int next = reader.Next(member);
    if (next == 0) break;
    if (next < 0) {
      if (!saves.PutInPlace(messages, result)) break;
      AddMessage(messages, (first ? request.archive + ": " : "") + reader.Error());
      result = first ? kArcErrorNotArcFile : kArcErrorBrokenData;
      break;
    }
    first = false;
    if (member.unnamed) {
      AddMessage(messages, member.name + ": 名前の文字コードが分からないので展開しませんでした。");
      result = kArcErrorNotFileName;
      continue;
    }
    std::string relative;
    const TNameCheck check = CheckMemberName(member.name, relative);
    if (check == TNameCheck::Skip) continue;
    if (check == TNameCheck::Refused) {
      AddMessage(messages, member.name + ": 展開先の外を指す名前なので展開しませんでした。");
      result = kArcErrorNotFileName;
      continue;
    }
    if (!MemberSelected(request.patterns, relative)) continue;
    if (request.junkPaths) {
      if (member.folder) continue;
      relative = relative.substr(relative.rfind('/') + 1);
    }
    struct archive_entry* entry = reader.Entry();
    const unsigned type = archive_entry_filetype(entry);
    const char* hardlink = archive_entry_hardlink(entry);
    std::string linkRelative;
    std::string full = Below(rootText, relative);
    const bool regular = type == AE_IFREG && !hardlink;
    // A folder member whose folder is missing is made while the group
    // waits, as nothing on its way waits; anything else waits for it.
    const bool grouped = !oneByOne && (regular || (type == AE_IFDIR && !hardlink)) && !saves.Waiting(rootText, full);
    const bool folderNow = grouped && !regular && saves.NoteMissing(full);
    const bool groupWaits = regular ? grouped : folderNow;
    if (!groupWaits && !saves.PutInPlace(messages, result)) break;
    const bool named = !hardlink || CheckMemberName(hardlink, linkRelative) == TNameCheck::Safe;
    const std::string_view folderPart = std::string_view(relative).substr(0, relative.rfind('/') + 1);
    const bool wayChecked = !folderPart.empty() && folderPart == linkFreeFolder;
    if (!named || !SafeToExtract(rootText, relative, type, archive_entry_symlink(entry),
                                 hardlink ? &linkRelative : nullptr, wayChecked)) {
      result = RefuseMember(member, messages);
      continue;
    }
    linkFreeFolder = folderPart;
    // The member's folder, made when missing, reached from the destination
    // without links: one put in the way since the check refuses the member.
    TWay way = TWay::Open;
    int error = 0;
    TFd parent;
    if (!regular && !folderNow) saves.NoteOtherMember();
    if (!regular) {
      way = folders.WalkTo(NativeFolderPart(full), true, parent);
      error = errno;
    }
    const int at = regular ? saves.FolderFd(full, way, error) : parent.Get();
    if (way == TWay::Link) {
      result = RefuseMember(member, messages);
      continue;
    }
    if (way != TWay::Open) {
      if (!saves.PutInPlace(messages, result)) break;
      AddMessage(messages, member.name + ": 書き込めません。" + WriteFailure(error));
      result = kArcErrorCannotWrite;
      if (regular) break;
      continue;
    }
    bool keep = request.overwrite != TOverwrite::Always;
    if (!(regular && grouped && saves.Absent(full)) && !PrepareTarget(request, member, full, messages, at, keep))
      continue;
    if (ReportMember(request, member, full)) {
      result = kArcErrorUserCancel;
      break;
    }
    if (regular) {
      std::string failure;
      if (saves.Save(reader, at, full, member.name, messages, keep, failure)) {
        if (saves.Due() && !saves.PutInPlace(messages, result)) break;
        continue;
      }
      if (!saves.PutInPlace(messages, result)) break;
      AddMessage(messages, member.name + ": 書き込めません。" + failure);
      result = kArcErrorCannotWrite;
      break;
    }
    if (folderNow && MakeFolderMember(at, full, entry, saves.Umask(), madeFolders)) {
      if (saves.Due() && !saves.PutInPlace(messages, result)) break;
      continue;
    }
    // Other members may have replaced what the folders were.
    if (!folderNow) {
      saves.ForgetFolders();
      linkFreeFolder.clear();
    }
    saves.NoteOtherMember();
    const TWritten written = WriteOtherMember(folders, at, full, entry, hardlink ? &linkRelative : nullptr,
                                              saves.Umask(), madeFolders);
    if (written == TWritten::Refused) {
      result = RefuseMember(member, messages);
    } else if (written == TWritten::Failed) {
      AddMessage(messages, member.name + ": 書き込めません。" + WriteFailure(errno));
      if (result == kArcOk) result = kArcErrorCannotWrite;
    }
    if (folderNow && saves.Due() && !saves.PutInPlace(messages, result)) break;
  }
  saves.PutInPlace(messages, result);
  FinishMadeFolders(folders, madeFolders);
  return result;
}

}  // namespace nura
