#include "archive/member_sinks.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <vector>

#include "archive/cab_writer.h"
#include "archive/lha_writer.h"
#include "archive/member_names.h"
#include "platform/file_io.h"
#include "platform/native_path.h"
#include "platform/sjis.h"

namespace nura {
namespace fs = std::filesystem;

TMemberSink::TResult TMemberSink::Unreadable(const std::string& name) {
  error = name + ": 読み込めません。";
  return kUnreadable;
}

TMemberSink::TResult TMemberSink::Changed(const std::string& name) {
  error = name + ": 読み込み中にファイルが変わったか読めなくなりました。";
  return kUnreadable;
}

TMemberSink::TResult TMemberSink::AddBlocks(const TMember& member, const TDataBlocks& blocks) {
  std::string data;
  const bool readable = TakeSized(blocks, member.size, [&](std::string_view block) {
    data.append(block);
    return true;
  });
  if (!readable) return kUnreadable;
  return Add(member, data) ? kAdded : kUnwritable;
}

namespace {

// A file opened to be packed. Its first reading goes through the open
// descriptor (a FIFO or device in its place reads as unreadable, and the
// open does not wait for one); a later one, by a writer that reads the
// blocks again or after the member was added, opens the file by name.
struct TOpenSource {
  std::string native;
  int fd = -1;
  std::string* buffer;  // the sink's reading buffer

  ~TOpenSource() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  bool Read(const TDataTake& take) {
    if (fd < 0) return ReadNativeFileBlocks(native, take);
    // O_NONBLOCK, which kept the open from waiting for a FIFO, changes
    // nothing for a regular file, the only kind read.
    struct stat st {};
    bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (buffer->size() < (1 << 16)) buffer->resize(1 << 16);
    uint64_t total = 0;
    while (read) {
      const ssize_t got = ::read(fd, buffer->data(), buffer->size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) read = false;
      if (got <= 0 || !take(std::string_view(buffer->data(), static_cast<size_t>(got)))) break;
      // A short read that completes the size the file had when opened is
      // its end: no read is spent to be told so.
      total += static_cast<uint64_t>(got);
      if (static_cast<size_t>(got) < buffer->size() && total == static_cast<uint64_t>(st.st_size)) break;
    }
    Close();
    return read;
  }
};

}  // namespace

TFolderDescriptor::~TFolderDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int TFolderDescriptor::At(const std::string& native, const char*& name) {
  name = native.c_str();
  const std::string_view folder = NativeFolderPart(native), file = NativeNamePart(native);
  if (folder.empty() || file.empty()) return AT_FDCWD;
  // A folder part is never empty ("/" at the least): an empty folder_ means
  // none was opened yet.
  if (folder != folder_) {
    if (fd_ >= 0) ::close(fd_);
    folder_ = folder;
    fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd_ < 0) return AT_FDCWD;
  name = file.data();
  return fd_;
}

TMemberSink::TResult TMemberSink::AddFile(const TMember& member, const std::string& native) {
  auto source = std::make_shared<TOpenSource>();
  source->native = native;
  source->buffer = &readBuffer_;
  const char* name;
  const int at = folder_.At(native, name);
  source->fd = ::openat(at, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (source->fd < 0) return Unreadable(native);
  const TResult added = AddBlocks(member, [source](const TDataTake& take) { return source->Read(take); });
  // A writer that keeps the blocks reads them later by name.
  source->Close();
  return added == kUnreadable ? Changed(native) : added;
}

namespace {

std::string LowerExt(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// An output stream over a save in progress, for the writers made for
// std::ostream: the bytes go through the writer in blocks, and seeking back
// rewrites earlier ones.
class TSaveBuf : public std::streambuf {
 public:
  explicit TSaveBuf(TAtomicFileWriter& out) : out_(out) { setp(buffer_, buffer_ + sizeof buffer_); }
  ~TSaveBuf() override { sync(); }
  TSaveBuf(const TSaveBuf&) = delete;
  TSaveBuf& operator=(const TSaveBuf&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Drain() ? 0 : -1; }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    if (!Drain() || !(which & std::ios_base::out)) return pos_type(off_type(-1));
    const off_type base = dir == std::ios_base::beg   ? 0
                          : dir == std::ios_base::cur ? static_cast<off_type>(at_)
                                                      : static_cast<off_type>(end_);
    if (base + off < 0) return pos_type(off_type(-1));
    at_ = static_cast<uint64_t>(base + off);
    return pos_type(static_cast<off_type>(at_));
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  bool Drain() {
    const std::string_view bytes(pbase(), static_cast<size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    if (bytes.empty()) return true;
    const bool ok = at_ == end_ ? out_.Write(bytes) : out_.WriteAt(at_, bytes);
    at_ += bytes.size();
    end_ = std::max(end_, at_);
    return ok;
  }

  TAtomicFileWriter& out_;
  char buffer_[1 << 16];
  uint64_t at_ = 0;   // where the buffered bytes go
  uint64_t end_ = 0;  // the size written so far
};

class TLhaSink : public TMemberSink {
 public:
  TLhaSink(TAtomicFileWriter& out, int level) : buf_(out), out_(&buf_), writer_(out_), store_(level == 0) {}
  bool Add(const TMember& member, std::string_view data) override {
    const std::string name = StoredName(member);
    try {
      if (member.folder) writer_.AddFolder(name, member.mtime);
      else writer_.AddFile(name, member.mtime, data, store_);
    } catch (const std::length_error&) {
      return TooLarge(member);
    }
    return static_cast<bool>(out_) || WriteFailed();
  }
  // Codes the data as its blocks come.
  TResult AddBlocks(const TMember& member, const TDataBlocks& blocks) override {
    try {
      if (writer_.AddFile(StoredName(member), member.mtime, member.size, store_, blocks)) return kAdded;
    } catch (const std::length_error&) {
      return TooLarge(member) ? kAdded : kUnwritable;
    }
    return out_ ? kUnreadable : WriteFailed() ? kAdded : kUnwritable;
  }
  bool Finish() override { return writer_.Finish() || WriteFailed(); }

 private:
  // Shift-JIS where the whole name has that form, as LHA archives from
  // Windows hold it; otherwise UTF-8, which LHA readers on Linux take as
  // it is.
  static std::string StoredName(const TMember& member) {
    std::string sjis;
    return SjisMemberName(member.name, sjis) ? sjis : member.name;
  }
  // false with the message.
  bool WriteFailed() {
    error = "LHA 書庫を書き込めません。";
    return false;
  }
  bool TooLarge(const TMember& member) {
    error = member.name + ": LHA 書庫に入れるには大きすぎます。";
    return false;
  }

  TSaveBuf buf_;
  std::ostream out_;
  TLhaWriter writer_;
  bool store_;
};

class TCabSink : public TMemberSink {
 public:
  explicit TCabSink(TAtomicFileWriter& out) : buf_(out), out_(&buf_) {}
  bool Add(const TMember& member, std::string_view data) override {
    if (member.folder) return true;
    writer_.AddFile(member.name, member.mtime, data);
    names_.push_back(member.name);
    return true;
  }
  // The blocks are read when the cabinet is written.
  TResult AddBlocks(const TMember& member, const TDataBlocks& blocks) override {
    writer_.AddFile(member.name, member.mtime, member.size, blocks);
    names_.push_back(member.name);
    return kAdded;
  }
  bool Finish() override {
    size_t unreadable = names_.size();
    if (writer_.Write(out_, &unreadable) && out_.flush()) return true;
    if (unreadable < names_.size()) Changed(names_[unreadable]);
    else error = "CAB 書庫を書き出せません (大きすぎるか書き込めません)。";
    return false;
  }

 private:
  TSaveBuf buf_;
  std::ostream out_;
  TCabWriter writer_;
  std::vector<std::string> names_;  // of the files in the order added
};

// A writer that takes a member as a header, its data as it comes and an
// end; each step false (with the error set) when the archive cannot be
// written.
class TStreamingSink : public TMemberSink {
 public:
  bool Add(const TMember& member, std::string_view data) override {
    TMember sized = member;
    sized.size = member.folder ? 0 : data.size();
    return Header(sized) && Write(data) && EndEntry(sized.size);
  }
  // Writes the blocks as they come; they must be the size the header gives.
  TResult AddBlocks(const TMember& member, const TDataBlocks& blocks) override {
    if (!Header(member)) return kUnwritable;
    bool written = true;
    const bool readable =
        TakeSized(blocks, member.size, [&](std::string_view block) { return written = Write(block); });
    if (!written) return kUnwritable;
    if (!readable) return kUnreadable;
    return EndEntry(member.size) ? kAdded : kUnwritable;
  }

 protected:
  virtual bool Header(const TMember& member) = 0;
  virtual bool Write(std::string_view data) = 0;
  virtual bool EndEntry(uint64_t size) = 0;
};

// A tar of plain members (FitsPlainTarHeader) written without libarchive:
// the bytes its ustar writer writes for them, with no library to load.
class TUstarSink : public TStreamingSink {
 public:
  explicit TUstarSink(TAtomicFileWriter& out) : buf_(out), out_(&buf_) {}
  // Two empty blocks end the archive.
  bool Finish() override { return (Write(std::string(2 * kBlock, '\0')) && out_.flush()) || Failed(); }

 private:
  static constexpr size_t kBlock = 512;

  // `value` in octal, `digits` wide with leading zeros, at `field`.
  static void Octal(char* field, uint64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value >>= 3) field[i] = static_cast<char>('0' + (value & 7));
  }
  bool Header(const TMember& member) override {
    char h[kBlock] = {};
    std::memcpy(h, member.name.data(), std::min<size_t>(member.name.size(), 100));
    // A number and a space; the short fields end with a NUL after it.
    const auto numeric = [&](size_t at, uint64_t value, int digits) {
      Octal(h + at, value, digits);
      h[at + static_cast<size_t>(digits)] = ' ';
    };
    numeric(100, 0644, 6);                                // mode
    numeric(108, 0, 6);                                   // uid
    numeric(116, 0, 6);                                   // gid
    numeric(124, member.size, 11);                        // size
    numeric(136, static_cast<uint64_t>(member.mtime), 11);  // mtime
    std::memset(h + 148, ' ', 8);                         // the checksum counts as spaces
    h[156] = '0';                                         // a regular file
    std::memcpy(h + 257, "ustar\0" "00", 8);
    numeric(329, 0, 6);                                   // devmajor
    numeric(337, 0, 6);                                   // devminor
    unsigned sum = 0;
    for (const char c : h) sum += static_cast<unsigned char>(c);
    Octal(h + 148, sum, 6);
    h[154] = '\0';
    h[155] = ' ';
    return Write(std::string_view(h, kBlock));
  }
  // Zeros to the end of the data's last block.
  bool EndEntry(uint64_t size) override {
    static const char kZeros[kBlock] = {};
    const size_t rest = static_cast<size_t>(size % kBlock);
    return rest == 0 || Write(std::string_view(kZeros, kBlock - rest));
  }
  bool Write(std::string_view data) override {
    out_.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out_) || Failed();
  }
  bool Failed() {
    error = "書庫を書き込めません。";
    return false;
  }

  TSaveBuf buf_;
  std::ostream out_;
};

class TLibarchiveSink : public TStreamingSink {
 public:
  explicit TLibarchiveSink(TAtomicFileWriter& out)
      : archive_(archive_write_new()), entry_(archive_entry_new()), out_(out) {}
  ~TLibarchiveSink() override {
    archive_write_free(archive_);
    archive_entry_free(entry_);
  }
  struct archive* Handle() { return archive_; }
  // Names that Shift-JIS holds are stored as Shift-JIS, the others as
  // UTF-8 (ZIP).
  void StoreShiftJisNames() { sjisNames_ = true; }
  // Opens the archive on the save; its last block is not padded, as for a
  // file opened by name.
  bool Open() {
    archive_write_set_bytes_in_last_block(archive_, 1);
    return archive_write_open2(archive_, this, nullptr, ToSave, nullptr, nullptr) == ARCHIVE_OK || Fail();
  }
  bool Fail() {
    const char* text = archive_error_string(archive_);
    error = saveFailed_ ? "書庫を書き込めません。" : text ? text : "archive error";
    return false;
  }
  bool Finish() override { return (archive_write_close(archive_) == ARCHIVE_OK && !saveFailed_) || Fail(); }

 private:
  // A failed write is remembered, not passed on: libarchive then still
  // ends its entry and frees what it holds.
  static la_ssize_t ToSave(struct archive*, void* self, const void* data, size_t size) {
    auto* sink = static_cast<TLibarchiveSink*>(self);
    if (!sink->out_.Write(std::string_view(static_cast<const char*>(data), size))) sink->saveFailed_ = true;
    return static_cast<la_ssize_t>(size);
  }

  // One entry serves every header, cleared for each.
  bool Header(const TMember& member) override {
    struct archive_entry* entry = archive_entry_clear(entry_);
    std::string sjis;
    // libarchive marks a ZIP name as UTF-8 when its thread's character set
    // is UTF-8 and converts nothing when none is given: a name that has a
    // Shift-JIS form goes in as those bytes unmarked, as Windows writes it.
    const bool unmarked = sjisNames_ && SjisMemberName(member.name, sjis);
    const TPlainLocale plain(unmarked);
    archive_entry_copy_pathname(entry, unmarked ? sjis.c_str() : member.name.c_str());
    archive_entry_set_mtime(entry, member.mtime, 0);
    archive_entry_set_filetype(entry, member.folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, member.folder ? 0755 : 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.size));
    const int r = archive_write_header(archive_, entry);
    return (r >= ARCHIVE_WARN && !saveFailed_) || Fail();
  }
  bool EndEntry(uint64_t) override {
    return (archive_write_finish_entry(archive_) >= ARCHIVE_WARN && !saveFailed_) || Fail();
  }
  bool Write(std::string_view data) override {
    size_t at = 0;
    while (at < data.size()) {
      const la_ssize_t written = archive_write_data(archive_, data.data() + at, data.size() - at);
      if (written <= 0 || saveFailed_) return Fail();
      at += static_cast<size_t>(written);
    }
    return true;
  }

  // The thread's character set is plain bytes while it lives, when asked.
  class TPlainLocale {
   public:
    explicit TPlainLocale(bool wanted) {
      static const locale_t plain = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
      if (wanted && plain) previous_ = uselocale(plain);
    }
    ~TPlainLocale() {
      if (previous_) uselocale(previous_);
    }
    TPlainLocale(const TPlainLocale&) = delete;
    TPlainLocale& operator=(const TPlainLocale&) = delete;

   private:
    locale_t previous_ = nullptr;
  };

  struct archive* archive_;
  struct archive_entry* entry_;
  TAtomicFileWriter& out_;
  bool saveFailed_ = false;
  bool sjisNames_ = false;
};

// The filter of a tar-family archive: its extension's, else `tarFilter`;
// empty for none.
std::string TarFilter(const std::string& ext, const std::string& tarFilter) {
  if (ext == ".gz" || ext == ".tgz") return "gzip";
  if (ext == ".z" || ext == ".taz") return "compress";
  if (ext == ".bz2") return "bzip2";
  return tarFilter == "gzip" || tarFilter == "bzip2" || tarFilter == "compress" ? tarFilter : "";
}

// Whether the archive is a tar without filter (not ar, cpio or rpm).
bool PlainTar(const std::string& archiveName, const std::string& tarFilter) {
  const std::string ext = LowerExt(archiveName);
  return ext != ".rpm" && ext != ".a" && ext != ".lib" && ext != ".deb" && ext != ".cpio" &&
         TarFilter(ext, tarFilter).empty();
}

// Format and filters of a tar-family archive by its extension.
bool SetTarFamily(struct archive* a, const std::string& archiveName, const std::string& tarFilter,
                  int level, bool plainMembers, std::string& error) {
  const std::string ext = LowerExt(archiveName);
  if (ext == ".rpm") {
    error = "rpm 形式の書庫は作成できません。";
    return false;
  }
  if (ext == ".a" || ext == ".lib" || ext == ".deb") {
    archive_write_set_format_ar_svr4(a);
  } else if (ext == ".cpio") {
    archive_write_set_format_cpio_newc(a);
  } else if (plainMembers) {
    archive_write_set_format_ustar(a);
  } else {
    archive_write_set_format_pax_restricted(a);
  }
  const std::string filter = TarFilter(ext, tarFilter);
  if (filter == "gzip") archive_write_add_filter_gzip(a);
  else if (filter == "bzip2") archive_write_add_filter_bzip2(a);
  else if (filter == "compress") archive_write_add_filter_compress(a);
  if (level > 0 && (filter == "gzip" || filter == "bzip2"))
    archive_write_set_filter_option(a, nullptr, "compression-level", std::to_string(level).c_str());
  return true;
}

}  // namespace

bool FitsPlainTarHeader(const TMember& member) {
  // The pax writer adds a time of 2^31 - 1 or later, or before 1970, to an
  // extended header; sizes are kept below the same bound.
  constexpr int64_t kHeaderLimit = 0x7fffffff;
  if (member.folder || member.mtime < 0 || member.mtime >= kHeaderLimit) return false;
  if (member.size >= static_cast<uint64_t>(kHeaderLimit)) return false;
  if (member.name.empty() || member.name.size() > 100) return false;
  return std::all_of(member.name.begin(), member.name.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool ArNameTable(const std::string& archiveName, const std::vector<std::string>& names, std::string& table,
                 std::string& error) {
  table.clear();
  const std::string ext = LowerExt(archiveName);
  if (ext != ".a" && ext != ".lib" && ext != ".deb") return true;
  for (const std::string& name : names) {
    if (name.find('/') != std::string::npos) {
      error = name + ": ar 書庫はフォルダを持てないので、フォルダの中のファイルは入れられません。";
      return false;
    }
    if (name.size() > 15) table += name + "/\n";
  }
  return true;
}

std::unique_ptr<TMemberSink> OpenMemberSink(TBackendFormat format, const std::string& archiveName,
                                            TAtomicFileWriter& out, int level,
                                            const std::string& tarFilter, std::string& error,
                                            bool plainMembers) {
  switch (format) {
    case TBackendFormat::Lha:
      return std::make_unique<TLhaSink>(out, level);
    case TBackendFormat::Cab:
      return std::make_unique<TCabSink>(out);
    case TBackendFormat::Rar:
      error = "RAR 形式の書庫は作成できません。";
      return nullptr;
    default:
      break;
  }
  if (format == TBackendFormat::Tar && plainMembers && PlainTar(archiveName, tarFilter)) {
    return std::make_unique<TUstarSink>(out);
  }
  auto sink = std::make_unique<TLibarchiveSink>(out);
  struct archive* a = sink->Handle();
  const std::string levelText = std::to_string(level);
  if (format == TBackendFormat::Zip) {
    archive_write_set_format_zip(a);
    sink->StoreShiftJisNames();
    if (level == 0) archive_write_set_format_option(a, "zip", "compression", "store");
    else if (level > 0) archive_write_set_format_option(a, "zip", "compression-level", levelText.c_str());
  } else if (format == TBackendFormat::SevenZip) {
    archive_write_set_format_7zip(a);
    if (level == 0) archive_write_set_format_option(a, "7zip", "compression", "store");
    else if (level > 0) archive_write_set_format_option(a, "7zip", "compression-level", levelText.c_str());
  } else if (!SetTarFamily(a, archiveName, tarFilter, level, plainMembers, error)) {
    return nullptr;
  }
  if (!sink->Open()) {
    error = sink->error;
    return nullptr;
  }
  return sink;
}

}  // namespace nura
