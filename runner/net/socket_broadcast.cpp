// Broadcast and multicast of datagram sockets.
#include "runner/core/system/console.h"
#include "runner/net/net_address.h"
#include "runner/net/vv_socket.h"

namespace {

// FF02::1, the IPv6 all-nodes group.
const uint8_t kAllNodes[16] = {0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

} // namespace

// Returns 0 on success, -1 when the broadcast option cannot be set, -2 when a send fails and -3
// when the broadcast goes out short. The multicast part runs whatever the broadcast did, so a
// negative result does not mean that nothing was sent.
int32_t vvSocket::SendBroadcast(int32_t toPort, const uint8_t* bytes, int32_t length) {
    int32_t result = 0;
    bool broadcastReady = broadcastEnabled;
    if (!broadcastEnabled) {
        if (int32_t rc = Sock_SetBroadcast(handle, true)) {
            DebugConsole->Output("Error setting SO_BROADCAST option (%u)\n", uint32_t(rc));
            result = -1;
        } else {
            broadcastEnabled = broadcastReady = true;
        }
    }
    if (broadcastReady) {
        NetAddress all;
        all.ip[10] = all.ip[11] = all.ip[12] = all.ip[13] = all.ip[14] = all.ip[15] = 0xFF;
        all.port = uint16_t(toPort);
        const int32_t n = Sock_SendTo(handle, bytes, length, all);
        if (n < 0) {
            DebugConsole->Output("Error sending broadcast message to 255.255.255.255:%d (%u)\n",
                                 toPort, uint32_t(Sock_LastError()));
            result = -2;
        } else if (n < length) {
            result = -3;
        }
    }
    if (multicast) {
        // FF02::1 is link-local, so each interface needs its own send with its index as the scope.
        // One failure does not stop the others.
        for (uint32_t index : Network_GetInterfaces()) {
            NetAddress group;
            std::copy(kAllNodes, kAllNodes + 16, group.ip);
            group.port = uint16_t(toPort);
            group.scope = index;
            if (Sock_SendTo(handle, bytes, length, group) < 0) {
                DebugConsole->Output("Failed to send multicast message to [FF02::1%%%u]:%d: "
                                     "(%u)\n",
                                     index, toPort, uint32_t(Sock_LastError()));
                result = -2;
            }
        }
    }
    return result;
}

void vvSocket::SetMulticast(bool on) {
    // The flag is kept for every socket type, but only datagram sockets join groups. Switching off
    // passes an empty set, which leaves every joined group.
    multicast = on;
    if (type != eSocketType_udp) return;
    UpdateMulticast(on ? Network_GetInterfaces() : std::set<uint32_t>{});
}

// Moves the memberships to the target set by difference: joined {1, 2} with target {2, 3} leaves
// 1, keeps 2 and joins 3.
void vvSocket::UpdateMulticast(const std::set<uint32_t>& target) {
    for (auto it = joinedInterfaces.begin(); it != joinedInterfaces.end();) {
        if (target.count(*it)) {
            ++it;
            continue;
        }
        if (int32_t rc = Sock_SetMulticastGroup(handle, kAllNodes, *it, false))
            DebugConsole->Output("[Socket %d] Failed to leave multicast group FF02::1%%%u "
                                 "(error code %u)\n",
                                 id, *it, uint32_t(rc));
        // Forgotten even when leaving failed, so it is not tried again. A failed join is not
        // inserted below, so the next call retries it.
        it = joinedInterfaces.erase(it);
    }
    for (uint32_t index : target) {
        if (joinedInterfaces.count(index)) continue;
        if (int32_t rc = Sock_SetMulticastGroup(handle, kAllNodes, index, true))
            DebugConsole->Output("[Socket %d] Failed to join multicast group FF02::1%%%u "
                                 "(error code %u)\n",
                                 id, index, uint32_t(rc));
        else
            joinedInterfaces.insert(index);
    }
}
