#include "archive/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "archive/lha_header_mend.h"
#include "archive/member_names.h"
#include "platform/sjis.h"

namespace nura {

// ---- locale ----

namespace {

locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return locale;
}

}  // namespace

namespace {

// The bytes of a text of code points below 256, in place; false for any
// other text.
bool Latin1ToBytes(std::string& text) {
  std::string bytes;
  for (size_t i = 0; i < text.size();) {
    const int32_t c = ReadUtf8(text, i);
    if (c < 0 || c > 0xFF) return false;
    bytes += static_cast<char>(c);
  }
  text = std::move(bytes);
  return true;
}

}  // namespace

TUtf8Locale::TUtf8Locale() {
  if (locale_t l = Utf8Locale()) previous_ = uselocale(l);
}

TUtf8Locale::~TUtf8Locale() {
  if (previous_) uselocale(previous_);
}

// ---- reading ----

TArchiveReader::TArchiveReader(TBackendFormat format) : format_(format) {
  archive_ = archive_read_new();
  struct archive* a = archive_;
  switch (format) {
    case TBackendFormat::Lha:
      archive_read_support_format_lha(a);
      // Each byte one character: the name's bytes come back as they are
      // stored (libarchive refuses a name its character set cannot hold).
      archive_read_set_format_option(a, "lha", "hdrcharset", "ISO-8859-1");
      break;
    case TBackendFormat::Zip:
      archive_read_support_format_zip(a);
      break;
    case TBackendFormat::Cab:
      archive_read_support_format_cab(a);
      break;
    case TBackendFormat::Tar:
      archive_read_support_format_tar(a);
      archive_read_support_format_cpio(a);
      archive_read_support_format_ar(a);
      archive_read_support_filter_gzip(a);
      archive_read_support_filter_bzip2(a);
      archive_read_support_filter_compress(a);
      archive_read_support_filter_rpm(a);
      break;
    case TBackendFormat::Rar:
      archive_read_support_format_rar(a);
      archive_read_support_format_rar5(a);
      break;
    case TBackendFormat::SevenZip:
      archive_read_support_format_7zip(a);
      break;
  }
}

TArchiveReader::~TArchiveReader() { archive_read_free(archive_); }

bool TArchiveReader::Open(const std::string& nativePath) {
  if (format_ == TBackendFormat::Lha && (mended_ = TLhaMendedSource::Open(nativePath))) {
    return archive_read_open(archive_, mended_.get(), nullptr, TLhaMendedSource::Read, nullptr) == ARCHIVE_OK;
  }
  return archive_read_open_filename(archive_, nativePath.c_str(), 65536) == ARCHIVE_OK;
}

int TArchiveReader::Next(TMember& member) {
  int r;
  const char* name;
  // An ar archive's symbol table ("/", "/SYM64/") and GNU name table ("//")
  // are no members.
  do {
    r = archive_read_next_header(archive_, &entry_);
    if (r == ARCHIVE_EOF) return 0;
    if (r < ARCHIVE_WARN) return -1;
    name = archive_entry_pathname(entry_);
  } while (format_ == TBackendFormat::Tar && name &&
           (std::string_view(name) == "/" || std::string_view(name) == "//" ||
            std::string_view(name) == "/SYM64/"));
  member.name = name ? name : "";
  // The names come as stored (ZIP and CAB without a character set in a
  // UTF-8 thread, LHA a character a byte); which they are is decided name
  // by name.
  const bool unmarked = format_ == TBackendFormat::Lha || format_ == TBackendFormat::Zip ||
                        format_ == TBackendFormat::Cab;
  std::string native;
  member.unnamed = !name || (format_ == TBackendFormat::Lha && !Latin1ToBytes(member.name)) ||
                   (unmarked && !NativeMemberName(member.name, native));
  if (unmarked && !member.unnamed) member.name = std::move(native);
  // GNU ar writes a mode without a file type: such a member is a file.
  if (format_ == TBackendFormat::Tar && archive_entry_filetype(entry_) == 0) {
    archive_entry_set_filetype(entry_, AE_IFREG);
  }
  member.mtime = archive_entry_mtime(entry_);
  member.folder = archive_entry_filetype(entry_) == AE_IFDIR;
  member.size = archive_entry_size_is_set(entry_) ? static_cast<uint64_t>(archive_entry_size(entry_)) : 0;
  return 1;
}

bool TArchiveReader::ReadData(std::string& data, size_t limit) {
  data.clear();
  return ReadBlocks([&](std::string_view block) {
    data.append(block.substr(0, limit - data.size()));
    return data.size() < limit;
  });
}

bool TArchiveReader::ReadBlocks(const TDataTake& take) {
  // An empty member is an empty file: its data is not decoded (an LZMA
  // decoder refuses the empty stream that some ZIP writers store).
  if (SizeKnown() && archive_entry_size(entry_) == 0) return true;
  static const std::string zeros(1 << 16, '\0');
  const void* block;
  size_t size;
  la_int64_t offset;
  uint64_t at = 0;  // the bytes handed on so far
  for (;;) {
    const int r = archive_read_data_block(archive_, &block, &size, &offset);
    if (r == ARCHIVE_EOF) return true;
    // A warning while reading data is damage (a CRC that does not match,
    // data cut short, which some readers report again on every call
    // without reading on): the member is not to be trusted.
    if (r != ARCHIVE_OK) return false;
    if (offset < 0) continue;
    const uint64_t from = static_cast<uint64_t>(offset);
    for (; at < from; at += std::min<uint64_t>(zeros.size(), from - at)) {
      if (!take(std::string_view(zeros).substr(0, std::min<uint64_t>(zeros.size(), from - at)))) return true;
    }
    if (from + size <= at) continue;  // bytes handed on already
    const std::string_view bytes(static_cast<const char*>(block), size);
    const bool more = take(bytes.substr(at - from));
    at = from + size;
    if (!more) return true;
  }
}

bool TArchiveReader::SizeKnown() const { return entry_ && archive_entry_size_is_set(entry_); }

std::string TArchiveReader::Error() const {
  const char* text = archive_error_string(archive_);
  return text ? text : "";
}

int TArchiveReader::FilterCode() const {
  return archive_filter_count(archive_) > 0 ? archive_filter_code(archive_, 0) : 0;
}

// ---- members of an existing archive ----

struct TArchiveMembers::TState {
  static constexpr int64_t kPast = INT64_MAX;  // the walk is at the end

  TBackendFormat format;
  std::string path;
  std::unique_ptr<TArchiveReader> reader;
  int64_t index = -1;  // of the member the walk stands at
  bool read = false;   // its data was read

  bool Open() {
    reader = std::make_unique<TArchiveReader>(format);
    index = -1;
    read = false;
    return reader->Open(path);
  }
  int Next(TMember& member) {
    const int r = reader->Next(member);
    index = r == 1 ? index + 1 : kPast;
    read = false;
    return r;
  }
  // The walk at member `n` with its data unread.
  bool SeekTo(int64_t n) {
    if ((index > n || (index == n && read)) && !Open()) return false;
    TMember member;
    while (index < n) {
      if (Next(member) != 1) return false;
    }
    return true;
  }
};

TArchiveMembers::TArchiveMembers(TBackendFormat format, std::string nativePath)
    : state_(std::make_shared<TState>()) {
  state_->format = format;
  state_->path = std::move(nativePath);
}

TArchiveMembers::~TArchiveMembers() = default;

bool TArchiveMembers::Open() { return state_->Open(); }

int TArchiveMembers::Next(TMember& member) { return state_->Next(member); }

bool TArchiveMembers::SizeKnown() const { return state_->reader->SizeKnown(); }

std::string TArchiveMembers::Error() const { return state_->reader->Error(); }

TDataBlocks TArchiveMembers::Blocks() const {
  return [state = state_, n = state_->index](const TDataTake& take) {
    if (!state->SeekTo(n)) return false;
    state->read = true;
    return state->reader->ReadBlocks(take);
  };
}

}  // namespace nura
