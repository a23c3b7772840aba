// The connect, disconnect and connect-result events.
#include "runner/net/network_events.h"

#include <string>

#include "runner/core/threads/lock_guard.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"

// Builds the maps that tell scripts of finished non-blocking connects and of clients joining or
// leaving, and posts them as networking events under the socket mutex. DsMap_Create takes the
// entry count, then a name, a number and a string for each entry, the string null where the number
// is the value.
void Network_PostConnectResultEvent(int32_t socketId, bool succeeded) {
    LockGuard lock(SocketMutex_Get());
    std::string ip;
    int32_t port = 0;
    SocketTable_EndpointAddress(socketId, &ip, &port);
    Async_PostEvent(DsMap_Create(6, "type", double(NETWORK_EVENT_NONBLOCKING_CONNECT), nullptr,
                                 "socket", double(socketId), nullptr, "id", double(socketId),
                                 nullptr, "succeeded", succeeded ? 1.0 : 0.0, nullptr, "ip", 0.0,
                                 ip.c_str(), "port", double(port), nullptr),
                    ASYNC_EVENT_NETWORKING);
}

// Here "id" is the server and "socket" the client, while a connect result carries the same id in
// both.
void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* address, bool connected) {
    LockGuard lock(SocketMutex_Get());
    Async_PostEvent(
        DsMap_Create(
            6, "type", double(connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT),
            nullptr, "id", double(serverId), nullptr, "socket", double(clientId), nullptr, "port",
            double(port), nullptr, "other_port", double(otherPort), nullptr, "ip", 0.0, address),
        ASYNC_EVENT_NETWORKING);
}
