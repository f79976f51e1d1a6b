#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/native_file.h"
#include "platform/shell.h"
#include "common/file_size_limit.h"
#include "common/run_program.h"
#include "common/second_user.h"
#include "common/small_file_system.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

class AtomicWriter : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder); }
  std::string Read(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(ReadNativeFile(path, bytes));
    return bytes;
  }
  long Entries() { return std::distance(fs::directory_iterator(folder), {}); }

  std::string folder = test::MakeTempFolder();
};

TEST_F(AtomicWriter, PiecesAndIndexWrittenLastReplaceTheFileOnCommit) {
  const std::string path = folder + "/f.bin";
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  ::chmod(path.c_str(), 0640);
  TAtomicFileWriter writer(path);
  ASSERT_TRUE(writer.Open());
  EXPECT_TRUE(writer.Write("....body"));
  EXPECT_TRUE(writer.WriteAt(0, "head"));
  EXPECT_TRUE(writer.Write("!"));  // appends after the end, not after the header
  EXPECT_EQ(Read(path), "old");    // nothing visible before the commit
  ASSERT_TRUE(writer.Commit());
  EXPECT_EQ(Read(path), "headbody!");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions
  EXPECT_EQ(Entries(), 1);
}

TEST_F(AtomicWriter, AbandonedOrFailedWritesLeaveTheOldFile) {
  const std::string path = folder + "/f.txt";
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  {
    TAtomicFileWriter writer(path);
    ASSERT_TRUE(writer.Open());
    writer.Write("new");
  }  // never committed
  EXPECT_EQ(Read(path), "old");
  {
    test::FileSizeLimit limit(1000);
    EXPECT_FALSE(WriteFileAtomically(path, std::string(5000, 'x')));
    TAtomicFileWriter writer(path);
    ASSERT_TRUE(writer.Open());
    EXPECT_FALSE(writer.Write(std::string(5000, 'x')));
    EXPECT_FALSE(writer.Write("y"));  // stays failed
    EXPECT_FALSE(writer.Commit());
  }
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Entries(), 1);
  EXPECT_FALSE(WriteFileAtomically(folder + "/none/f.txt", "x"));  // no folder
  EXPECT_FALSE(WriteFileAtomically(folder, "x"));                  // a folder
}

TEST_F(AtomicWriter, KeptTargetsAndFinishedFilesPutInPlace) {
  const std::string path = folder + "/f.txt";
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  {
    TAtomicFileWriter writer(path);
    ASSERT_TRUE(writer.Open());
    EXPECT_TRUE(writer.Write("new"));
    EXPECT_FALSE(writer.Commit(false));  // an existing target is kept
  }
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Entries(), 1);
  // A finished file takes the place of the link's target with its mode.
  ::chmod(path.c_str(), 0640);
  fs::create_symlink("f.txt", folder + "/link");
  ASSERT_TRUE(WriteFileAtomically(folder + "/done", "done"));
  ASSERT_TRUE(ReplaceFileWith(folder + "/done", folder + "/link"));
  EXPECT_TRUE(fs::is_symlink(folder + "/link"));
  EXPECT_EQ(Read(path), "done");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, static_cast<fs::perms>(0640));
  EXPECT_EQ(Entries(), 2);
  EXPECT_FALSE(ReplaceFileWith(folder + "/none", path));
  EXPECT_EQ(Read(path), "done");
  // From another file system it is copied in.
  char shm[] = "/dev/shm/nura-io-XXXXXX";
  struct stat here {}, there {};
  if (::mkdtemp(shm) && ::stat(shm, &there) == 0 && ::stat(folder.c_str(), &here) == 0 &&
      here.st_dev != there.st_dev) {
    const std::string source = std::string(shm) + "/far";
    ASSERT_TRUE(WriteFileAtomically(source, std::string(200000, 'f')));
    EXPECT_TRUE(ReplaceFileWith(source, path));
    EXPECT_EQ(Read(path), std::string(200000, 'f'));
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(Entries(), 2);
  }
  fs::remove_all(shm);
}

TEST_F(AtomicWriter, TemporariesOfInterruptedSavesGoWithTheNextSave) {
  const std::string path = folder + "/f.txt";
  // Written as an interrupted save leaves them: by hand, not by a save,
  // which would read the folder before they were there.
  const auto aged = [](const std::string& file, std::chrono::seconds age) {
    std::ofstream(file) << "left";
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
  };
  aged(path + ".tmpAbC123", std::chrono::hours(2));    // an interrupted save
  aged(path + ".tmpSec010", std::chrono::seconds(10));  // one interrupted a moment ago
  aged(path + ".tmpXyZ789", std::chrono::seconds(0));   // a save that may still be under way
  aged(path + ".tmpHeld01", std::chrono::hours(2));     // a save under way: it holds the lock
  aged(path + ".tmpABCDEFG", std::chrono::hours(2));    // not a name of ours
  aged(folder + "/g.txt.tmpQwE456", std::chrono::hours(2));  // another target's
  const int held = ::open((path + ".tmpHeld01").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_FALSE(fs::exists(path + ".tmpAbC123"));
  EXPECT_FALSE(fs::exists(path + ".tmpSec010"));
  EXPECT_TRUE(fs::exists(path + ".tmpXyZ789"));
  EXPECT_TRUE(fs::exists(path + ".tmpHeld01"));
  EXPECT_TRUE(fs::exists(path + ".tmpABCDEFG"));
  EXPECT_TRUE(fs::exists(folder + "/g.txt.tmpQwE456"));
  EXPECT_EQ(Read(path), "new");
  ::close(held);
}

// A writer of a file whose size a peer decides stops at the file system's
// reserve, before the disk is full, and says so.
TEST_F(AtomicWriter, AWriterThatKeepsTheReserveStopsBeforeTheDiskIsFull) {
  test::SmallFileSystem small(folder, 8 << 20);
  if (small.Folder().empty()) GTEST_SKIP() << small.Failure();
  {
    TAtomicFileWriter writer(small.Folder() + "/big.bin");
    ASSERT_TRUE(writer.Open());
    writer.KeepReserve();
    EXPECT_GT(writer.Room(), uint64_t{7} << 20);
    const std::string block(64 << 10, 'b');
    int blocks = 0;
    while (blocks < 1000 && writer.Write(block)) ++blocks;
    EXPECT_TRUE(writer.NoSpace());
    EXPECT_GE(blocks, 100);
    struct statvfs space {};
    ASSERT_EQ(::statvfs(small.Folder().c_str(), &space), 0);
    EXPECT_GE(uint64_t{space.f_bavail} * space.f_frsize, uint64_t{512} << 10);  // a sixteenth stays free
    EXPECT_FALSE(writer.Commit());
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(small.Folder()), {}), 0);
}

// Whatever folder it stands in (a group's shared folder, sticky /tmp), a
// write follows a link only when it is the user's own or root's: another
// user's link leads no save, copy, replacement, append or file opened to
// write to the file it names, nor does a link of ours that ends in theirs.
TEST_F(AtomicWriter, AnotherUsersLinkLeadsNoWriteInAnyFolder) {
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd) who plants links";
  ::chmod(folder.c_str(), 0755);
  const std::string victim = folder + "/victim.txt";
  ASSERT_TRUE(WriteFileAtomically(victim, "mine"));
  ASSERT_TRUE(WriteFileAtomically(folder + "/done", "redirected"));
  for (const mode_t mode : {mode_t{02775}, mode_t{01777}}) {
    const std::string shared = folder + "/shared" + std::to_string(mode);
    fs::create_directories(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, second->gid), 0);
    ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
    const std::string theirs = shared + "/report.txt";
    ASSERT_TRUE(test::AsSecondUser(*second, [&] { return ::symlink(victim.c_str(), theirs.c_str()) == 0; }));
    EXPECT_FALSE(WriteFileAtomically(theirs, "redirected"));
    EXPECT_FALSE(CopyPath(folder + "/done", theirs));
    EXPECT_FALSE(ReplaceFileWith(folder + "/done", theirs));
    EXPECT_FALSE(AppendToFile(theirs, "appended"));
    EXPECT_FALSE(AppendLineToFile(theirs, "appended"));
    EXPECT_FALSE(CreateFileIfMissing(theirs));
    for (const TFileAccess access : {TFileAccess::Write, TFileAccess::ReadWrite, TFileAccess::Create}) {
      TNativeFile file;
      EXPECT_FALSE(file.Open(theirs, access));
      EXPECT_FALSE(file.OpenNamed(theirs, access));
    }
    const std::string chain = folder + "/chain" + std::to_string(mode);
    fs::create_symlink(theirs, chain);
    EXPECT_FALSE(WriteFileAtomically(chain, "redirected"));
    EXPECT_FALSE(AppendToFile(chain, "appended"));
    EXPECT_EQ(Read(victim), "mine") << std::oct << mode;
    EXPECT_TRUE(fs::is_symlink(theirs));
    // Reading follows any link; our own link leads writes too.
    TNativeFile reader;
    EXPECT_TRUE(reader.Open(theirs, TFileAccess::Read));
    const std::string ours = shared + "/ours.txt";
    fs::create_symlink(victim, ours);
    EXPECT_TRUE(AppendToFile(ours, "+"));
    EXPECT_TRUE(WriteFileAtomically(ours, "through ours"));
    EXPECT_EQ(Read(victim), "through ours");
    EXPECT_TRUE(fs::is_symlink(ours));
    ASSERT_TRUE(WriteFileAtomically(victim, "mine"));
  }
}

// Appending writes in place: a missing file is no file to append to, and a
// line of its own starts after a line break.
TEST_F(AtomicWriter, AppendsAddToTheFileInPlace) {
  const std::string path = folder + "/log.txt";
  EXPECT_FALSE(AppendToFile(path, "x"));
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(AppendLineToFile(path, "one"));
  ASSERT_TRUE(AppendToFile(path, "two"));
  ASSERT_TRUE(AppendLineToFile(path, "three"));
  EXPECT_EQ(Read(path), "one\r\ntwo\r\nthree\r\n");
  EXPECT_FALSE(AppendToFile(folder, "x"));
  EXPECT_FALSE(AppendToFile("/dev/null", "x"));
}

// A line goes to a file its user may write but not read, as before the
// look at its last byte.
TEST_F(AtomicWriter, ALineIsAppendedToAFileThatCannotBeRead) {
  const std::optional<test::TSecondUser> second = test::SecondUser();
  if (!second) GTEST_SKIP() << "needs root to make a second user (useradd) whose file root cannot stand in for";
  ::chmod(folder.c_str(), 0755);
  const std::string path = folder + "/write-only.log";
  ASSERT_TRUE(WriteFileAtomically(path, "old\r\n"));
  ASSERT_EQ(::chown(path.c_str(), second->uid, second->gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  EXPECT_TRUE(test::AsSecondUser(*second, [&] { return AppendLineToFile(path, "new"); }));
  EXPECT_EQ(Read(path), "old\r\nnew\r\n");
}

TEST_F(AtomicWriter, CopiesTakeTheSourcesModeAndFailWithoutHarm) {
  const std::string source = folder + "/s.sh", target = folder + "/t.sh";
  ASSERT_TRUE(WriteFileAtomically(source, std::string(5000, 's')));
  ::chmod(source.c_str(), 0750);
  ASSERT_TRUE(WriteFileAtomically(target, "old"));
  {
    test::FileSizeLimit limit(1000);
    EXPECT_FALSE(CopyPath(source, target));
  }
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Entries(), 2);
  ASSERT_TRUE(CopyPath(source, target));
  EXPECT_EQ(Read(target), std::string(5000, 's'));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, static_cast<fs::perms>(0750));
  EXPECT_FALSE(CopyPath(source, source));  // the same file
  EXPECT_EQ(Read(source), std::string(5000, 's'));
  // A tree over an older copy of itself: files replaced, links kept as links.
  fs::create_directories(folder + "/tree/sub");
  ASSERT_TRUE(WriteFileAtomically(folder + "/tree/sub/a.txt", "new"));
  fs::create_symlink("sub/a.txt", folder + "/tree/link");
  fs::create_directories(folder + "/copy/tree/sub");
  ASSERT_TRUE(WriteFileAtomically(folder + "/copy/tree/sub/a.txt", "older"));
  ASSERT_TRUE(CopyPath(folder + "/tree", folder + "/copy"));
  EXPECT_EQ(Read(folder + "/copy/tree/sub/a.txt"), "new");
  EXPECT_TRUE(fs::is_symlink(folder + "/copy/tree/link"));
  EXPECT_EQ(Read(folder + "/copy/tree/link"), "new");
}


// Devices and FIFOs would be read for ever or block the open: they are
// refused at once, like a folder; a regular file reads as before.
TEST(ReadNativeFile, RefusesWhatIsNoRegularFile) {
  const std::string folder = test::MakeTempFolder();
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string plain = folder + "/plain.txt";
  { std::ofstream(plain, std::ios::binary) << "abc"; }
  std::string bytes = "old";
  EXPECT_FALSE(ReadNativeFile("/dev/zero", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadNativeFile(fifo, bytes));
  EXPECT_FALSE(ReadNativeFile(folder, bytes));
  EXPECT_FALSE(ReadNativeFileBlocks("/dev/zero", [](std::string_view) { return true; }));
  EXPECT_FALSE(ReadNativeFileBlocks(fifo, [](std::string_view) { return true; }));
  ASSERT_TRUE(ReadNativeFile(plain, bytes));
  EXPECT_EQ(bytes, "abc");
  std::string blocks;
  EXPECT_TRUE(ReadNativeFileBlocks(plain, [&](std::string_view b) { return blocks.append(b), true; }));
  EXPECT_EQ(blocks, "abc");
  fs::remove_all(folder);
}

// What the user names for reading may be a stream: a pipe (named, or one
// reached through /dev/fd), standard input, the null device are read to
// their end, a named pipe once its writer comes. A device that never ends,
// a folder and another user's pipe are refused with their reasons.
TEST(ReadNamedInput, StreamsAreReadToTheirEndOtherDevicesRefused) {
  const std::string folder = test::MakeTempFolder();
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader waits for it
    std::ofstream(fifo, std::ios::binary) << std::string(100000, 'x') << "end";
  });
  std::string bytes;
  bool stream = false;
  EXPECT_EQ(ReadNamedInput(fifo, bytes, &stream), 0);
  writer.join();
  EXPECT_TRUE(stream);
  EXPECT_EQ(bytes.size(), 100003u);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "piped", 5), 5);
  ::close(ends[1]);
  EXPECT_EQ(ReadNamedInput("/dev/fd/" + std::to_string(ends[0]), bytes), 0);
  EXPECT_EQ(bytes, "piped");
  ::close(ends[0]);

  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "input", 5), 5);
  ::close(ends[1]);
  const int savedInput = ::dup(STDIN_FILENO);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  EXPECT_EQ(ReadStandardInput(bytes), 0);
  ::dup2(savedInput, STDIN_FILENO);
  ::close(savedInput);
  EXPECT_EQ(bytes, "input");

  EXPECT_EQ(ReadNamedInput("/dev/null", bytes, &stream), 0);
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(stream);
  EXPECT_EQ(ReadNamedInput("/dev/zero", bytes), ENODEV);
  EXPECT_EQ(ReadNamedInput(folder, bytes), EISDIR);
  EXPECT_EQ(ReadNamedInput(folder + "/missing", bytes), ENOENT);
  EXPECT_FALSE(SystemErrorText(ENOENT).empty());
  { std::ofstream(folder + "/plain", std::ios::binary) << "abc"; }
  EXPECT_EQ(ReadNamedInput(folder + "/plain", bytes, &stream), 0);
  EXPECT_EQ(bytes, "abc");
  EXPECT_FALSE(stream);
  EXPECT_TRUE(IsNamedStream(fifo));
  EXPECT_TRUE(IsNamedStream("/dev/null"));
  EXPECT_FALSE(IsNamedStream("/dev/zero"));
  EXPECT_FALSE(IsNamedStream(folder + "/plain"));

  // A pipe that another user put where a file was expected would hold the
  // reader for ever: it is refused without waiting.
  if (const std::optional<test::TSecondUser> other = test::SecondUser()) {
    ASSERT_EQ(::chown(fifo.c_str(), other->uid, other->gid), 0);
    EXPECT_EQ(ReadNamedInput(fifo, bytes), EPERM);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace nura
