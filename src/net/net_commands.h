// The command handlers of the network family: mail, FTP, HTTP, TCP, DDE,
// LAN information and file-mix containers.
#pragma once

#include <cstdint>

namespace nura {

// The progress bar's position: `done` of `total` bytes in percent, 0 while
// the total is unknown.
int ProgressPercent(int64_t done, int64_t total);

void RegisterMailCommands();
void RegisterFtpCommands();
void RegisterHttpCommands();
void RegisterTcpCommands();
void RegisterDdeCommands();
void RegisterLanCommands();
void RegisterContainerCommands();

// All of the above.
void RegisterNetCommands();

}  // namespace nura
