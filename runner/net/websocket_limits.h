// Bounds on what a WebSocket peer may announce.
#pragma once

#include <cstdint>

// The longest WebSocket message, whole or assembled from fragments.
constexpr uint64_t WEBSOCKET_MAX_MESSAGE = 16u << 20;
