// The runner's packet framing: the 12-byte packet header, the splitter of received bytes and
// the three handshake records.
#pragma once

#include <cstdint>

class vvSocket;

constexpr uint32_t PACKET_MAGIC = 0xDEADC0DE;
constexpr uint32_t DEBUG_MAGIC = 0xBE11C0DE;
constexpr uint32_t DEBUG_MARKER = 44;
constexpr int32_t PACKET_HEADER_SIZE = 12;
// The longest packet a peer may announce; a longer one is refused as malformed.
constexpr uint32_t PACKET_MAX_PAYLOAD = 16u << 20;

constexpr char HANDSHAKE_GREETING[] = "LF:Crafts-Connect";
constexpr int32_t HANDSHAKE_GREETING_SIZE = 18;
constexpr int32_t HANDSHAKE_ANSWER_SIZE = 16;
constexpr int32_t HANDSHAKE_CONFIRM_SIZE = 12;
constexpr uint32_t HANDSHAKE_ANSWER_1 = 0xCAFEBABE;
constexpr uint32_t HANDSHAKE_ANSWER_2 = 0xDEAFBEAD;
constexpr uint32_t HANDSHAKE_CONFIRM_1 = 0xDEADB00B;
constexpr uint32_t HANDSHAKE_CONFIRM_2 = 0xB16B00B5;

uint32_t ReadU32(const uint8_t* p);
void WriteU32(uint8_t* p, uint32_t value);

// Cuts the next packet out of [begin, end), joined behind the socket's partial bytes.
bool UnpackLFS(vvSocket* socket, const uint8_t** begin, const uint8_t** end, const uint8_t** packet,
               int32_t* length);
// 0 failed, 1 in progress, 2 done: one step of the client side of the handshake.
int32_t ProcessLFSHandshake(vvSocket* socket);
void HandshakeAnswer_Write(uint8_t record[HANDSHAKE_ANSWER_SIZE]);
bool HandshakeAnswer_Valid(const uint8_t* packet, int32_t length);
void HandshakeConfirm_Write(uint8_t record[HANDSHAKE_CONFIRM_SIZE]);
void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size,
                           int32_t messageType);
void Network_HexDump(const uint8_t* bytes, int32_t length);
// Set by -networkdebug.
bool Network_DebugDump();
