// A second local user for the tests of what other users can do: the account
// "nura-second", made with useradd when the tests run as root.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>

namespace nura::test {

struct TSecondUser {
  uid_t uid;
  gid_t gid;
};

// The second user; nullopt when the tests do not run as root or the
// account cannot be made (the caller skips with a clear message).
std::optional<TSecondUser> SecondUser();

// Runs `action` in a child process as `user`; true when it returned true.
bool AsSecondUser(const TSecondUser& user, const std::function<bool()>& action);

}  // namespace nura::test
