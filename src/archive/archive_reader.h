// Reading archives through libarchive, which reads every format. Names
// are UTF-8 with "/" here; libarchive converts them through the thread's
// LC_CTYPE, which TUtf8Locale sets to UTF-8 for the length of a backend
// call. Names inside LHA, ZIP and CAB archives are UTF-8 or Shift-JIS,
// name by name (archive/member_names.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <locale.h>

#include "archive/data_blocks.h"

struct archive;
struct archive_entry;

namespace nura {

class TLhaMendedSource;

enum class TBackendFormat { Lha, Zip, Cab, Tar, Rar, SevenZip };

// UTF-8 character conversion for this thread while it lives.
class TUtf8Locale {
 public:
  TUtf8Locale();
  ~TUtf8Locale();
  TUtf8Locale(const TUtf8Locale&) = delete;
  TUtf8Locale& operator=(const TUtf8Locale&) = delete;

 private:
  locale_t previous_ = nullptr;
};

struct TMember {
  std::string name;  // UTF-8, "/" between folders, as the archive has it
  int64_t mtime = 0;
  bool folder = false;
  uint64_t size = 0;
  // The name is neither UTF-8 nor Shift-JIS (`name` then holds its bytes),
  // or the archive gave none.
  bool unnamed = false;
};

class TArchiveReader {
 public:
  explicit TArchiveReader(TBackendFormat format);
  ~TArchiveReader();
  TArchiveReader(const TArchiveReader&) = delete;
  TArchiveReader& operator=(const TArchiveReader&) = delete;

  // False when the file is missing or not of the format (see Error()).
  bool Open(const std::string& nativePath);
  // 1: a member was read into `member`; 0: the end; -1: damaged (Error()).
  int Next(TMember& member);
  // The current member's data, at most `limit` bytes; false when damaged.
  bool ReadData(std::string& data, size_t limit = SIZE_MAX);
  // The current member's data in blocks, in order (a hole reads as zeros);
  // false when damaged.
  bool ReadBlocks(const TDataTake& take);
  // True when the current member's header gives its size.
  bool SizeKnown() const;
  std::string Error() const;
  // libarchive's filter code of the outermost compression (0 none).
  int FilterCode() const;
  struct archive* Handle() { return archive_; }
  struct archive_entry* Entry() { return entry_; }

 private:
  TBackendFormat format_;
  struct archive* archive_ = nullptr;
  struct archive_entry* entry_ = nullptr;
  std::unique_ptr<TLhaMendedSource> mended_;  // an LHA archive read with headers mended
};

// The members of an existing archive, walked in order, whose data can be
// read later and more than once: by the walk where it stands, else by a
// fresh reading of the archive that goes forward from there.
class TArchiveMembers {
 public:
  TArchiveMembers(TBackendFormat format, std::string nativePath);
  ~TArchiveMembers();
  bool Open();
  // As TArchiveReader::Next.
  int Next(TMember& member);
  bool SizeKnown() const;
  std::string Error() const;
  // The data of the member that Next gave last.
  TDataBlocks Blocks() const;

 private:
  struct TState;
  std::shared_ptr<TState> state_;
};

}  // namespace nura
