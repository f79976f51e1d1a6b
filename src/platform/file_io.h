// Whole-file reading and crash-safe writing of native files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace nura {

// Files larger than this are not read whole.
constexpr size_t kMaxReadFileBytes = size_t{1} << 28;

// Reads the whole file; false when it cannot be read, is no regular file
// (a folder, a device, a FIFO) or holds more than kMaxReadFileBytes.
bool ReadNativeFile(const std::string& nativePath, std::string& bytes);

// Reads what the user named for reading (a script, a file a script reads):
// a regular file, or a stream read to its end, as OpenNamedFile
// (platform/native_file.h) opens them. 0, or the reason of the failure as
// a system error number (EISDIR a folder, ENODEV a device that is no
// stream, EFBIG more than kMaxReadFileBytes), `bytes` then empty. `stream`,
// when given, tells whether it was read as a stream.
int ReadNamedInput(const std::string& nativePath, std::string& bytes, bool* stream = nullptr);
// Standard input from where it stands to its end, whatever it is: 0 or the
// reason, as above.
int ReadStandardInput(std::string& bytes);

// The system's text for an error number.
std::string SystemErrorText(int error);

// Reads the file in blocks of 64 KiB, handing each to `take`, which
// returns false to stop early; false when the file cannot be read or is no
// regular file.
bool ReadNativeFileBlocks(const std::string& nativePath, const std::function<bool(std::string_view)>& take);

// Writes all of `bytes` to the open descriptor (a write cut short goes on);
// false on a write error.
bool WriteToDescriptor(int fd, std::string_view bytes);

// The bytes that the file system of the open file `fd` (or of the file or
// folder `nativePath`) can still take while it keeps a reserve free: 64 MiB,
// or a sixteenth of a smaller file system. UINT64_MAX when unknown.
uint64_t RoomBeyondReserve(int fd);
uint64_t RoomBeyondReserve(const std::string& nativePath);

// Removes the temporary files "NAME.tmpXXXXXX" beside `target` (NAME its
// file name) that interrupted saves left behind: regular files of this
// user's that no writer holds (a save keeps its temporary locked) and that
// have not changed for a few seconds; where the file system has no locks,
// those unchanged for an hour. A save still under way keeps its own.
// A folder is read at most once a minute (a later reading finds what
// became stale since).
void RemoveStaleTemporariesOf(const std::string& target);
// As above, for a caller that holds the folder open (`folder`, the
// descriptor through which the files are read and removed) and knows its
// device and inode number.
void RemoveStaleTemporariesOf(int folder, std::string_view target, uint64_t folderDevice, uint64_t folderInode);

// The file that a write to `nativePath` reaches, into `nativePath`: the
// symbolic links of its last component followed (at most 40) while each
// belongs to the user or to root, whatever folder it stands in; false at
// another user's link (which may lead anywhere the user can write) or at
// a loop. Every save, append and file handle that writes follows links by
// this rule, then opens or replaces the file itself without following one.
bool ResolveWriteLinks(std::string& nativePath);

// Appends `bytes` to the existing regular file in place (an append is not
// a save); false when it cannot be opened or written.
bool AppendToFile(const std::string& nativePath, std::string_view bytes);
// Appends `line` and CR LF as a line of its own (after a CR LF when the file
// does not end in a line break); the file is made when missing.
bool AppendLineToFile(const std::string& nativePath, std::string_view line);

// The one way the program saves a file: the bytes go to a temporary file
// beside the target and replace it only when all of them are on disk
// (flushed, then renamed over the target), so a failure or crash midway
// leaves the old file as it was. A symbolic link is followed (its target is
// replaced) only as ResolveWriteLinks allows; an existing file keeps its
// permissions. Temporary files of the same target that interrupted saves
// left are removed (see RemoveStaleTemporariesOf).
class TAtomicFileWriter {
 public:
  explicit TAtomicFileWriter(std::string nativePath);
  // A writer that was not committed removes its temporary file.
  ~TAtomicFileWriter();
  TAtomicFileWriter(const TAtomicFileWriter&) = delete;
  TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

  // Creates the temporary file; false when the target cannot be written
  // (no folder, a folder of that name, no permission).
  bool Open();
  // Appends `bytes`; false on a write error.
  bool Write(std::string_view bytes);
  // Writes `bytes` at `offset` (for formats whose index is written last).
  bool WriteAt(uint64_t offset, std::string_view bytes);
  // After Open: the permission bits the file gets in place of the old
  // file's (a program written anew is executable).
  void SetMode(unsigned mode) { mode_ = mode & 07777; }
  // After Open: a write that would leave the file system less free than its
  // reserve fails (for files whose size a peer decides); see RoomBeyondReserve.
  void KeepReserve() { keepReserve_ = true; }
  uint64_t Room() const { return fd_ >= 0 ? RoomBeyondReserve(fd_) : 0; }
  // The failed write found the file system full or at its reserve.
  bool NoSpace() const { return noSpace_; }
  // Flushes and puts the file in place of the target; false on any failure
  // (the target then unchanged). With `replace` false an existing target is
  // kept and the commit fails.
  bool Commit(bool replace = true);

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  unsigned mode_ = 0;
  bool failed_ = false;
  bool keepReserve_ = false;
  bool noSpace_ = false;
};

// The whole file in one step through TAtomicFileWriter; false on any
// failure, the old file then unchanged.
bool WriteFileAtomically(const std::string& nativePath, std::string_view bytes);

// Puts the finished file `source` in place of `target` as a save would
// (a symbolic link followed as a save follows one, an existing file's
// permissions kept, unless `ownMode`: then the file keeps its own): renamed
// when both lie on one file system, else copied through TAtomicFileWriter
// and then removed. False on failure, `target` then unchanged.
bool ReplaceFileWith(const std::string& source, const std::string& target, bool ownMode = false);

}  // namespace nura
