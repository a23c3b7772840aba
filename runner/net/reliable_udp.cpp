// The reliable layer over UDP: one list of peers and one of unacknowledged datagrams for all
// sockets, both bounded.
#include "runner/net/reliable_udp.h"

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/crc32.h"
#include "runner/net/packet_framing.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"

namespace {

constexpr float kAckInterval = 1.0f;
constexpr float kResendInterval = 3.0f;
// Equal indexes mean an empty ring, so at most 254 of the 255 slots can wait for acknowledgement.
constexpr int32_t kRing = 255;

struct ResendEntry {
    int32_t sequence;
    std::vector<uint8_t> datagram;
    std::string host;
    int32_t port;
    int32_t socketId;
    int64_t lastSent;
};

// The slots from readIndex up to writeIndex still await acknowledgement, while the whole ring is
// the history that duplicates are checked against. Zeroed slots match no early number of a peer
// running this layer, because its counter starts at 1.
struct ReliablePeer {
    std::string host;
    int32_t port;
    int32_t socketId;
    uint32_t received[kRing] = {};
    uint8_t readIndex = 0;
    uint8_t writeIndex = 0;
    int64_t lastAck;
};

// Data and acknowledgements of all sockets share this counter, so a peer can see gaps. The
// receiving side uses the numbers to spot duplicates and to acknowledge, not to put packets in
// order.
int32_t g_sequence = 1;
std::list<ResendEntry> g_resend;
std::list<ReliablePeer> g_peers;

float Seconds(int64_t since, int64_t now) {
    return float(now - since) / 1000000.0f;
}

// The raw datagram from the socket of the id; negative when it cannot be sent.
int32_t SendRaw(int32_t socketId, const char* host, int32_t port,
                const std::vector<uint8_t>& datagram) {
    SocketSlot* slot = SocketTable_Slot(socketId);
    vvSocket* socket = slot ? SocketSlot_Endpoint(*slot) : nullptr;
    if (!socket) return -1;
    return socket->SendUDP(host, port, datagram.data(), int32_t(datagram.size()), false);
}

// The CRC sits at byte 0, the type at 4, the sequence at 8 and the payload from 12. The CRC is
// written last because it covers everything from byte 4 on.
std::vector<uint8_t> Datagram(uint32_t type, int32_t sequence, const uint8_t* bytes, size_t size) {
    std::vector<uint8_t> d(RELIABLE_HEADER_SIZE + size);
    WriteU32(d.data() + 4, type);
    WriteU32(d.data() + 8, uint32_t(sequence));
    if (size) std::memcpy(d.data() + RELIABLE_HEADER_SIZE, bytes, size);
    WriteU32(d.data(), CRC32(d.data() + 4, d.size() - 4));
    return d;
}

void QueueForResend(int32_t socketId, const char* host, int32_t port, std::vector<uint8_t> datagram,
                    int32_t sequence) {
    // New and resent datagrams both join at the back, so the one given up at the front is the one
    // that has waited longest since its last send.
    if (int32_t(g_resend.size()) >= RELIABLE_MAX_PENDING) {
        DebugConsole->Output("RELY: too many packets awaiting acknowledgement, giving up "
                             "packet %d\n",
                             g_resend.front().sequence);
        g_resend.pop_front();
    }
    g_resend.push_back({sequence, std::move(datagram), host, port, socketId, Timing_Time()});
}

void SendAck(ReliablePeer& peer) {
    // Adding kRing keeps the difference positive once writeIndex has wrapped: readIndex 250 and
    // writeIndex 3 give (3 - 250 + 255) % 255 = 8, for slots 250 to 254 and 0 to 2.
    const int32_t pending = (peer.writeIndex - peer.readIndex + kRing) % kRing;
    if (pending == 0) return;
    std::vector<uint8_t> numbers(size_t(pending) * 4);
    for (int32_t i = 0; i < pending; ++i)
        WriteU32(numbers.data() + 4 * i, peer.received[(peer.readIndex + i) % kRing]);
    const int32_t sequence = g_sequence++;
    std::vector<uint8_t> datagram = Datagram(2, sequence, numbers.data(), numbers.size());
    SendRaw(peer.socketId, peer.host.c_str(), peer.port, datagram);
    // RecordReceived drops a repeated packet without acknowledging it anew, so a lost
    // acknowledgement has to be resent itself, just like data.
    QueueForResend(peer.socketId, peer.host.c_str(), peer.port, std::move(datagram), sequence);
    peer.readIndex = peer.writeIndex;
    peer.lastAck = Timing_Time();
}

bool RecordReceived(int32_t socketId, const char* host, int32_t port, uint32_t sequence) {
    ReliablePeer* peer = nullptr;
    for (ReliablePeer& p : g_peers)
        if (p.port == port && p.socketId == socketId && p.host == host) peer = &p;
    if (!peer) {
        if (int32_t(g_peers.size()) >= RELIABLE_MAX_PEERS) {
            DebugConsole->Output("RELY: too many peers, discarding packet from %s:%d\n", host,
                                 port);
            return false;
        }
        g_peers.push_back({host, port, socketId, {}, 0, 0, Timing_Time()});
        peer = &g_peers.back();
    } else {
        for (uint32_t number : peer->received)
            if (number == sequence) {
                DebugConsole->Output("Already received packet %d from %s:%d\n", int32_t(sequence),
                                     host, port);
                return false;
            }
    }
    peer->received[peer->writeIndex] = sequence;
    peer->writeIndex = uint8_t((peer->writeIndex + 1) % kRing);
    // With 254 numbers waiting, one more would make the indexes equal and the ring look empty, so
    // the batch goes out now instead of at the next Rely_Update.
    if ((peer->writeIndex - peer->readIndex + kRing) % kRing == kRing - 1) SendAck(*peer);
    return true;
}

} // namespace

// The datagram is queued even when the first send fails, which leaves Rely_Update to try again.
// Sending 112 bytes returns 100, an empty payload (12 bytes sent) returns -4, and a negative
// result is passed on.
int32_t Rely_Send(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes,
                  int32_t size) {
    const int32_t sequence = g_sequence++;
    std::vector<uint8_t> datagram = Datagram(1, sequence, bytes, size_t(size));
    const int32_t sent = SendRaw(socketId, host, port, datagram);
    QueueForResend(socketId, host, port, std::move(datagram), sequence);
    if (sent > RELIABLE_HEADER_SIZE) return sent - RELIABLE_HEADER_SIZE;
    return sent < 0 ? sent : -4;
}

bool Rely_Unwrap(int32_t socketId, const uint8_t* datagram, int32_t length, const char* host,
                 int32_t port, const uint8_t** payload) {
    // Shorter than its header the datagram cannot be checked.
    if (length < 8 || CRC32(datagram + 4, size_t(length - 4)) != ReadU32(datagram)) {
        DebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, "
                             "discarding!\n",
                             host, port);
        return false;
    }
    const uint8_t type = datagram[4];
    // Type 0 carries no sequence: its payload starts at byte 8, and it is neither recorded nor
    // acknowledged.
    if (type == 0) {
        *payload = datagram + 8;
        return true;
    }
    if (type != 1 && type != 2) {
        DebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n",
                             host, port);
        return false;
    }
    if (length < RELIABLE_HEADER_SIZE) {
        DebugConsole->Output("RELY: malformed packet from %s:%d (too short).  discarding!\n", host,
                             port);
        return false;
    }
    // Acknowledgements are recorded here as well as data, so they get acknowledged in turn. A
    // duplicate, or a new peer when the list is full, stops here.
    if (!RecordReceived(socketId, host, port, ReadU32(datagram + 8))) return false;
    if (type == 1) {
        *payload = datagram + RELIABLE_HEADER_SIZE;
        return true;
    }
    // Counts the whole numbers behind the 12-byte header: a 20-byte datagram holds 20 / 4 - 3 = 2,
    // a 12-byte one none. A number that is no longer queued is ignored.
    for (int32_t i = 0; i < length / 4 - 3; ++i) {
        const int32_t number = int32_t(ReadU32(datagram + RELIABLE_HEADER_SIZE + 4 * i));
        for (auto e = g_resend.begin(); e != g_resend.end(); ++e)
            if (e->sequence == number) {
                g_resend.erase(e);
                break;
            }
    }
    return false;
}

void Rely_Update() {
    const int64_t now = Timing_Time();
    // SendAck leaves lastAck alone when nothing waits, so the first packet after an idle second is
    // acknowledged at the next update.
    for (ReliablePeer& peer : g_peers)
        if (Seconds(peer.lastAck, now) > kAckInterval) SendAck(peer);
    // The entry leaves the list before it is sent. A failed send therefore drops it for good and
    // the loop tries the next one, while a successful send puts it at the back and ends the loop.
    while (!g_resend.empty() && Seconds(g_resend.front().lastSent, now) > kResendInterval) {
        ResendEntry entry = std::move(g_resend.front());
        g_resend.pop_front();
        if (SendRaw(entry.socketId, entry.host.c_str(), entry.port, entry.datagram) < 0) continue;
        entry.lastSent = now;
        g_resend.push_back(std::move(entry));
        break;
    }
}

void Rely_Reset() {
    g_resend.clear();
    g_peers.clear();
    g_sequence = 1;
}

int32_t Rely_PendingCount() {
    return int32_t(g_resend.size());
}

int32_t Rely_PeerCount() {
    return int32_t(g_peers.size());
}
