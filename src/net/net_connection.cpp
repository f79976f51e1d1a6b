/*
 * Implements blocking connections and listeners on top of non-blocking POSIX sockets. Every wait
 * goes through PollUntil, which polls in short slices, runs the idle hook between them and throws
 * ENetError once the stop hook answers true. Connect tries each address that getaddrinfo returns,
 * all under one shared deadline. SendAll and FillBuffer retry through WaitFor, whose deadline is
 * the idle limit capped by the overall deadline. Bytes received but not yet handed out sit in
 * buffer_, which ReadLine and ReadSome consume; Listen binds to a port the system picks, and
 * Accept filters connections by peer address.
 */
#include "net/net_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/sjis.h"

namespace nura {
namespace {

// A stop request is noticed, and the idle hook runs, about this often while a wait lasts.
constexpr int kSliceMs = 50;

using Clock = std::chrono::steady_clock;

// Every failure leaves as ENetError, with its UTF-8 message converted by SJ.
[[noreturn]] void Fail(const char* utf8) { throw ENetError(SJ(utf8)); }

void MakeNonBlocking(int fd) {
  // Without O_NONBLOCK, connect, send and recv could block past the poll slices, and neither the
  // idle hook nor the stop flag would run; a failed F_GETFL leaves the descriptor unchanged.
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Polls `fd` for `events` in slices until ready, the deadline or a stop.
// True when ready; false on timeout.
bool PollUntil(int fd, short events, Clock::time_point deadline, const TNetWaiting& waiting) {
  for (;;) {
    if (waiting.stopped && waiting.stopped()) Fail("中止しました。");
    // The time left is recomputed each round, so the idle hook's own run time counts against the
    // deadline. For example, with 120 ms left the slices are 50, 50 and then 20 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), kSliceMs)));
    if (n > 0) return true;
    // EINTR counts as an empty slice and the loop goes on; any other poll error is a failure.
    if (n < 0 && errno != EINTR) Fail("通信に失敗しました。");
    if (waiting.idle) waiting.idle();
  }
}

std::string NumericAddress(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  // Any family other than AF_INET6 is read as IPv4.
  if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  } else {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  }
  return text;
}

// Tries one resolved address; the connected socket or -1.
int ConnectOne(const addrinfo& ai, Clock::time_point deadline, const TNetWaiting& waiting,
               bool& timedOut) {
  // SOCK_CLOEXEC keeps the descriptor from passing into child processes.
  const int fd = socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return -1;
  MakeNonBlocking(fd);
  // A non-blocking connect normally reports EINPROGRESS. An immediate success is returned at once,
  // and any other error moves on to the next address.
  if (connect(fd, ai.ai_addr, ai.ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS) {
    try {
      if (!PollUntil(fd, POLLOUT, deadline, waiting)) {
        timedOut = true;
        close(fd);
        return -1;
      }
    } catch (...) {
      close(fd);
      throw;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Writability alone does not mean success: SO_ERROR holds the outcome of the pending connect,
    // such as a refusal.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return fd;
  }
  close(fd);
  return -1;
}

// The end of a wait of `ms` from now, never past the overall deadline.
Clock::time_point WaitEnd(int64_t ms, const TNetWaiting& waiting) {
  // For example, with ms 20000 and an overall deadline 5 s away, the wait ends in 5 s.
  return std::min(Clock::now() + std::chrono::milliseconds(ms), waiting.deadline);
}

// A peer that is always ready (a fast endless stream) never makes a
// connection wait: the overall deadline is checked before every read and write.
void CheckDeadline(const TNetWaiting& waiting) {
  if (Clock::now() >= waiting.deadline) Fail("通信が時間切れになりました。");
}

}  // namespace

// The hooks and the idle limit are copied unchanged; only the deadline is tightened, and never
// extended, since WaitEnd keeps the earlier moment.
TNetWaiting Within(const TNetWaiting& waiting, int64_t ms) {
  TNetWaiting bounded = waiting;
  bounded.deadline = WaitEnd(ms, waiting);
  return bounded;
}

TNetConnection& TNetConnection::operator=(TNetConnection&& other) noexcept {
  // Self-assignment would otherwise close the very descriptor it is about to keep.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    buffer_ = std::move(other.buffer_);
    other.fd_ = -1;
  }
  return *this;
}

void TNetConnection::Connect(const std::string& host, int port, int timeoutMs,
                             const TNetWaiting& waiting) {
  // Reconnecting drops the old socket and any bytes buffered from it.
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // AF_UNSPEC admits both IPv4 and IPv6 results; an empty host is refused without a lookup.
  if (host.empty() || getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    Fail("ホストが見つかりません。");
  }
  // One deadline spans every address tried, so a host with many addresses still fails within
  // timeoutMs.
  const auto deadline = WaitEnd(timeoutMs, waiting);
  bool timedOut = false;
  try {
    for (addrinfo* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
      fd_ = ConnectOne(*ai, deadline, waiting, timedOut);
      // A timeout ends the search, because the shared deadline has already passed for any later
      // address.
      if (timedOut) break;
    }
  } catch (...) {
    freeaddrinfo(found);
    throw;
  }
  freeaddrinfo(found);
  if (fd_ < 0) Fail(timedOut ? "接続が時間切れになりました。" : "ホストに接続できません。");
  const int one = 1;
  // TCP_NODELAY sends short command lines without waiting to coalesce them; a failure to set it is
  // ignored.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void TNetConnection::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.clear();
}

void TNetConnection::WaitFor(short events, const TNetWaiting& waiting) const {
  // Each wait may last idleTimeoutMs from its own start, so a peer that keeps making some progress
  // renews it; only waiting.deadline bounds the whole exchange.
  if (!PollUntil(fd_, events, WaitEnd(waiting.idleTimeoutMs, waiting), waiting)) Fail("通信が時間切れになりました。");
}

void TNetConnection::SendAll(std::string_view bytes, const TNetWaiting& waiting) {
  if (fd_ < 0) Fail("接続されていません。");
  while (!bytes.empty()) {
    CheckDeadline(waiting);
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
    // signal.
    const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      // After a partial send, the rest is sent in the next round.
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      WaitFor(POLLOUT, waiting);
    } else {
      // A zero return or any other error means the connection is gone.
      Fail("接続が切れました。");
    }
  }
}

bool TNetConnection::FillBuffer(const TNetWaiting& waiting) {
  if (fd_ < 0) Fail("接続されていません。");
  char block[16384];
  for (;;) {
    CheckDeadline(waiting);
    // At most one 16 KiB block is read per call; callers loop when they need more.
    const ssize_t n = recv(fd_, block, sizeof block, 0);
    if (n > 0) {
      buffer_.append(block, static_cast<size_t>(n));
      // The call returns after the first successful read, so callers see data as soon as any
      // arrives.
      return true;
    }
    // A zero return from recv is an orderly close by the peer.
    if (n == 0) return false;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      WaitFor(POLLIN, waiting);
      continue;
    }
    Fail("接続が切れました。");
  }
}

std::string TNetConnection::ReadLine(const TNetWaiting& waiting, size_t maxLength) {
  // scanned remembers how far earlier rounds searched, so each byte is searched for LF only once.
  size_t scanned = 0;
  for (;;) {
    const size_t lf = buffer_.find('\n', scanned);
    if (lf != std::string::npos) {
      std::string line = buffer_.substr(0, lf);
      buffer_.erase(0, lf + 1);
      // Only one trailing CR is removed.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    scanned = buffer_.size();
    // The length is checked only between reads, so the buffer can pass maxLength by up to one
    // block before the line is refused.
    if (scanned > maxLength) Fail("受信した行が長すぎます。");
    // A peer that closes mid-line is an error; the partial line stays in buffer_.
    if (!FillBuffer(waiting)) Fail("接続が切れました。");
  }
}

std::string TNetConnection::ReadSome(const TNetWaiting& waiting, size_t maxBytes) {
  // Buffered bytes are handed out first without touching the socket. Only an empty buffer triggers
  // a read, and an empty result then means the peer closed.
  if (buffer_.empty() && !FillBuffer(waiting)) return "";
  const size_t n = std::min(maxBytes, buffer_.size());
  std::string bytes = buffer_.substr(0, n);
  buffer_.erase(0, n);
  return bytes;
}

std::string TNetConnection::LocalAddress() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // A closed connection or a failing call yields an empty string rather than an error.
  if (fd_ < 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
  return NumericAddress(address);
}

std::string TNetConnection::PeerAddress() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
  return NumericAddress(address);
}

void TNetListener::Listen(const std::string& address) {
  Close();
  addrinfo hints{};
  // AI_NUMERICHOST forbids a name lookup. Service "0" lets the system choose a free port, which
  // getsockname reads back below.
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), "0", &hints, &found) != 0 || !found) {
    Fail("待ち受けの準備に失敗しました。");
  }
  fd_ = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
  // A backlog of 1 queues a single pending connection.
  const bool ok = fd_ >= 0 && bind(fd_, found->ai_addr, found->ai_addrlen) == 0 && listen(fd_, 1) == 0;
  freeaddrinfo(found);
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // When socket() failed, !ok is already true and getsockname is skipped.
  if (!ok || getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    Close();
    Fail("待ち受けの準備に失敗しました。");
  }
  // The socket becomes non-blocking only after bind and listen, so that Accept can poll between
  // tries.
  MakeNonBlocking(fd_);
  // The port is read from the bound address by its family and converted from network byte order.
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

TNetConnection TNetListener::Accept(const TNetWaiting& waiting, const std::string& peer) {
  // The whole Accept, including connections dropped for coming from the wrong peer, shares one
  // deadline.
  const auto deadline = WaitEnd(waiting.idleTimeoutMs, waiting);
  for (;;) {
    // The accepted socket is already non-blocking, as TNetConnection's reads and writes require.
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      TNetConnection connection(fd);
      if (peer.empty() || connection.PeerAddress() == peer) return connection;
      continue;  // another host's connection is dropped; the wait goes on
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Fail("データ接続に失敗しました。");
    if (!PollUntil(fd_, POLLIN, deadline, waiting)) Fail("データ接続が時間切れになりました。");
  }
}

void TNetListener::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Port() reads 0 once the listener is closed.
  port_ = 0;
}

}  // namespace nura
