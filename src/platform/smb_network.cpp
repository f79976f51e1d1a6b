/*
 * Lists the workgroups, servers or disk shares under an SMB address through libsmbclient. Its
 * functions are bound by name on first use and kept in one static table for the rest of the
 * program. A listing first checks that some network interface is up, then that the table loaded.
 * It then opens a fresh context set up with the time-out, Kerberos with fallback and an
 * empty-credential callback, and keeps the directory entries of the wanted kind. A failure before
 * reading gives an empty list.
 */
#include "platform/smb_network.h"

#include <ifaddrs.h>
#include <libsmbclient.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstring>
#include <string>

#include "platform/shared_library.h"

namespace nura {
namespace {

// libsmbclient's functions, looked up in the library on first use; all
// null when it cannot be loaded.
struct TSmbClient {
  decltype(&smbc_new_context) newContext = nullptr;
  decltype(&smbc_free_context) freeContext = nullptr;
  decltype(&smbc_init_context) initContext = nullptr;
  decltype(&smbc_setTimeout) setTimeout = nullptr;
  decltype(&smbc_setOptionUseKerberos) useKerberos = nullptr;
  decltype(&smbc_setOptionFallbackAfterKerberos) fallbackAfterKerberos = nullptr;
  decltype(&smbc_setFunctionAuthData) setAuthData = nullptr;
  decltype(&smbc_getFunctionOpendir) opendir = nullptr;
  decltype(&smbc_getFunctionReaddir) readdir = nullptr;
  decltype(&smbc_getFunctionClosedir) closedir = nullptr;

  // If any symbol is missing, the whole table is reset to null, so a non-null last pointer means
  // all ten were bound.
  bool Loaded() const { return closedir != nullptr; }
};

template <typename F>
bool Bind(F& function, const char* name) {
  std::string error;
  // SharedLibrarySymbol's error text is discarded; only whether the pointer is null matters.
  function = reinterpret_cast<F>(SharedLibrarySymbol("libsmbclient.so.0", name, error));
  return function != nullptr;
}

const TSmbClient& SmbClient() {
  // A function-local static, so binding runs once, on the first call, and every later listing
  // shares the result. The && chain stops at the first missing symbol.
  static const TSmbClient client = [] {
    TSmbClient c;
    const bool all = Bind(c.newContext, "smbc_new_context") && Bind(c.freeContext, "smbc_free_context") &&
                     Bind(c.initContext, "smbc_init_context") && Bind(c.setTimeout, "smbc_setTimeout") &&
                     Bind(c.useKerberos, "smbc_setOptionUseKerberos") &&
                     Bind(c.fallbackAfterKerberos, "smbc_setOptionFallbackAfterKerberos") &&
                     Bind(c.setAuthData, "smbc_setFunctionAuthData") &&
                     Bind(c.opendir, "smbc_getFunctionOpendir") && Bind(c.readdir, "smbc_getFunctionReaddir") &&
                     Bind(c.closedir, "smbc_getFunctionClosedir");
    return all ? c : TSmbClient{};
  }();
  return client;
}

// No user and password: anonymous, unless a Kerberos ticket serves.
void AnonymousLogin(const char*, const char*, char* workgroup, int, char* user, int userSize, char* password,
                    int passwordSize) {
  (void)workgroup;
  // The sizes are checked so that a zero-size buffer is never written to.
  if (userSize > 0) user[0] = '\0';
  if (passwordSize > 0) password[0] = '\0';
}

bool IsKind(unsigned type, TSmbEntryKind kind) {
  switch (kind) {
    case TSmbEntryKind::Workgroup: return type == SMBC_WORKGROUP;
    case TSmbEntryKind::Server: return type == SMBC_SERVER;
    case TSmbEntryKind::DiskShare: return type == SMBC_FILE_SHARE;
  }
  // Reached only for a kind value outside the three enumerators.
  return false;
}

// One context per listing, freed with it.
class TSmbContext {
 public:
  explicit TSmbContext(const TSmbClient& c) : c_(c) {
    SMBCCTX* made = c.newContext();
    if (!made) return;
    c.setTimeout(made, kSmbTimeout);
    c.useKerberos(made, 1);
    c.fallbackAfterKerberos(made, 1);
    c.setAuthData(made, AnonymousLogin);
    context_ = c.initContext(made);
    // The made context is freed here when init fails, because context_ stays null and the
    // destructor would skip it.
    if (!context_) c.freeContext(made, 1);
  }
  ~TSmbContext() {
    if (context_) c_.freeContext(context_, 1);
  }
  TSmbContext(const TSmbContext&) = delete;
  TSmbContext& operator=(const TSmbContext&) = delete;
  SMBCCTX* Get() const { return context_; }

 private:
  const TSmbClient& c_;
  SMBCCTX* context_ = nullptr;
};

// True when a network interface is up with an address, as libsmbclient
// probes them. When its first context finds none it ends the whole program
// (exit) unless its configuration names interfaces; with none up there is
// no network to list anyway.
bool AnyInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  // Stops at the first interface that is up, has an address and a netmask, and is IPv4 or IPv6.
  for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
    up = i->ifa_addr && i->ifa_netmask && (i->ifa_flags & IFF_UP) &&
         (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6);
  }
  freeifaddrs(list);
  return up;
}

}  // namespace

std::vector<std::string> ListSmbEntries(const std::string& url, TSmbEntryKind kind) {
  std::vector<std::string> names;
  // Checked before any context is made, because a first context with no interface up would end the
  // program.
  if (!AnyInterfaceUp()) return names;
  const TSmbClient& c = SmbClient();
  if (!c.Loaded()) return names;
  TSmbContext context(c);
  if (!context.Get()) return names;
  // Each getter returns a function pointer, which is then called with the same context.
  SMBCFILE* dir = c.opendir(context.Get())(context.Get(), url.c_str());
  if (!dir) return names;
  while (const smbc_dirent* entry = c.readdir(context.Get())(context.Get(), dir)) {
    // Entries of other kinds and entries with empty names are skipped.
    if (IsKind(entry->smbc_type, kind) && entry->name[0] != '\0') names.emplace_back(entry->name);
  }
  c.closedir(context.Get())(context.Get(), dir);
  return names;
}

}  // namespace nura
