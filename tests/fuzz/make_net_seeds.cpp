// Writes the seed corpus of the network fuzz target: for each receiver, what a well-behaved peer
// sends it (handshake records, framed packets, upgrade texts, WebSocket frames masked and not,
// of every length form, fragmented and with control frames, plain and reliable datagrams), made
// with the runner's own record and frame writers.
#include <cstdio>
#include <string>
#include <vector>

#include "runner/core/util/crc32.h"
#include "runner/net/packet_framing.h"
#include "runner/net/vv_server.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Bytes = std::string;

Bytes Word(uint32_t value) {
    uint8_t bytes[4];
    WriteU32(bytes, value);
    return Bytes(reinterpret_cast<const char*>(bytes), 4);
}

// The length word counts the payload alone, not the three header words: "hello" gives length 5 in
// a packet of 17 bytes, and an empty payload gives a packet of 12.
Bytes Framed(const Bytes& payload) {
    return Word(PACKET_MAGIC) + Word(PACKET_HEADER_SIZE) + Word(uint32_t(payload.size())) + payload;
}

Bytes Answer() {
    uint8_t record[HANDSHAKE_ANSWER_SIZE];
    HandshakeAnswer_Write(record);
    return Bytes(reinterpret_cast<const char*>(record), sizeof record);
}

Bytes Confirm() {
    uint8_t record[HANDSHAKE_CONFIRM_SIZE];
    HandshakeConfirm_Write(record);
    return Bytes(reinterpret_cast<const char*>(record), sizeof record);
}

Bytes Greeting() {
    return Bytes(HANDSHAKE_GREETING, HANDSHAKE_GREETING_SIZE);
}

// A server's final frame, unmasked.
Bytes ServerFrame(const Bytes& payload, bool text) {
    // 10 bytes is the longest header of an unmasked frame: 2 bytes and a 64-bit length. size goes
    // in as the buffer's length and is used afterwards as the number of bytes to keep.
    std::vector<uint8_t> frame(payload.size() + 10);
    int32_t size = int32_t(frame.size());
    WebSocket_WriteFrameHeader(frame.data(), &size,
                               reinterpret_cast<const uint8_t*>(payload.data()),
                               int32_t(payload.size()), text);
    return Bytes(reinterpret_cast<const char*>(frame.data()), size_t(size));
}

// A frame of any opcode; with a mask as a client sends it. Lengths of 126 and more take the
// 16-bit form, or the 64-bit one when asked.
Bytes Frame(int opcode, bool fin, const Bytes& payload, bool masked, bool longForm = false) {
    Bytes frame(1, char((fin ? 0x80 : 0) | opcode));
    const uint8_t mask = masked ? 0x80 : 0;
    // Tested first, so a short payload can carry the 64-bit form too. The eight length bytes go
    // out highest first.
    if (longForm) {
        frame += char(mask | 127);
        for (int i = 7; i >= 0; --i)
            frame += char(uint64_t(payload.size()) >> (8 * i));
    } else if (payload.size() >= 126) {
        // The 16-bit form, high byte first: 312 bytes give 126, 0x01, 0x38, with the mask bit
        // added to the 126. It holds lengths up to 65535.
        frame += char(mask | 126);
        frame += char(payload.size() >> 8);
        frame += char(payload.size());
    } else {
        frame += char(mask | payload.size());
    }
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    if (masked) frame.append(key, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        frame += masked ? char(payload[i] ^ key[i % 4]) : payload[i];
    return frame;
}

// The checksum covers the type, the sequence and the payload but not itself. The payload starts at
// byte 12.
Bytes Reliable(uint32_t type, uint32_t sequence, const Bytes& payload) {
    Bytes body = Word(type) + Word(sequence) + payload;
    return Word(CRC32(body.data(), body.size())) + body;
}

constexpr char kUpgradeRequest[] = "GET /fuzz HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                   "Connection: keep-alive, Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                   "Sec-WebSocket-Version: 13\r\n\r\n";
constexpr char kUpgradeAnswer[] = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                  "Connection: Upgrade\r\nSec-WebSocket-Accept: @ACCEPT@\r\n\r\n";

// The mode byte, the writes byte and the bytes.
Bytes Seed(int mode, int writes, const Bytes& bytes) {
    // The target makes 1 + (writes & 3) writes, so 2 means three, and 0x81 means two with the top
    // bit set.
    return Bytes(1, char(mode)) + Bytes(1, char(writes)) + bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_net_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Reliable calls CRC32 further down, so the table has to be filled first.
    CRC32_InitTable();
    const Bytes big(300, 'b');
    bool ok = Fuzz_SaveSeed(folder, "tcp_server",
                            Seed(0, 2, Answer() + Framed("hello") + Framed("") + Framed(big)));
    ok = Fuzz_SaveSeed(folder, "tcp_server_bad_answer", Seed(0, 0, Framed("no handshake"))) && ok;
    // The text message starts in an unfinished frame, a ping comes between, and the opcode 0 frame
    // completes it. The closing payload 0x03E8 is status 1000, a normal closure.
    ok =
        Fuzz_SaveSeed(folder, "ws_server",
                      Seed(1, 3,
                           kUpgradeRequest + Frame(2, true, Answer(), true) +
                               Frame(2, true, Framed("hi"), true) + Frame(1, false, "frag", true) +
                               Frame(9, true, "ping", true) + Frame(0, true, Framed("ment"), true) +
                               Frame(2, true, Framed(big), true) +
                               Frame(2, true, Framed("long"), true, true) +
                               Frame(10, true, "", true) + Frame(8, true, "\x03\xe8", true))) &&
        ok;
    ok = Fuzz_SaveSeed(folder, "tcp_client",
                       Seed(2, 1, Greeting() + Confirm() + Framed("hello") + Framed(big))) &&
         ok;
    ok = Fuzz_SaveSeed(folder, "tcp_client_raw", Seed(2, 0x81, "raw bytes, not framed")) && ok;
    // One packet is split inside its header: the magic word comes in the first frame; the header
    // size 12, the length 2 and "hi" come in the continuation.
    ok = Fuzz_SaveSeed(
             folder, "ws_client",
             Seed(3, 3,
                  kUpgradeAnswer + ServerFrame(Greeting(), false) + ServerFrame(Confirm(), false) +
                      ServerFrame(Framed("hello"), false) + ServerFrame(Framed(big), true) +
                      Frame(2, false, Word(PACKET_MAGIC), false) +
                      Frame(0, true, Word(12) + Word(2) + "hi", false) +
                      Frame(9, true, "ping", false) + Frame(2, true, Framed("x"), false, true) +
                      Frame(8, true, "\x03\xe8", false))) &&
         ok;
    ok = Fuzz_SaveSeed(
             folder, "ws_client_raw",
             Seed(3, 0x81, kUpgradeAnswer + ServerFrame("text", true) + ServerFrame(big, false))) &&
         ok;
    const Bytes datagram = Framed("abcd");
    // Each datagram is 12 + 4 = 16 bytes, so the 48 bytes cut into three writes give one whole
    // packet per write.
    ok = Fuzz_SaveSeed(folder, "udp", Seed(4, 2, datagram + datagram + datagram)) && ok;
    const Bytes data1 = Reliable(1, 1, Framed("abcd")), data2 = Reliable(1, 2, Framed("efgh"));
    const Bytes ack = Reliable(2, 3, Word(1) + Word(2) + Word(3) + Word(4));
    // All four records are 12 + 16 = 28 bytes, so the 112 bytes cut into four writes split exactly
    // between records; changing one payload's length would break that. 0xC3 asks for four writes,
    // the reliable mode and the checksums as written here. data1 comes twice, which repeats
    // sequence number 1.
    ok = Fuzz_SaveSeed(folder, "udp_reliable", Seed(4, 0xC3, data1 + data2 + data1 + ack)) && ok;
    // 16 + 16 bytes in two writes: a framed datagram, then one without the header.
    ok = Fuzz_SaveSeed(folder, "udp_server", Seed(5, 1, datagram + Bytes(16, 'r'))) && ok;
    return ok ? 0 : 1;
}
