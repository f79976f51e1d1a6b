#include "archive/extract_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace nura {
namespace fs = std::filesystem;

bool TExtractFolders::OpenMaking(const std::string& wanted) {
  std::error_code ec;
  fs::path existing = fs::absolute(wanted, ec).lexically_normal();
  if (ec) return false;
  if (!existing.has_filename() && existing.has_parent_path() && existing != existing.root_path())
    existing = existing.parent_path();  // a trailing "/"
  std::vector<std::string> missing;
  while (existing.has_relative_path() && !fs::exists(fs::symlink_status(existing, ec))) {
    missing.push_back(existing.filename().string());
    existing = existing.parent_path();
  }
  const fs::path real = fs::canonical(existing, ec);
  if (ec) return false;
  root_fd_.Reset(OpenFolderAt(AT_FDCWD, "/"));
  root_ = "/";
  // The real path has no links: one found on the way was put there since.
  const std::string relative = real.relative_path().string();
  TFd at;
  if (Walk(relative, false, at) != TWay::Open) return false;
  root_ = real.string();
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    if (::mkdirat(at.Get(), name->c_str(), 0777) != 0 && errno != EEXIST) return false;
    TFd next(OpenFolderAt(at.Get(), name->c_str()));
    if (!next.Valid()) return false;
    at = std::move(next);
    root_ = (fs::path(root_) / *name).string();
  }
  root_fd_ = std::move(at);
  return true;
}

namespace {

// Why `name` in `folder` could not be opened as a folder: a link or
// another file where a folder goes, or errno's failure.
TWay WhyNotOpened(int folder, const char* name) {
  const int error = errno;
  struct stat st {};
  if (error == ENOTDIR || error == ELOOP) {
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) return TWay::Link;
  }
  errno = error;
  return TWay::Failed;
}

}  // namespace

TWay TExtractFolders::Walk(std::string_view relative, bool make, TFd& folder) const {
  TFd at(::fcntl(root_fd_.Get(), F_DUPFD_CLOEXEC, 0));
  if (!at.Valid()) return TWay::Failed;
  std::string name;
  for (size_t start = 0; start < relative.size();) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    name.assign(relative, start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    int next = OpenFolderAt(at.Get(), name.c_str());
    // Made by another at the same moment is as good; one taken away again
    // before it could be opened is made again, a few times.
    for (int attempt = 0; next < 0 && errno == ENOENT && make && attempt < 4; ++attempt) {
      if (::mkdirat(at.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) return TWay::Failed;
      next = OpenFolderAt(at.Get(), name.c_str());
    }
    if (next < 0) return WhyNotOpened(at.Get(), name.c_str());
    at.Reset(next);
  }
  folder = std::move(at);
  return TWay::Open;
}

std::string_view TExtractFolders::Relative(std::string_view full) const {
  if (full.size() <= root_.size()) return {};
  full.remove_prefix(root_.size());
  while (!full.empty() && full.front() == '/') full.remove_prefix(1);
  return full;
}

TWay TExtractFolders::WalkTo(std::string_view full, bool make, TFd& folder) const {
  return Walk(Relative(full), make, folder);
}

}  // namespace nura
