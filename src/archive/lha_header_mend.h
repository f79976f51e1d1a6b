// LHA level-2 headers may carry their own CRC in an extension that some
// writers leave out (lhasa and 7-Zip read such archives); libarchive
// refuses a header without it. Such an archive is given to libarchive with
// the extension added, holding the CRC of the header as it then stands.
#pragma once

#include <archive.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nura {

class TLhaMendedSource {
 public:
  // Walks the member headers (not the data) of the archive at `nativePath`;
  // null when no level-2 header lacks the extension, or when the file is
  // not a plain run of members (a self-extractor), which is then read as
  // it stands.
  static std::unique_ptr<TLhaMendedSource> Open(const std::string& nativePath);
  ~TLhaMendedSource();
  TLhaMendedSource(const TLhaMendedSource&) = delete;
  TLhaMendedSource& operator=(const TLhaMendedSource&) = delete;

  // archive_read_open's reader: the next bytes of the mended archive.
  static la_ssize_t Read(struct archive*, void* self, const void** buffer);

 private:
  // A piece of the mended archive: `bytes` when not empty, else `length`
  // bytes of the file from `offset`.
  struct TPiece {
    uint64_t offset = 0;
    uint64_t length = 0;
    std::string bytes;
  };
  TLhaMendedSource() = default;

  int fd_ = -1;
  std::vector<TPiece> pieces_;
  size_t piece_ = 0;   // the piece being read
  uint64_t at_ = 0;    // bytes of it given
  std::string block_;  // the block given last from the file
};

}  // namespace nura
