// Writing archives: libarchive writes ZIP, tar and its kin and 7z; our own
// writers make LHA and CAB, and a tar of plain members. Names are UTF-8
// with "/"; Shift-JIS names are written into ZIP as code page 932.
#pragma once

#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "archive/archive_reader.h"
#include "archive/data_blocks.h"

namespace nura {

class TAtomicFileWriter;

// Native paths taken relative to their folder: the descriptor of the last
// folder stays open while the paths that follow lie in it.
class TFolderDescriptor {
 public:
  TFolderDescriptor() = default;
  ~TFolderDescriptor();
  TFolderDescriptor(const TFolderDescriptor&) = delete;
  TFolderDescriptor& operator=(const TFolderDescriptor&) = delete;
  // The descriptor to open or look up `native` at with `name`, its part
  // after the folder; AT_FDCWD with the whole path when it has no folder
  // part or the folder cannot be opened.
  int At(const std::string& native, const char*& name);

 private:
  std::string folder_;  // the folder last opened (fd_ -1 when that failed)
  int fd_ = -1;
};

// Receives the members of a new archive in order.
class TMemberSink {
 public:
  enum TResult { kAdded, kUnreadable, kUnwritable };
  virtual ~TMemberSink() = default;
  virtual bool Add(const TMember& member, std::string_view data) = 0;
  // Adds a member whose `member.size` bytes come from `blocks`. This one
  // reads them whole; writers that can stream do not. kUnreadable when the
  // blocks cannot be read or are not that size.
  virtual TResult AddBlocks(const TMember& member, const TDataBlocks& blocks);
  // Adds the native file as `member` (whose size is the file's) through
  // AddBlocks.
  TResult AddFile(const TMember& member, const std::string& native);
  virtual bool Finish() = 0;
  std::string error;

 protected:
  // kUnreadable with the message for a file or member that cannot be
  // opened, or that changed or became unreadable while it was read.
  TResult Unreadable(const std::string& name);
  TResult Changed(const std::string& name);

 private:
  std::string readBuffer_;  // for the files that AddFile reads
  TFolderDescriptor folder_;  // of the files that AddFile opens
};

// True when the tar header of `member` (a file) needs no extended
// header: a name of printable ASCII that fits the header's name field, a
// time and a size in the range the pax writer keeps in the header alone.
// Such a member's header is the same in the ustar and the pax format.
bool FitsPlainTarHeader(const TMember& member);

// For an ar archive (".a", ".lib", ".deb"): GNU ar's table of the names
// longer than 15 bytes, "name/" and a line feed each, which goes in first
// as the member "//" (empty when no name is that long). False with `error`
// for a name inside a folder, which ar cannot hold.
bool ArNameTable(const std::string& archiveName, const std::vector<std::string>& names, std::string& table,
                 std::string& error);

// A writer for `format` into the open save `out` (committed by the caller
// after Finish); the kind of tar-family archive follows the extension of
// `archiveName` (and `tarFilter`: "gzip", "bzip2" or empty). `level` 0
// stores, -1 is the default. `plainMembers`: every member to be written
// is a file that FitsPlainTarHeader, so a tar is written by the ustar
// writer, which gives the same bytes as the pax writer for them without
// its copy of every entry. nullptr with `error` set when the format
// cannot be written.
std::unique_ptr<TMemberSink> OpenMemberSink(TBackendFormat format, const std::string& archiveName,
                                            TAtomicFileWriter& out, int level,
                                            const std::string& tarFilter, std::string& error,
                                            bool plainMembers = false);

}  // namespace nura
