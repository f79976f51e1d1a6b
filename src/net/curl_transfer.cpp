/*
 * Binds libcurl at run time and wraps one easy handle per transfer. Curl loads the library once:
 * the easy and list functions are required, and the multi functions are optional. TCurlTransfer
 * creates its handle with an error buffer and time limits, and keeps every list it sets until
 * destruction. Perform runs one blocking call. When waiting callbacks are set and the multi
 * interface is bound, it drives the handle through a poll loop instead, so the caller's idle and
 * stop callbacks run. A failure's message comes from the error buffer, else from
 * curl_easy_strerror.
 */
#include "net/curl_transfer.h"

#include "platform/shared_library.h"

namespace nura {
namespace {

constexpr char kLibrary[] = "libcurl.so.4";

template <typename F>
bool Bind(const char* name, F& function) {
  std::string error;
  // The loader's error text is discarded; a missing symbol only makes the bind fail.
  function = reinterpret_cast<F>(SharedLibrarySymbol(kLibrary, name, error));
  return function != nullptr;
}

TCurlApi LoadCurl(bool& loaded) {
  TCurlApi api{};
  // `&&` stops at the first missing function; global init runs only when all eight required
  // functions are bound.
  loaded = Bind("curl_global_init", api.globalInit) && Bind("curl_easy_init", api.easyInit) &&
           Bind("curl_easy_setopt", api.easySetopt) && Bind("curl_easy_perform", api.easyPerform) &&
           Bind("curl_easy_cleanup", api.easyCleanup) && Bind("curl_easy_strerror", api.easyStrerror) &&
           Bind("curl_slist_append", api.slistAppend) && Bind("curl_slist_free_all", api.slistFreeAll);
  if (loaded) api.globalInit(CURL_GLOBAL_DEFAULT);
  const bool multi = Bind("curl_multi_init", api.multiInit) && Bind("curl_multi_add_handle", api.multiAddHandle) &&
                     Bind("curl_multi_remove_handle", api.multiRemoveHandle) &&
                     Bind("curl_multi_perform", api.multiPerform) && Bind("curl_multi_poll", api.multiPoll) &&
                     Bind("curl_multi_info_read", api.multiInfoRead) && Bind("curl_multi_cleanup", api.multiCleanup);
  // With any multi function missing, a null multiInit tells Perform to fall back on the blocking
  // call.
  if (!multi) api.multiInit = nullptr;
  return api;
}

// How long the transfer waits for its sockets between two turns of the
// caller's event loop.
constexpr int kIdleStepMs = 20;

}  // namespace

const TCurlApi* Curl() {
  static bool loaded = false;
  // Static initialization runs LoadCurl once, on the first call; later calls reuse its result.
  static const TCurlApi api = LoadCurl(loaded);
  return loaded ? &api : nullptr;
}

TCurlTransfer::TCurlTransfer() : api_(Curl()) {
  // Without the library, `handle_` stays null, so Set and SetList do nothing and Perform reports
  // the load failure.
  if (!api_) return;
  handle_ = api_->easyInit();
  // The buffer is a member, so it lives as long as the handle that writes into it.
  Set(CURLOPT_ERRORBUFFER, error_);
  Set(CURLOPT_NOSIGNAL, 1L);
  Set(CURLOPT_CONNECTTIMEOUT, 20L);
  Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  Set(CURLOPT_LOW_SPEED_TIME, 60L);
}

TCurlTransfer::~TCurlTransfer() {
  if (handle_) api_->easyCleanup(handle_);
  // Lists are freed after the handle, which refers to them until cleanup.
  for (curl_slist* list : lists_) api_->slistFreeAll(list);
}

void TCurlTransfer::SetList(CURLoption option, const std::vector<std::string>& items) {
  if (!handle_) return;
  curl_slist* list = nullptr;
  for (const std::string& item : items) {
    curl_slist* longer = api_->slistAppend(list, item.c_str());
    // If an append fails, the list built so far is kept and set.
    if (!longer) break;
    list = longer;
  }
  lists_.push_back(list);
  Set(option, list);
}

CURLcode TCurlTransfer::Perform(std::string& message) {
  if (!api_) {
    message = "libcurl (libcurl.so.4) cannot be loaded";
    return CURLE_FAILED_INIT;
  }
  if (!handle_) {
    message = "out of memory";
    return CURLE_OUT_OF_MEMORY;
  }
  // Cleared so that a message left by an earlier transfer is not reported.
  error_[0] = '\0';
  const bool waits = (waiting_.idle || waiting_.stopped) && api_->multiInit;
  const CURLcode code = waits ? PerformWaiting() : api_->easyPerform(handle_);
  // On success `message` is left untouched.
  if (code != CURLE_OK) message = error_[0] ? error_ : api_->easyStrerror(code);
  return code;
}

// The transfer driven step by step: the sockets are polled for a short
// time, then the caller's idle work runs, until the transfer is done or
// the caller stops it. The easy handle's time limits hold as they do in
// one blocking call.
CURLcode TCurlTransfer::PerformWaiting() {
  CURLM* multi = api_->multiInit();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (api_->multiAddHandle(multi, handle_) != CURLM_OK) {
    api_->multiCleanup(multi);
    return CURLE_FAILED_INIT;
  }
  CURLcode code = CURLE_OK;
  for (int running = 1;;) {
    if (api_->multiPerform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (!running) {
      code = MultiResult(multi);
      break;
    }
    // Waits for socket activity for at most 20 ms; the poll result is not checked.
    api_->multiPoll(multi, nullptr, 0, kIdleStepMs, nullptr);
    if (waiting_.idle) waiting_.idle();
    if (waiting_.stopped && waiting_.stopped()) {
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
  }
  // The handle is removed before returning, so the same easy handle can be performed again.
  api_->multiRemoveHandle(multi, handle_);
  api_->multiCleanup(multi);
  return code;
}

CURLcode TCurlTransfer::MultiResult(CURLM* multi) const {
  int left = 0;
  for (CURLMsg* done = api_->multiInfoRead(multi, &left); done; done = api_->multiInfoRead(multi, &left)) {
    // Returns the result of this handle's done message; if none is queued, CURLE_OK.
    if (done->msg == CURLMSG_DONE && done->easy_handle == handle_) return done->data.result;
  }
  return CURLE_OK;
}

std::string UrlHost(const std::string& host) {
  if (host.empty()) return "";
  bool colon = false;
  for (char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '-' || c == '_' || c == ':';
    if (!allowed) return "";
    colon = colon || c == ':';
  }
  // Any colon makes the host an IPv6 address: "::1" gives "[::1]", "example.com" stays as it is,
  // and "a b" gives "".
  return colon ? "[" + host + "]" : host;
}

}  // namespace nura
