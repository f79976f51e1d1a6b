#include "net/http_download.h"

#include "net/curl_transfer.h"
#include "platform/file_io.h"

namespace nura {
namespace {

constexpr char kNoSpace[] = "ディスクの空き容量が足りません。";

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* file = static_cast<TAtomicFileWriter*>(user);
  // A short count makes libcurl end the transfer with a write error.
  return file->Write(std::string_view(data, size * count)) ? size * count : 0;
}

int RecordProgress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto* progress = static_cast<TqvlHttp::TProgress*>(user);
  progress->received = received;
  progress->total = total;
  return 0;
}

}  // namespace

bool TqvlHttp::Download(const std::string& url, const std::string& nativeFile) {
  error_.clear();
  // The file takes its name only when the transfer is complete; a failed
  // or stopped one leaves nothing behind.
  TAtomicFileWriter file(nativeFile);
  if (!file.Open()) {
    error_ = "cannot create the file";
    return false;
  }
  // The body stops before the file system's reserve: an announced size
  // beyond it is refused at once, a body without one when it gets there.
  file.KeepReserve();
  const uint64_t room = file.Room();
  TCurlTransfer transfer;
  if (room > 0 && room < uint64_t{INT64_MAX}) transfer.Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(room));
  transfer.Set(CURLOPT_URL, url.c_str());
  transfer.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  transfer.Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  transfer.Set(CURLOPT_FOLLOWLOCATION, 1L);
  transfer.Set(CURLOPT_MAXREDIRS, kMaxRedirects);
  transfer.Set(CURLOPT_USERAGENT, "HTTP");
  transfer.Set(CURLOPT_FAILONERROR, 1L);
  transfer.Set(CURLOPT_WRITEFUNCTION, WriteBody);
  transfer.Set(CURLOPT_WRITEDATA, &file);
  // A peer that sends a byte now and then is cut off after this time.
  transfer.Set(CURLOPT_TIMEOUT, kMaxDownloadSeconds);
  progress_ = TProgress();
  transfer.Set(CURLOPT_NOPROGRESS, 0L);
  transfer.Set(CURLOPT_XFERINFOFUNCTION, RecordProgress);
  transfer.Set(CURLOPT_XFERINFODATA, &progress_);
  transfer.SetWaiting(waiting);
  const CURLcode code = transfer.Perform(error_);
  if (file.NoSpace() || code == CURLE_FILESIZE_EXCEEDED) error_ = kNoSpace;
  else if (code == CURLE_WRITE_ERROR) error_ = std::string("cannot write the file: ") + error_;
  else if (code == CURLE_ABORTED_BY_CALLBACK) error_ = "中止しました。";
  if (!error_.empty()) return false;
  if (!file.Commit()) {
    error_ = "cannot write the file";
    return false;
  }
  return true;
}

}  // namespace nura
