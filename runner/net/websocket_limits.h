// Bounds on what a WebSocket peer may announce.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest WebSocket message, whole or assembled from fragments.
constexpr uint64_t WEBSOCKET_MAX_MESSAGE = 16u << 20;
// The longest upgrade request a WebSocket server waits for.
constexpr size_t WEBSOCKET_MAX_REQUEST = 16384;
