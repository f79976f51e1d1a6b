#include "archive/archive_extract.h"

#include <archive.h>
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
#include <random>
#include <set>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "archive/extract_rules.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/sjis.h"
#include "platform/text_hash.h"

namespace nura {
namespace fs = std::filesystem;

namespace {

// "name_1.ext", "name_2.ext" ... beside the file: the first that is free.
std::string NumberedName(const fs::path& path) {
  const std::string stem = path.stem().string(), ext = path.extension().string();
  for (int n = 1;; ++n) {
    fs::path candidate = path.parent_path() / (stem + "_" + std::to_string(n) + ext);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate.string();
  }
}

void AddMessage(std::string& messages, const std::string& utf8) {
  messages += Utf8ToSjis(utf8) + "\r\n";
}



// The process's umask (read by setting it and back).
mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A folder that the extraction made for a folder member. Its permissions
// and times are given when the extraction ends, deepest first: the files
// written into it change its time, and permissions without write access
// would keep them out.
struct TMadeFolder {
  std::string path;
  mode_t mode = 0;
  bool madeWithOther = false;  // made with other permissions than `mode`
  struct timespec times[2] = {};
};

// Makes the folder of a folder member that is missing where its parent is
// there, as the disk writer would: its permissions under the umask, with
// room for its files until the end. False when it is not made (the disk
// writer then makes it).
bool MakeFolderMember(const std::string& full, struct archive_entry* entry, mode_t mask,
                      std::vector<TMadeFolder>& made) {
  TMadeFolder folder{full, static_cast<mode_t>(archive_entry_perm(entry) & 0777 & ~mask)};
  const mode_t making = (folder.mode | 0700) & 0775;
  if (::mkdir(full.c_str(), making) != 0) return false;
  folder.madeWithOther = making != folder.mode;
  folder.times[0] = archive_entry_atime_is_set(entry)
                        ? timespec{archive_entry_atime(entry), archive_entry_atime_nsec(entry)}
                        : timespec{0, UTIME_NOW};
  folder.times[1] = archive_entry_mtime_is_set(entry)
                        ? timespec{archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}
                        : timespec{0, UTIME_NOW};
  made.push_back(std::move(folder));
  return true;
}

void FinishMadeFolders(std::vector<TMadeFolder>& made) {
  std::sort(made.begin(), made.end(), [](const TMadeFolder& a, const TMadeFolder& b) { return a.path > b.path; });
  for (const TMadeFolder& folder : made) {
    // A folder taken back after a failure is gone; nothing else is there.
    struct stat st {};
    if (::lstat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    // Only then, so that a set-group-id bit the folder took from its
    // parent stays.
    if (folder.madeWithOther) ::chmod(folder.path.c_str(), folder.mode);
    ::utimensat(AT_FDCWD, folder.path.c_str(), folder.times, AT_SYMLINK_NOFOLLOW);
  }
}


// What to do with a member whose target exists: false skips it. The
// target is looked up as `name` at the folder descriptor `at` when given.
bool PrepareTarget(const TExtractRequest& request, const TMember& member, std::string& full,
                   std::string& messages, int at = AT_FDCWD, const char* name = nullptr) {
  struct stat st {};
  if (member.folder || ::fstatat(at, name ? name : full.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  switch (request.overwrite) {
    case TOverwrite::Skip:
      AddMessage(messages, member.name + ": 既にあるので展開しませんでした。");
      return false;
    case TOverwrite::Rename:
      full = NumberedName(full);
      return true;
    case TOverwrite::Newer:
      if (S_ISREG(st.st_mode) && st.st_mtime >= member.mtime) {
        AddMessage(messages, member.name + ": 同じか新しいファイルがあるので展開しませんでした。");
        return false;
      }
      break;
    case TOverwrite::Ask:
      if (!request.askOverwrite || !request.askOverwrite(member.name)) {
        AddMessage(messages, member.name + ": 既にあるので展開しませんでした。");
        return false;
      }
      break;
    case TOverwrite::Always:
      break;
  }
  // A link in the way is replaced, never written through.
  if (S_ISLNK(st.st_mode)) ::unlink(full.c_str());
  return true;
}

// The destination folder, made when missing, without links in its path.
bool OpenDestination(const TExtractRequest& request, fs::path& root, std::string& messages) {
  std::error_code ec;
  const fs::path wanted = request.destination.empty() ? fs::current_path(ec) : fs::path(request.destination);
  fs::create_directories(wanted, ec);
  root = fs::canonical(wanted, ec);
  if (!ec && fs::is_directory(root, ec)) return true;
  AddMessage(messages, "展開先のフォルダ \"" + wanted.string() + "\" を作れません。");
  return false;
}

// Tells the progress receiver about the member; true when it cancels.
bool ReportMember(const TExtractRequest& request, const TMember& member, const std::string& full) {
  if (!request.progress) return false;
  TExtractingInfo info;
  info.dwFileSize = static_cast<uint32_t>(member.size);
  CopyNameField(info.szSourceFileName, sizeof info.szSourceFileName, Utf8ToSjis(member.name));
  CopyNameField(info.szDestFileName, sizeof info.szDestFileName, Utf8ToSjis(full));
  return request.progress->Notify(kArcExtractBegin, info);
}

// One staged member into place; the result code of a refusal or failure.
int PlaceStagedMember(const TExtractRequest& request, const fs::path& root, const std::string& staging,
                      const TStagedMember& staged, std::string& messages, bool& cancelled) {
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
  const std::string source = staging + "/" + staged.staged;
  struct stat st {};
  const bool plain = ::lstat(source.c_str(), &st) == 0 &&
                     (member.folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode) && st.st_nlink == 1);
  if (!plain || PassesThroughLink(staging, staged.staged) || PassesThroughLink(root.string(), relative)) {
    AddMessage(messages, member.name + ": 展開先の外を指すか特殊なファイルなので展開しませんでした。");
    return kArcErrorNotFileName;
  }
  std::string full = (root / relative).string();
  std::error_code ec;
  if (member.folder) {
    fs::create_directories(full, ec);
    return kArcOk;
  }
  if (!PrepareTarget(request, member, full, messages)) return kArcOk;
  if (ReportMember(request, member, full)) {
    cancelled = true;
    return kArcErrorUserCancel;
  }
  fs::create_directories(fs::path(full).parent_path(), ec);
  if (!ReplaceFileWith(source, full)) {
    AddMessage(messages, member.name + ": 書き込めません。");
    return kArcErrorCannotWrite;
  }
  return kArcOk;
}

// The regular members of one extraction, each saved beside its target and
// renamed into place only when every byte is on disk, so a failed write
// keeps the old file. The file gets the member's permissions (without
// set-id bits, under the umask) and time. On file systems that tell every
// name apart (ext2/3/4, btrfs, tmpfs, in a folder without case folding)
// the saved files wait in a group: one flush of the file system puts the
// bytes of the whole group on disk before any of them is renamed, where a
// flush per file cost a disk round trip per member. The caller puts the
// group in place before any member that could see that it is not there
// yet, so the extraction sees the disk as if each member had been put in
// place at once. A folder member whose folder is missing is made while the
// group waits (later members are saved into it); when the group then
// fails, what the members after the failed one made is taken back.
class TMemberSaves {
 public:
  TMemberSaves() : umask_(CurrentUmask()) {}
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
    return !diskWriterUsed_ && made_.count(NativeFolderPart(full)) != 0 && made_.count(full) == 0 &&
           saved_.count(full) == 0;
  }
  // The destination was empty as the extraction began: it counts as made.
  void NoteEmptyDestination(const std::string& root) {
    std::error_code ec;
    if (fs::is_empty(root, ec) && !ec) made_.insert(root);
  }
  mode_t Umask() const { return umask_; }
  // A member goes to the disk writer, which may put anything anywhere.
  void NoteDiskWriter() { diskWriterUsed_ = true; }

  // What is known of the folders is read again after a member other than a
  // regular file is extracted.
  void ForgetFolders() {
    for (const auto& [name, folder] : folders_) {
      if (folder.fd >= 0) ::close(folder.fd);
    }
    folders_.clear();
    heldFolders_ = 0;
  }

  // As TFolderDescriptor::At for the file `full`, with the descriptor of
  // its folder when that is known and held open.
  int At(const std::string& full, const char*& name) {
    const auto known = folders_.find(NativeFolderPart(full));
    name = full.c_str();
    if (known == folders_.end() || known->second.fd < 0) return AT_FDCWD;
    name += full.size() - NativeNamePart(full).size();
    return known->second.fd;
  }

  // Saves the current member of `reader` beside `full`; false with the
  // reason in `error`. `name` and the length of `messages` are kept for a
  // failure when the group is put in place.
  bool Save(TArchiveReader& reader, const std::string& full, const std::string& name,
            const std::string& messages, std::string& error) {
    const std::string_view folderName = NativeFolderPart(full);
    const size_t nameAt = full.size() - NativeNamePart(full).size();
    TFolder& held = HeldFolder(folderName);
    if (held.exists && held.group != groups_) NoteTimes(held, folderName);
    const TFolder folder = held;
    // A folder this extraction made holds no temporaries but its own.
    if (made_.count(folderName) == 0) {
      if (folder.exists) RemoveStaleTemporariesOf(full, folder.device, folder.inode);
      else RemoveStaleTemporariesOf(full);
    } else {
      saved_.insert(full);
    }
    std::string temp = full + ".tmpXXXXXX";
    struct archive_entry* entry = reader.Entry();
    const mode_t mode = archive_entry_perm(entry) & 0777 & ~umask_;
    // Where the umask alone shapes a new file's permissions, the file is
    // made with them; elsewhere it is made private and given them after.
    const int fd = folder.umaskShapes ? CreateTemporary(folder.fd, temp, nameAt, mode)
                                      : ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      error = std::strerror(errno);
      return false;
    }
    int failure = 0;
    // The file lies on its folder's file system.
    struct stat st {};
    st.st_dev = folder.device;
    if (!folder.exists && ::fstat(fd, &st) != 0) failure = errno;
    // The first file of a file system stays open for that file system's
    // flush, which reports the write errors since it was opened (also when
    // the file itself is given up).
    const bool handle = failure == 0 && devices_.emplace(st.st_dev, fd).second;
    const bool read = failure == 0 && reader.ReadBlocks([&](std::string_view block) {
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
      error = failure != 0 ? std::strerror(failure) : reader.Error();
      ::unlink(temp.c_str());
      return false;
    }
    if (folder.exists) waiting_.emplace(Key(folder, NativeNamePart(full)));
    paths_.insert(full);
    group_.push_back({std::move(temp), nameAt, folder.fd, name, messages.size(), handle ? fd : -1});
    alone_ = !folder.grouped;
    return true;
  }

  // Whether the group is to be put in place now: it is large, or the last
  // file lies where files do not wait.
  bool Due() const {
    return alone_ || group_.size() >= kGroupFiles || bytes_ >= kGroupBytes || undo_.size() >= kGroupFiles;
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
    std::set<std::string, std::less<>> folders;  // by name, those not held open
    std::set<int> held;
    std::string target;
    size_t placed = 0;
    for (; placed < group_.size() && failure == 0; ++placed) {
      const TWaiting& w = group_[placed];
      const size_t from = w.folder >= 0 ? w.nameAt : 0;
      target.assign(w.temp, from, w.temp.size() - kTempSuffix - from);
      const char* temp = w.temp.c_str() + from;
      if (::renameat(w.folder >= 0 ? w.folder : AT_FDCWD, temp, w.folder >= 0 ? w.folder : AT_FDCWD,
                     target.c_str()) != 0) {
        failure = errno;
        break;
      }
      const std::string_view folder = NativeFolderPart(w.temp);
      if (w.folder >= 0) held.insert(w.folder);
      else if (folders.find(folder) == folders.end()) folders.emplace(folder);
    }
    // The renames reach the disk with their folders, or where they went to
    // many folders, with a flush of each file system.
    if (held.size() + folders.size() > kFolderFlushes) {
      for (const auto& [device, fd] : devices_) ::syncfs(fd);
      held.clear();
      folders.clear();
    }
    CloseDevices();
    for (const int fd : held) ::fsync(fd);
    for (const std::string& folder : folders) {
      const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) continue;
      ::fsync(fd);
      ::close(fd);
    }
    if (failure != 0) {
      const TWaiting& w = group_[placed < group_.size() ? placed : 0];
      messages.resize(w.messages);
      AddMessage(messages, w.name + ": 書き込めません。" + std::strerror(failure));
      result = kArcErrorCannotWrite;
      for (size_t i = placed; i < group_.size(); ++i) ::unlink(group_[i].temp.c_str());
      TakeBack(placed);
    }
    group_.clear();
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
    int folder;        // the descriptor of its folder, else -1
    std::string name;  // the member's
    size_t messages;   // the length of the messages when it was saved
    int fd;            // open as its file system's handle, else -1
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
  // reached through a link that a later member replaced, and is read again
  // when it is not the folder now there.
  TFolder& HeldFolder(std::string_view name) {
    TFolder& folder = FolderOf(name, true);  // one of folders_ when it exists
    if (!folder.exists || folder.fd >= 0 || heldFolders_ >= kHeldFolders) return folder;
    const int fd = ::open(std::string(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      return folder;
    }
    if (st.st_dev != folder.device || st.st_ino != folder.inode) Read(fd, st, folder);
    folder.fd = fd;
    ++heldFolders_;
    return folder;
  }

  // The folder, made first when `make` (then held open when it can be).
  TFolder& FolderOf(std::string_view name, bool make) {
    const auto known = folders_.find(name);
    if (known != folders_.end() && (known->second.exists || !make)) return known->second;
    const std::string path(name);
    if (make) {
      NoteMissing(path);
      std::error_code ec;
      fs::create_directories(path, ec);
    }
    TFolder& folder = folders_[path];
    folder = TFolder{};
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      // Not known to exist: asked again when a member is saved into it.
      if (make) folders_.erase(path);
      if (!make) return folder;
      missing_ = TFolder{};
      return missing_;
    }
    Read(fd, st, folder);
    if (make && heldFolders_ < kHeldFolders) {
      folder.fd = fd;
      ++heldFolders_;
    } else {
      ::close(fd);
    }
    return folder;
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
    const std::string path(name.empty() ? "." : name);
    if (folder.fd >= 0 ? ::fstat(folder.fd, &st) != 0 : ::stat(path.c_str(), &st) != 0) return;
    undo_.push_back({group_.size(), {}, path, {st.st_atim, st.st_mtim}});
  }

  // Takes back, latest first, what the members after group_[failed] did
  // to folders (their files are removed already): the folders they made,
  // which hold nothing else, and the times of the folders they wrote in.
  void TakeBack(size_t failed) {
    bool removed = false;
    for (auto undo = undo_.rbegin(); undo != undo_.rend() && undo->files > failed; ++undo) {
      for (auto made = undo->made.rbegin(); made != undo->made.rend(); ++made) removed |= ::rmdir(made->c_str()) == 0;
      ::utimensat(AT_FDCWD, undo->folder.c_str(), undo->times, AT_SYMLINK_NOFOLLOW);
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

  // Makes the file `temp`, whose name ends in "XXXXXX", under a free name
  // with those six characters chosen as mkostemp chooses them, with
  // `mode` under the umask; its descriptor, or -1 with errno. It is made
  // as its name (from `nameAt`) in the folder `folder` when that is open.
  // Names are drawn from a generator seeded from the system's entropy,
  // seeded afresh after a name that is taken.
  int CreateTemporary(int folder, std::string& temp, size_t nameAt, mode_t mode) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t at = temp.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (!seeded_) {
        std::random_device device;
        names_.seed((uint64_t{device()} << 32) | device());
        seeded_ = true;
      }
      uint64_t bits = names_();
      for (size_t i = at; i < temp.size(); ++i, bits /= 62) temp[i] = kLetters[bits % 62];
      const int fd = ::openat(folder >= 0 ? folder : AT_FDCWD, temp.c_str() + (folder >= 0 ? nameAt : 0),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0 || errno != EEXIST) return fd;
      seeded_ = false;
    }
    return -1;
  }

  const mode_t umask_;
  std::vector<TWaiting> group_;
  std::vector<TUndo> undo_;  // in the order of the members
  uint64_t groups_ = 1;      // the groups begun
  TNames waiting_;  // the group's files by Key
  TNames paths_;    // and by path
  std::string key_;
  int heldFolders_ = 0;
  std::mt19937_64 names_;  // of the temporary files
  bool seeded_ = false;
  uint64_t bytes_ = 0;
  bool alone_ = false;
  std::map<dev_t, int> devices_;  // a file of the group on each file system
  TTextViewMap<TFolder> folders_;
  // The folders that were missing when this extraction came to them, and
  // a destination empty at its start.
  TNames made_;
  std::unordered_set<std::string> saved_;  // the files saved into them
  bool diskWriterUsed_ = false;
  TFolder missing_;  // what FolderOf gives for a folder it cannot make
};

}  // namespace

int PlaceStagedMembers(const TExtractRequest& request, const std::string& staging,
                       const std::vector<TStagedMember>& members, std::string& messages) {
  fs::path root;
  if (!OpenDestination(request, root, messages)) return kArcErrorMakeDirectory;
  int result = kArcOk;
  bool cancelled = false;
  for (const TStagedMember& member : members) {
    const int placed = PlaceStagedMember(request, root, staging, member, messages, cancelled);
    if (placed != kArcOk && (result == kArcOk || cancelled)) result = placed;
    if (cancelled) break;
  }
  return result;
}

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
  fs::path root;
  if (!OpenDestination(request, root, messages)) return kArcErrorMakeDirectory;
  struct archive* disk = archive_write_disk_new();
  archive_write_disk_set_options(disk, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                           ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  int result = kArcOk;
  bool first = true;
  TMember member;
  TMemberSaves saves;
  const std::string rootText = root.string();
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
    const int next = reader.Next(member);
    if (next == 0) break;
    if (next < 0) {
      if (!saves.PutInPlace(messages, result)) break;
      AddMessage(messages, (first ? request.archive + ": " : "") + reader.Error());
      result = first ? kArcErrorNotArcFile : kArcErrorBrokenData;
      break;
    }
    first = false;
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
      AddMessage(messages, member.name + ": 展開先の外を指すか特殊なファイルなので展開しませんでした。");
      result = kArcErrorNotFileName;
      continue;
    }
    linkFreeFolder = folderPart;
    const char* name = nullptr;
    const int at = saves.At(full, name);
    if (!(regular && grouped && saves.Absent(full)) && !PrepareTarget(request, member, full, messages, at, name))
      continue;
    if (ReportMember(request, member, full)) {
      result = kArcErrorUserCancel;
      break;
    }
    if (regular) {
      std::string error;
      if (saves.Save(reader, full, member.name, messages, error)) {
        if (saves.Due() && !saves.PutInPlace(messages, result)) break;
        continue;
      }
      if (!saves.PutInPlace(messages, result)) break;
      AddMessage(messages, member.name + ": 書き込めません。" + error);
      result = kArcErrorCannotWrite;
      break;
    }
    if (folderNow && MakeFolderMember(full, entry, saves.Umask(), madeFolders)) {
      if (saves.Due() && !saves.PutInPlace(messages, result)) break;
      continue;
    }
    // Other members may have replaced what the folders were.
    if (!folderNow) {
      saves.ForgetFolders();
      linkFreeFolder.clear();
    }
    archive_entry_copy_pathname(entry, full.c_str());
    if (hardlink) archive_entry_copy_hardlink(entry, (root / linkRelative).string().c_str());
    saves.NoteDiskWriter();
    const int r = archive_read_extract2(reader.Handle(), entry, disk);
    if (r == ARCHIVE_WARN) AddMessage(messages, member.name + ": " + reader.Error());
    if (r < ARCHIVE_WARN) {
      AddMessage(messages, member.name + ": " + reader.Error());
      if (result == kArcOk) result = kArcErrorCannotWrite;
      if (r == ARCHIVE_FATAL) {
        result = kArcErrorBrokenData;
        break;
      }
    }
    if (folderNow && saves.Due() && !saves.PutInPlace(messages, result)) break;
  }
  saves.PutInPlace(messages, result);
  archive_write_close(disk);
  archive_write_free(disk);
  FinishMadeFolders(madeFolders);
  return result;
}

}  // namespace nura
