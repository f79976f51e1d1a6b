// The file commands on trees that another local user may change while they
// run: a folder of the tree is swapped for a link to the victim's files as
// soon as inotify tells the second user that the command is at work there.
// Nothing outside the tree may be read, written or removed, and a copy of
// another user's set-id program is no set-id program of the victim's.
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "common/second_user.h"
#include "file_test_support.h"

namespace nura {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 500;

// As the second user, in a child process: at the first of `events` in the
// folder `watched`, the entry `name` of `folder` is moved aside (as
// "aside") and a link to `target` takes its place.
class TSwapper {
 public:
  TSwapper(const test::TSecondUser& user, const std::string& watched, uint32_t events, const std::string& folder,
           const std::string& name, const std::string& target) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(2);
      const int watch = ::inotify_init1(IN_CLOEXEC);
      if (watch < 0 || ::inotify_add_watch(watch, watched.c_str(), events) < 0) ::_exit(3);
      if (::write(ready[1], "r", 1) != 1) ::_exit(4);
      struct pollfd wait {watch, POLLIN, 0};
      if (::poll(&wait, 1, 20000) <= 0) ::_exit(5);
      const std::string at = folder + "/" + name;
      if (::rename(at.c_str(), (folder + "/aside").c_str()) != 0 || ::symlink(target.c_str(), at.c_str()) != 0)
        ::_exit(6);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ready_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~TSwapper() {
    if (child_ > 0) ::kill(child_, SIGKILL);
    Swapped();
  }
  TSwapper(const TSwapper&) = delete;
  TSwapper& operator=(const TSwapper&) = delete;

  // Watching, ready for the command.
  bool Ready() const { return ready_; }
  // Waits for the child: true when it made the swap.
  bool Swapped() {
    if (child_ <= 0) return false;
    int status = 0;
    const bool ended = ::waitpid(child_, &status, 0) == child_;
    child_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t child_ = -1;
  bool ready_ = false;
};

class FileTreeRace : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a second user who races the command";
    user_ = test::SecondUser();
    if (!user_) GTEST_SKIP() << "useradd could not make a second user";
    ::chmod(dir_.c_str(), 0755);  // the second user reaches the shared folders
    // The victim's private folder.
    fs::create_directory(P("home"));
    ::chmod(P("home").c_str(), 0700);
  }
  void Theirs(const std::string& relative) const {
    fs::create_directories(P(relative));
    ASSERT_EQ(::chown(P(relative).c_str(), user_->uid, user_->gid), 0);
  }
  // kFiles files "fN" in `relative`, owned by `owner` (the victim's when 0).
  void Fill(const std::string& relative, const std::string& bytes, uid_t owner = 0) const {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = relative + "/f" + std::to_string(i);
      Put(name, bytes);
      if (owner != 0) {
        ASSERT_EQ(::chown(P(name).c_str(), owner, owner), 0);
      }
    }
  }
  // The files below `relative` (links not followed) that hold `bytes`.
  int Holding(const std::string& relative, const std::string& bytes) const {
    int found = 0;
    for (const auto& entry : fs::recursive_directory_iterator(P(relative))) {
      if (entry.is_regular_file() && !entry.is_symlink() && Get(entry.path().lexically_relative(dir_)) == bytes)
        ++found;
    }
    return found;
  }

  std::optional<test::TSecondUser> user_;
};

// The victim deletes a folder in the second user's project folder; as its
// subfolder is opened to be emptied, it becomes a link to the victim's
// home. The files of the same names there stay.
TEST_F(FileTreeRace, DeletingAFolderNeverRemovesFilesThroughASwappedSubfolder) {
  Fill("home", "mine");
  Theirs("tree");
  Fill("tree/sub", "copy");
  TSwapper swap(*user_, P("tree/sub"), IN_OPEN, P("tree"), "sub", P("home"));
  ASSERT_TRUE(swap.Ready());
  Call(CommandId::DeleteFolder, {Text(P("tree"))});
  // Swapped, unless the deletion was through before the second user came
  // to it (seldom, on a busy machine).
  const bool swapped = swap.Swapped();
  EXPECT_TRUE(swapped || !Has("tree/sub"));
  EXPECT_EQ(Holding("home", "mine"), kFiles);
}

// The victim copies the second user's folder; as its subfolder is opened,
// it becomes a link to the victim's home. No private file is copied.
TEST_F(FileTreeRace, CopyingAFolderNeverReadsThroughASwappedSubfolder) {
  Fill("home", "secret");
  Theirs("src");
  Theirs("src/sub");
  Fill("src/sub", "public", user_->uid);
  TSwapper swap(*user_, P("src/sub"), IN_OPEN, P("src"), "sub", P("home"));
  ASSERT_TRUE(swap.Ready());
  Call(CommandId::CopyFile, {Text(P("src")), Text(P("out"))});
  EXPECT_TRUE(swap.Swapped());
  EXPECT_EQ(Holding("out", "secret"), 0);
  EXPECT_EQ(Holding("out", "public"), kFiles);
}

// The victim copies the second user's tools into a shared folder; as the
// copy's folder is made there, it becomes a link to the victim's own
// program folder. Nothing lands in it.
TEST_F(FileTreeRace, CopyingAFolderNeverWritesThroughASwappedDestination) {
  fs::create_directory(P("bin"));
  Theirs("tools");
  Fill("tools", "#!/bin/sh\necho owned\n", user_->uid);
  Theirs("shared");
  TSwapper swap(*user_, P("shared"), IN_CREATE, P("shared"), "tools", P("bin"));
  ASSERT_TRUE(swap.Ready());
  Call(CommandId::CopyFile, {Text(P("tools")), Text(P("shared"))});
  EXPECT_TRUE(swap.Swapped());
  EXPECT_TRUE(fs::is_empty(P("bin")));
}

// Copies, and moves to another file system, drop the set-user-id and
// set-group-id bits, as of a single file so of the files in a folder.
TEST_F(FileTreeRace, CopiesOfSetIdProgramsAreNoSetIdPrograms) {
  Theirs("shared");
  Theirs("shared/kit");
  ASSERT_TRUE(test::AsSecondUser(*user_, [&] {
    std::ofstream(P("shared/prog")) << "#!/bin/sh\n";
    std::ofstream(P("shared/kit/tool")) << "#!/bin/sh\n";
    return ::chmod(P("shared/prog").c_str(), 04755) == 0 && ::chmod(P("shared/kit/tool").c_str(), 02755) == 0;
  }));
  const auto mode = [&](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  Call(CommandId::CopyFile, {Text(P("shared/prog")), Text(P("prog"))});
  EXPECT_EQ(mode(P("prog")), 0755u);
  Call(CommandId::CopyFile, {Text(P("shared/kit")), Text(P("kit"))});
  EXPECT_EQ(mode(P("kit/tool")), 0755u);
  // The victim's own set-id program moved to another file system.
  char far[] = "/dev/shm/nura-setid-XXXXXX";
  struct stat here {}, there {};
  if (!::mkdtemp(far)) return;
  if (::stat(far, &there) == 0 && ::stat(dir_.c_str(), &here) == 0 && here.st_dev != there.st_dev) {
    ::chmod(P("prog").c_str(), 04755);
    engine.Base().securityLevel = 0;  // moved out of the script's folder without a question
    Call(CommandId::MoveFile, {Text(P("prog")), Text(far)});
    EXPECT_FALSE(Has("prog"));
    EXPECT_EQ(mode(std::string(far) + "/prog"), 0755u);
  }
  fs::remove_all(far);
}

}  // namespace
}  // namespace nura
