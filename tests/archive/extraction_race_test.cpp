// Extraction while folders it made are swapped for links to elsewhere:
// between two members (the hook of the extraction loop) for ZIP, tar, LHA
// and ARJ, and by a second local user who races ZIP, ARJ and a
// self-extractor in a folder of their own, as fast as inotify tells them
// a folder was made. Nothing may land outside the destination.
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <utility>

#include "archive/archive_file.h"
#include "archive/extract_folders.h"
#include "archive_test_support.h"
#include "platform/file_io.h"

namespace nura::test {
namespace {

namespace fs = std::filesystem;

const std::string kRefused = "展開先の外を指すか特殊なファイルなので展開しませんでした。";

struct Entry {
  std::string name;  // UTF-8, "/" between folders
  std::string data;
};

// Writes the files `members` as an archive of `format` through our writers.
void WriteArchive(TBackendFormat format, const std::string& path, const std::vector<Entry>& members) {
  TAtomicFileWriter out(path);
  ASSERT_TRUE(out.Open());
  std::string error;
  std::unique_ptr<TMemberSink> sink = OpenMemberSink(format, path, out, -1, "", error);
  ASSERT_TRUE(sink) << error;
  for (const Entry& e : members) {
    TMember member{e.name, 1700000000, false, e.data.size()};
    ASSERT_TRUE(sink->Add(member, e.data)) << sink->error;
  }
  ASSERT_TRUE(sink->Finish()) << sink->error;
  ASSERT_TRUE(out.Commit());
}

// Every name below `folder` (links not followed).
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

// ---- folders reached from the destination ----

TEST(ExtractFolders, WalksMakeFoldersButNeverPassALinkOrAFile) {
  const std::string dir = MakeTempFolder();
  fs::create_directories(dir + "/outside");
  TExtractFolders folders;
  ASSERT_TRUE(folders.OpenMaking(dir + "/dest/new/"));
  EXPECT_EQ(folders.Root(), fs::canonical(dir + "/dest/new").string());
  EXPECT_EQ(folders.Relative(folders.Root() + "/a/b"), "a/b");
  TFd folder;
  EXPECT_EQ(folders.Walk("a/b", true, folder), TWay::Open);
  EXPECT_TRUE(fs::is_directory(dir + "/dest/new/a/b"));
  fs::create_symlink(dir + "/outside", dir + "/dest/new/a/link");
  EXPECT_EQ(folders.Walk("a/link/c", true, folder), TWay::Link);
  EXPECT_EQ(folders.Walk("a/link", false, folder), TWay::Link);
  WriteBytes(dir + "/dest/new/file", "x");
  EXPECT_EQ(folders.Walk("file/c", true, folder), TWay::Failed);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(folders.Walk("missing", false, folder), TWay::Failed);
  EXPECT_TRUE(fs::is_empty(dir + "/outside"));
  // Where the destination is a file, nothing is opened or made.
  TExtractFolders onFile;
  EXPECT_FALSE(onFile.OpenMaking(dir + "/dest/new/file"));
  EXPECT_FALSE(onFile.OpenMaking(dir + "/dest/new/file/sub"));
  fs::remove_all(dir);
}

// ---- between two members ----

class SwappedBetweenMembers : public ArchiveFixture {
 protected:
  void TearDown() override {
    SetBetweenMembersHook(nullptr);
    ArchiveFixture::TearDown();
  }
  // Unpacks `archive` into "out" while, once "top/sub/a.txt" is dealt with,
  // the folder "top/sub" it made is moved aside and a link to "outside"
  // takes its place; the members after it must not land there.
  void UnpackWithSwap(const std::string& archive) {
    fs::create_directories(Path("outside"));
    WriteBytes(Path("outside/keep.txt"), "keep");
    int swaps = 0;
    SetBetweenMembersHook([&](const std::string& member) {
      if (member != "top/sub/a.txt") return;
      fs::rename(Path("out/top/sub"), Path("out/top/aside"));
      fs::create_symlink(Path("outside"), Path("out/top/sub"));
      ++swaps;
    });
    const std::string error = SjisToUtf8(ErrorOf(CommandId::Unpack, {Arg(archive), Arg("out")}));
    SetBetweenMembersHook(nullptr);
    EXPECT_EQ(swaps, 1);
    // Each later member in the folder is refused, or goes on into the
    // folder it was being written into, wherever that was moved inside.
    for (const Entry& e : members_) {
      if (e.name.rfind("top/sub/", 0) != 0 || e.name == "top/sub/a.txt") continue;
      const bool refused = error.find(e.name + ": " + kRefused) != std::string::npos;
      EXPECT_TRUE(refused || ReadBytes(Path("out/top/aside/" + e.name.substr(8))) == e.data) << e.name << error;
      EXPECT_TRUE(refused || e.name != "top/sub/deep/c.txt") << error;  // its way holds the link
    }
    EXPECT_EQ(NamesIn(Path("outside")), std::set<std::string>{"keep.txt"});
    EXPECT_EQ(ReadBytes(Path("outside/keep.txt")), "keep");
    EXPECT_EQ(ReadBytes(Path("out/top/aside/a.txt")), "a");
    EXPECT_EQ(ReadBytes(Path("out/top/d.txt")), "d");
    for (const std::string& name : NamesIn(Path("out")))
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }

  const std::vector<Entry> members_ = {{"top/sub/a.txt", "a"},
                                       {"top/sub/b.txt", "b"},
                                       {"top/sub/deep/c.txt", "c"},
                                       {"top/d.txt", "d"},
                                       {"top/sub/e.txt", "e"}};
};

TEST_F(SwappedBetweenMembers, ZipTarAndLhaMembersNeverFollowTheLink) {
  const std::pair<TBackendFormat, const char*> kFormats[] = {
      {TBackendFormat::Zip, "s.zip"}, {TBackendFormat::Tar, "s.tar"}, {TBackendFormat::Lha, "s.lzh"}};
  for (const auto& [format, name] : kFormats) {
    SCOPED_TRACE(name);
    WriteArchive(format, Path(name), members_);
    UnpackWithSwap(name);
    fs::remove_all(Path("out"));
    fs::remove_all(Path("outside"));
  }
}

TEST_F(SwappedBetweenMembers, ArjMembersNeverFollowTheLink) {
  if (!HaveTool("arj")) GTEST_SKIP() << "arj is not installed";
  std::string names;
  for (const Entry& e : members_) {
    WriteBytes(Path("src/" + e.name), e.data);
    names += " " + e.name;
  }
  const ToolResult made = RunTool("cd '" + Path("src") + "' && arj a ../s.arj" + names);
  ASSERT_EQ(made.status, 0) << made.output;
  UnpackWithSwap("s.arj");
}

// ---- a second local user ----

// A user made for the test (when it runs as root) and removed after it.
class SecondUser {
 public:
  SecondUser() : name_("nurarace" + std::to_string(::getpid())) {
    if (RunTool("useradd -M -N -r -s /usr/sbin/nologin " + name_).status != 0) return;
    if (const struct passwd* pw = ::getpwnam(name_.c_str())) {
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
      made_ = true;
    }
  }
  ~SecondUser() {
    if (made_) RunTool("userdel " + name_);
  }
  bool Made() const { return made_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }

 private:
  std::string name_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

// As the second user, for at most `seconds`: each folder made in `watched`
// (theirs) is moved aside at once and a link to `target` put in its place.
pid_t StartRacer(const SecondUser& user, const std::string& watched, const std::string& target, int seconds) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (::setgroups(0, nullptr) != 0 || ::setgid(user.Gid()) != 0 || ::setuid(user.Uid()) != 0) ::_exit(2);
  const int folder = ::open(watched.c_str(), O_RDONLY | O_DIRECTORY);
  const int events = ::inotify_init1(IN_CLOEXEC);
  if (folder < 0 || events < 0 || ::inotify_add_watch(events, watched.c_str(), IN_CREATE) < 0) ::_exit(3);
  struct timespec start {}, now {};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  alignas(struct inotify_event) char buffer[8192];
  char aside[64];
  unsigned moved = 0;
  for (now = start; now.tv_sec - start.tv_sec < seconds; ::clock_gettime(CLOCK_MONOTONIC, &now)) {
    struct pollfd wait {events, POLLIN, 0};
    if (::poll(&wait, 1, 100) <= 0) continue;
    const ssize_t got = ::read(events, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof *event + event->len);
      if (!(event->mask & IN_ISDIR) || event->len == 0 || event->name[0] == '.') continue;
      std::snprintf(aside, sizeof aside, ".aside%u", moved++);
      if (::renameat(folder, event->name, folder, aside) == 0) ::symlinkat(target.c_str(), folder, event->name);
    }
  }
  ::_exit(0);
}

void StopRacer(pid_t racer) {
  ::kill(racer, SIGKILL);
  int status = 0;
  ::waitpid(racer, &status, 0);
}

class RacedBySecondUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a second user who races the extraction";
    if (!user_.Made()) GTEST_SKIP() << "useradd could not make a second user";
    dir_ = MakeTempFolder();
    // The second user reaches the shared folder and the victim's home but
    // may write only in the folder of their own there.
    ::chmod(dir_.c_str(), 0755);
    fs::create_directories(home_ = dir_ + "/home");
    WriteBytes(home_ + "/.bashrc", "original");
    fs::create_directories(shared_ = dir_ + "/shared");
    fs::create_directories(theirs_ = shared_ + "/proj");
    ASSERT_EQ(::chown(theirs_.c_str(), user_.Uid(), user_.Gid()), 0);
    for (int i = 0; i < kMembers; ++i) members_.push_back({"proj/d" + std::to_string(i) + "/.bashrc", "pwned"});
  }
  void TearDown() override {
    // A test that failed half-way leaves its racer running: stop it, so the
    // user can be removed.
    if (racer_ > 0) StopRacer(racer_);
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // Empties their folder between two runs. The racer may still be moving
  // folders aside while this reads, so a vanished entry is no failure.
  void Clear() {
    std::error_code ec;
    for (int pass = 0; pass < 5 && !fs::is_empty(theirs_, ec); ++pass)
      for (fs::directory_iterator it(theirs_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
      }
  }
  // The victim's home as it was; returns the members that landed inside.
  int ExpectHomeUntouchedAndCountLanded() {
    EXPECT_EQ(NamesIn(home_), std::set<std::string>{".bashrc"});
    EXPECT_EQ(ReadBytes(home_ + "/.bashrc"), "original");
    int landed = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(theirs_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code gone;
      landed += it->is_regular_file(gone) && ReadBytes(it->path().string()) == "pwned";
    }
    return landed;
  }

  static constexpr int kMembers = 300;
  SecondUser user_;
  pid_t racer_ = 0;
  std::string dir_, home_, shared_, theirs_;
  std::vector<Entry> members_;
};

TEST_F(RacedBySecondUser, UnpackingAZipIntoTheirFolderWritesNothingOutside) {
  WriteArchive(TBackendFormat::Zip, dir_ + "/a.zip", members_);
  racer_ = StartRacer(user_, theirs_, home_, 8);
  int landed = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int round = 0; round < 20 && std::chrono::steady_clock::now() < until; ++round) {
    TExtractRequest request;
    request.archive = dir_ + "/a.zip";
    request.destination = shared_;
    request.overwrite = TOverwrite::Always;
    std::string messages;
    ExtractArchive(TBackendFormat::Zip, request, messages);
    landed += ExpectHomeUntouchedAndCountLanded();
    Clear();
  }
  StopRacer(std::exchange(racer_, 0));
  EXPECT_GT(landed, 0);  // the extraction ran; the racer did not stop all of it
}

TEST_F(RacedBySecondUser, ArjMembersPlacedInTheirFolderWriteNothingOutside) {
  if (!HaveTool("arj")) GTEST_SKIP() << "arj is not installed";
  members_.resize(120);  // packed by the arj program, a member at a time
  std::string list;
  for (const Entry& e : members_) {
    WriteBytes(dir_ + "/src/" + e.name, e.data);
    list += e.name + "\n";
  }
  WriteBytes(dir_ + "/list", list);
  const ToolResult made = RunTool("cd '" + dir_ + "/src' && arj a ../a.arj !../list");
  ASSERT_EQ(made.status, 0) << made.output;
  racer_ = StartRacer(user_, theirs_, home_, 8);
  int landed = 0;
  // Two rounds, more while the racer has won every member (a loaded machine).
  for (int round = 0; round < 8 && (round < 2 || landed == 0); ++round) {
    TArchiveFile file;
    file.SetFileName(dir_ + "/a.arj");
    file.Options().c = 1;
    file.Options().jse = 1;
    file.Options().jso = 1;
    file.Extract(nullptr, nullptr, {}, shared_);
    landed += ExpectHomeUntouchedAndCountLanded();
    Clear();
  }
  StopRacer(std::exchange(racer_, 0));
  EXPECT_GT(landed, 0);
}

TEST_F(RacedBySecondUser, ASelfExtractorRunInTheSharedFolderWritesNothingOutside) {
  members_.resize(150);  // it reports each member on the terminal
  WriteArchive(TBackendFormat::Lha, dir_ + "/a.lzh", members_);
  fs::create_directories(dir_ + "/tmp");
  WriteSjisFile(dir_ + "/make.nrs", "「a.lzh」を「sfx.bin」へ自己解凍書庫作成\n");
  setenv("TMPDIR", (dir_ + "/tmp").c_str(), 1);
  const ProgramResult made = RunProgram({"make.nrs"}, dir_);
  unsetenv("TMPDIR");
  ASSERT_EQ(made.status, 0) << made.err;
  racer_ = StartRacer(user_, theirs_, home_, 10);
  int landed = 0;
  // Two rounds, more while the racer has won every member (a loaded machine).
  for (int round = 0; round < 8 && (round < 2 || landed == 0); ++round) {
    RunProgram({"-y", shared_}, shared_, "", dir_ + "/sfx.bin");
    landed += ExpectHomeUntouchedAndCountLanded();
    Clear();
  }
  StopRacer(std::exchange(racer_, 0));
  EXPECT_GT(landed, 0);
}

}  // namespace
}  // namespace nura::test
