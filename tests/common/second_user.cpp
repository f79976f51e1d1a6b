#include "common/second_user.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace nura::test {
namespace {

constexpr char kName[] = "nura-second";

std::optional<TSecondUser> Lookup() {
  const passwd* user = ::getpwnam(kName);
  if (!user) return std::nullopt;
  return TSecondUser{user->pw_uid, user->pw_gid};
}

}  // namespace

std::optional<TSecondUser> SecondUser() {
  if (::geteuid() != 0) return std::nullopt;
  // Tests running at once may both make the account: the one that loses
  // finds it made (or the password file locked) and looks again.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (std::optional<TSecondUser> user = Lookup()) return user;
    if (std::system("useradd --system --no-create-home --user-group --shell /usr/sbin/nologin nura-second "
                    ">/dev/null 2>&1") == 0)
      continue;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return Lookup();
}

bool AsSecondUser(const TSecondUser& user, const std::function<bool()>& action) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(2);
    ::_exit(action() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace nura::test
