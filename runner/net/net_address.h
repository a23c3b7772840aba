// Name resolution, address text, the network start and the interface set.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/socket/socket.h"

// The result of the last resolution or connect.
extern int32_t g_networkLastError;

int32_t Network_Startup();
// The host's address, an IPv4 one preferred; false when it cannot be resolved.
bool Network_ResolveAddress(const char* host, NetAddress* address);
// The resolved address as text; false when either step fails.
bool Network_ResolveToText(const char* host, std::string* text);
// Dotted text for IPv4 and IPv4-mapped addresses, else the IPv6 text with "%scope" when
// link-local.
std::string SockAddr_ToString(const NetAddress& address);
// True (once) when the interface set changed since the last call; the first call enumerates.
bool Network_CheckInterfaces();
const std::set<uint32_t>& Network_GetInterfaces();
