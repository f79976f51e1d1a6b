// A small file system for tests of what a full disk does: a tmpfs of a
// given size, mounted on a fresh folder in a mount namespace of the test
// process's own (so it goes with the process and no one else sees it).
// It needs root; elsewhere Folder() is empty and Failure() says why.
#pragma once

#include <cstdint>
#include <string>

namespace nura::test {

class SmallFileSystem {
 public:
  // Mounts a tmpfs of `bytes` on a new folder inside `parent`.
  SmallFileSystem(const std::string& parent, uint64_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  const std::string& Folder() const { return folder_; }
  const std::string& Failure() const { return failure_; }

 private:
  std::string folder_;
  std::string failure_;
};

}  // namespace nura::test
