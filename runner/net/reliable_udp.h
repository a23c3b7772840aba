// Reliable UDP: sequenced datagrams with a CRC, acknowledged in batches and resent until
// acknowledged.
#pragma once

#include <cstdint>

constexpr int32_t RELIABLE_HEADER_SIZE = 12;
// Bounds of the layer's lists: the peers it keeps and the datagrams awaiting acknowledgement.
constexpr int32_t RELIABLE_MAX_PEERS = 256;
constexpr int32_t RELIABLE_MAX_PENDING = 1024;

// Sends the script's bytes as one sequenced datagram; the payload length sent, or negative.
int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes,
                  int32_t size);
// True with *payload set when the datagram carries data for the script.
bool Rely_Unwrap(int32_t socketId, const uint8_t* datagram, int32_t length, const char* host,
                 int32_t port, const uint8_t** payload);
// Acknowledgements due, then at most one resend.
void Rely_Update();
// Forgets every peer and pending datagram.
void Rely_Reset();
// The datagrams awaiting acknowledgement and the peers known.
int32_t Rely_PendingCount();
int32_t Rely_PeerCount();
