// Name resolution and address text over the socket layer, and the interface set, enumerated
// again after the interface watch has seen a change.
#include "runner/net/net_address.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "runner/core/system/console.h"
#include "runner/net/socket_table.h"

// Resolves host names to addresses, writes addresses as text and keeps the set of link-local
// interface indexes. A failed lookup leaves its code in g_networkLastError. Network_Startup opens
// the interface watch, Network_CheckInterfaces turns a change it reports into a refilled set, and
// Network_GetInterfaces hands that set out by reference.
int32_t g_networkLastError = 0;

namespace {

std::atomic<bool> g_interfacesChanged{true};
std::set<uint32_t> g_interfaces;
SocketHandle g_interfaceWatch = kNoSocket;

bool IsMappedIPv4(const uint8_t ip[16]) {
    static const uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(ip, prefix, 12) == 0;
}

} // namespace

int32_t Network_Startup() {
    if (g_interfaceWatch == kNoSocket) {
        // A failed open is only logged: startup still succeeds, and the set is then filled from
        // the initial true flag alone.
        g_interfaceWatch = Sock_OpenInterfaceWatch();
        if (g_interfaceWatch == kNoSocket)
            DebugConsole->Output("Unable to register for network interface change events (%u)\n",
                                 uint32_t(Sock_LastError()));
    }
    g_networkStarted = true;
    return 0;
}

bool Network_ResolveAddress(const char* host, NetAddress* address) {
    const char* name = std::strcmp(host, "localhost") == 0 ? "127.0.0.1" : host;
    std::vector<NetAddress> found;
    int32_t error = 0;
    if (!Sock_Lookup(name, &found, &error)) {
        g_networkLastError = error;
        return false;
    }
    const NetAddress* v4 = nullptr;
    const NetAddress* v6 = nullptr;
    // The last address of each family wins. Both pointers point into found, so the result is
    // copied out before found goes.
    for (const NetAddress& a : found)
        (IsMappedIPv4(a.ip) ? v4 : v6) = &a;
    const NetAddress* chosen = v4 ? v4 : v6;
    if (!chosen) return false;
    *address = *chosen;
    address->scope = v4 ? 0 : chosen->scope;
    return true;
}

std::string SockAddr_ToString(const NetAddress& address) {
    if (IsMappedIPv4(address.ip)) {
        char text[16];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", address.ip[12], address.ip[13],
                      address.ip[14], address.ip[15]);
        return text;
    }
    std::string text = Sock_AddressText(address.ip);
    // Link-local is fe80::/10: FE, then a byte whose top two bits are 10, so FE 9A passes (9A & C0
    // is 80) and FE C1 does not.
    if (address.ip[0] == 0xFE && (address.ip[1] & 0xC0) == 0x80)
        text += "%" + std::to_string(address.scope);
    return text;
}

bool Network_ResolveToText(const char* host, std::string* text) {
    NetAddress address;
    if (!Network_ResolveAddress(host, &address)) return false;
    *text = SockAddr_ToString(address);
    return true;
}

bool Network_CheckInterfaces() {
    if (g_interfaceWatch != kNoSocket && Sock_InterfacesChanged(g_interfaceWatch))
        g_interfacesChanged = true;
    // Reads and clears the flag in one step, so a change is reported once.
    if (!g_interfacesChanged.exchange(false)) return false;
    g_interfaces.clear();
    for (uint32_t index : Sock_LinkLocalInterfaces())
        g_interfaces.insert(index);
    return true;
}

const std::set<uint32_t>& Network_GetInterfaces() {
    return g_interfaces;
}
