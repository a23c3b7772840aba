// The asynchronous Networking events that tell scripts about connections and data.
#pragma once

#include <cstdint>

constexpr int32_t ASYNC_EVENT_NETWORKING = 68;

enum NetworkEventType : int32_t {
    NETWORK_EVENT_CONNECT = 1,
    NETWORK_EVENT_DISCONNECT = 2,
    NETWORK_EVENT_DATA = 3,
    NETWORK_EVENT_NONBLOCKING_CONNECT = 4,
};

// Posts event type 4, the result of a non-blocking connect.
void Network_PostConnectResultEvent(int32_t socketId, bool succeeded);
