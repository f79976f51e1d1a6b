// Downloading one URL into a file over HTTP or HTTPS (libcurl): redirects
// are followed up to a limit, a proxy comes from the environment, a status
// of 400 or more is a failure, and the file appears only when the whole
// body has arrived and been written. A body stops before it would fill the
// file system (RoomBeyondReserve).
#pragma once

#include <cstdint>
#include <string>

#include "net/net_connection.h"

namespace nura {

class TqvlHttp {
 public:
  // The bytes of the body received so far and its announced length (0
  // while unknown).
  struct TProgress {
    int64_t received = 0, total = 0;
  };
  // While the body arrives: the caller's idle work and its stop request
  // (a stopped download fails with "中止しました。" and writes no file).
  TNetWaiting waiting;
  const TProgress& Progress() const { return progress_; }
  static constexpr long kMaxRedirects = 10;
  // The longest a whole download may take.
  static constexpr long kMaxDownloadSeconds = 3600;
  // True when the body of `url` is in the file `nativeFile` (replacing an
  // existing one); false on any failure, the old file then unchanged.
  bool Download(const std::string& url, const std::string& nativeFile);
  // The text for the last failure (UTF-8): libcurl's, why the file could
  // not be written, or "中止しました。".
  const std::string& LastError() const { return error_; }

 private:
  std::string error_;
  TProgress progress_;
};

}  // namespace nura
