/*
 * Mounts a tmpfs of a set size on a new folder under a given parent, after giving the process its
 * own mount namespace. When a step fails it keeps the errno text and leaves the folder name empty,
 * and the destructor reads that empty name as nothing to undo.
 */
#include "common/small_file_system.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nura::test {

SmallFileSystem::SmallFileSystem(const std::string& parent, uint64_t bytes) {
  if (::geteuid() != 0) {
    failure_ = "a small file system is mounted only as root";
    return;
  }
  const std::string folder = parent + "/small-fs";
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  // Mounts made from here on stay in this process's own namespace.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mkdir(folder.c_str(), 0755) != 0 ||
      ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    // errno is read before rmdir runs, so the message names the step that failed.
    failure_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    ::rmdir(folder.c_str());
    return;
  }
  folder_ = folder;
}

SmallFileSystem::~SmallFileSystem() {
  // An empty name means the mount never happened.
  if (folder_.empty()) return;
  ::umount2(folder_.c_str(), MNT_DETACH);
  ::rmdir(folder_.c_str());
}

}  // namespace nura::test
