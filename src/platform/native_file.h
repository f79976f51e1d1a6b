// Files opened by descriptor, for the stream commands that read and write
// a file piece by piece, and what the file commands ask of a file's record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace nura {

enum class TFileAccess {
  Read,
  Write,
  ReadWrite,
  Create,  // read and write, the file made anew and empty
};

enum class TSeekOrigin { Begin, Current, End };

// Opens a file that the user named, for a command to read or write: a
// regular file, or a stream that is read and written as it comes (a pipe,
// named or not, a terminal, the null device) of the user's own or root's.
// The open of a named pipe waits for its other end; a pipe opened for
// reading and writing is opened for reading only (holding its writing end
// too, it would never end). -1 otherwise, with the reason in `error`
// (errno: ENOENT, EACCES ..., EISDIR a folder, ENODEV a device that is no
// stream, EPERM another user's pipe). `stream` tells whether it is a stream.
int OpenNamedFile(const std::string& nativePath, TFileAccess access, bool& stream, int& error);

// True when `nativePath` names what OpenNamedFile opens as a stream (the
// open checks again).
bool IsNamedStream(const std::string& nativePath);

class TNativeFile {
 public:
  TNativeFile() = default;
  ~TNativeFile();
  TNativeFile(const TNativeFile&) = delete;
  TNativeFile& operator=(const TNativeFile&) = delete;

  // Opens `nativePath`; false when it cannot. Only regular files open: a
  // folder, pipe or device fails like a missing file and never blocks. To
  // write, links are followed only as a save follows them
  // (ResolveWriteLinks).
  bool Open(const std::string& nativePath, TFileAccess access);
  // Opens what the user named (OpenNamedFile): also a stream, which has no
  // size and no position to move to.
  bool OpenNamed(const std::string& nativePath, TFileAccess access);
  bool IsStream() const { return stream_; }
  // Up to `count` bytes; 0 at the end of the file, -1 on an error.
  int64_t Read(void* buffer, size_t count);
  // Writes all `count` bytes; false on an error, `written` then telling how
  // many went out.
  bool Write(const void* data, size_t count, size_t& written);
  // The new position; -1 on an error.
  int64_t Seek(int64_t offset, TSeekOrigin origin);
  // The file's size; -1 on an error.
  int64_t Size();

 private:
  int fd_ = -1;
  bool stream_ = false;
};

// Creates `nativePath` empty when it is missing (links followed as a save
// follows them); false when it can be neither found nor made.
bool CreateFileIfMissing(const std::string& nativePath);

// Creates `nativePath` empty, only when no file of that name exists.
enum class TCreateResult { Created, Exists, Failed };
TCreateResult CreateNewFile(const std::string& nativePath);

// What the file record holds of a file or folder (links followed).
struct TFileStatus {
  int64_t size = 0;
  std::time_t modified = 0;
};
bool ReadFileStatus(const std::string& nativePath, TFileStatus& status);

// `t` in the local time zone.
std::tm LocalTimeOf(std::time_t t);

}  // namespace nura
