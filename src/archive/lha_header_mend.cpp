/*
 * Builds a view of an LHA archive in which each level-2 header that lacks the common extension
 * carries one, and feeds it to libarchive through a custom reader. Open walks the headers once,
 * skipping member data by the packed size. It records pieces: untouched runs of the file by offset
 * and length, and mended headers as bytes in memory. Read then hands those pieces out in order, in
 * blocks of at most 64 KiB, keeping its place in piece_ and at_ across calls.
 */
#include "archive/lha_header_mend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "archive/lha_writer.h"

namespace nura {
namespace {

constexpr size_t kLevel2Fixed = 26;  // up to and with the first extension's size

// Reads little-endian, so bytes 34 12 at `at` give 0x1234.
uint32_t Le(const std::string& h, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(h[at + static_cast<size_t>(i)]);
  return v;
}

bool ReadAt(int fd, uint64_t offset, size_t length, std::string& out) {
  out.resize(length);
  size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
    // Reaching end of file before `length` bytes counts as a failure, just like a read error.
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// True when the level-2 header `h` has a CRC extension; false as well when
// its extensions do not fit it (`valid` then false).
bool HasCrcExtension(const std::string& h, bool& valid) {
  valid = false;
  size_t at = kLevel2Fixed;
  // Each extension's size counts its type byte, its data and the two-byte size of the next
  // extension, which is read at at + size - 2. A size of 0 ends the list.
  for (uint32_t size = Le(h, kLevel2Fixed - 2, 2); size != 0;) {
    if (size < 3 || at + size > h.size()) return false;
    if (h[at] == '\0') {
      valid = true;
      return true;
    }
    at += size;
    size = Le(h, at - 2, 2);
  }
  valid = true;
  return false;
}

// The header with a CRC extension first, holding the CRC of the new header.
std::string WithCrcExtension(const std::string& h) {
  std::string mended = h.substr(0, kLevel2Fixed - 2);
  // Five bytes go in before the old first-extension size field: a new size of 5, the type byte and
  // a zero CRC field. The old size field then follows as the size of the next extension.
  mended += std::string("\x05\x00\x00\x00\x00", 5);
  mended += h.substr(kLevel2Fixed - 2);
  mended[0] = static_cast<char>(mended.size() & 0xFF);
  mended[1] = static_cast<char>(mended.size() >> 8);
  // The CRC is taken over the whole header, with its CRC field still zero and the new total size
  // in place.
  const uint16_t crc = LhaCrc16(mended);
  mended[kLevel2Fixed + 1] = static_cast<char>(crc & 0xFF);
  mended[kLevel2Fixed + 2] = static_cast<char>(crc >> 8);
  return mended;
}

}  // namespace

std::unique_ptr<TLhaMendedSource> TLhaMendedSource::Open(const std::string& nativePath) {
  std::unique_ptr<TLhaMendedSource> source(new TLhaMendedSource);
  source->fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (source->fd_ < 0 || ::fstat(source->fd_, &st) != 0) return nullptr;
  const auto size = static_cast<uint64_t>(st.st_size);
  uint64_t at = 0, kept = 0;  // the next header; the start of the file bytes not yet in a piece
  std::string h;
  while (at < size) {
    if (!ReadAt(source->fd_, at, static_cast<size_t>(std::min<uint64_t>(kLevel2Fixed, size - at)), h)) return nullptr;
    if (h[0] == '\0') break;  // the end mark
    // A method name has "-" at bytes 2 and 6; anything else, such as a self-extractor's code,
    // gives up on mending.
    if (h.size() < kLevel2Fixed || h[2] != '-' || h[6] != '-') return nullptr;
    const int level = static_cast<unsigned char>(h[20]);
    if (level > 2) return nullptr;
    // Levels 0 and 1 store in byte 0 the header size without its first two bytes.
    const uint64_t headerSize = level == 2 ? Le(h, 0, 2) : static_cast<unsigned char>(h[0]) + 2u;
    const uint64_t next = at + headerSize + Le(h, 7, 4);
    if (headerSize < (level == 2 ? kLevel2Fixed : 22u) || next > size) return nullptr;
    if (level == 2) {
      bool valid;
      if (!ReadAt(source->fd_, at, static_cast<size_t>(headerSize), h)) return nullptr;
      if (!HasCrcExtension(h, valid)) {
        // A header that would grow past the 16-bit size field cannot be mended.
        if (!valid || headerSize + 5 > 0xFFFF) return nullptr;
        // Stores the untouched bytes since the last mended header, then the mended header. For
        // example, a 40-byte header missing the extension at offset 100 gives the run {0, 100}, 45
        // mended bytes, and later the rest from 140.
        source->pieces_.push_back({kept, at - kept, {}});
        source->pieces_.push_back({0, 0, WithCrcExtension(h)});
        kept = at + headerSize;
      }
    }
    at = next;
  }
  // When nothing needed mending, null is returned so that the file is read as it is.
  if (source->pieces_.empty()) return nullptr;
  // The tail holds the end mark and anything after it.
  source->pieces_.push_back({kept, size - kept, {}});
  return source;
}

TLhaMendedSource::~TLhaMendedSource() {
  if (fd_ >= 0) ::close(fd_);
}

la_ssize_t TLhaMendedSource::Read(struct archive*, void* self, const void** buffer) {
  auto* source = static_cast<TLhaMendedSource*>(self);
  for (; source->piece_ < source->pieces_.size(); ++source->piece_, source->at_ = 0) {
    const TPiece& piece = source->pieces_[source->piece_];
    const uint64_t length = piece.bytes.empty() ? piece.length : piece.bytes.size();
    // Empty pieces, such as the run before a mended header at offset 0, are passed over.
    if (source->at_ >= length) continue;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length - source->at_, 1 << 16));
    if (piece.bytes.empty()) {
      // block_ holds the bytes the returned pointer points at until the next call.
      if (!ReadAt(source->fd_, piece.offset + source->at_, n, source->block_)) return -1;
      *buffer = source->block_.data();
    } else {
      *buffer = piece.bytes.data() + source->at_;
    }
    source->at_ += n;
    return static_cast<la_ssize_t>(n);
  }
  // Returning 0 tells libarchive the data has ended.
  return 0;
}

}  // namespace nura
