// Datagram sockets and servers on loopback, and reliable UDP through a relay that loses,
// doubles, reorders and corrupts datagrams.
#include "tests/net/net_fixture.h"

#include "runner/net/reliable_udp.h"

#include <zlib.h>

#include <cstring>
#include <set>

namespace {

// Prefixes the payload with a 12-byte header of three 32-bit words in host byte order, the last of
// them the payload's length. Framed("inner") is 12 + 5 = 17 bytes long.
std::string Framed(const std::string& payload) {
    std::string out(12, '\0');
    const uint32_t words[3] = {0xDEADC0DE, 12, uint32_t(payload.size())};
    std::memcpy(out.data(), words, 12);
    return out + payload;
}

} // namespace

TEST_F(NetTest, DatagramsReachSocketsAndServersWithTheSendersAddress) {
    const int32_t serverPort = FreePort(true), socketPort = FreePort(true);
    const double server = Num("network_create_server", Real(1), Real(serverPort), Real(4));
    const double receiver = Num("network_create_socket_ext", Real(1), Real(socketPort));
    const double sender = Num("network_create_socket", Real(1));
    ASSERT_GE(server, 0);
    ASSERT_GE(receiver, 0);
    // The result column is the send call's return value, header included: the framing send of
    // "ping" gives 12 + 4 = 16, the raw send of "bare" gives 4. The delivered column is what the
    // event must hold: a complete header is stripped whichever call added it, and a datagram
    // without one arrives as it is. In the last row the header announces 3 payload bytes but only
    // 1 follows, 12 + 1 = 13, so the datagram arrives whole, header included.
    struct Case {
        const char* builtin;
        double port;
        std::string payload;
        double result;
        std::string delivered;
    } cases[] = {
        {"network_send_udp", double(serverPort), "ping", 16, "ping"},
        {"network_send_udp_raw", double(serverPort), "bare", 4, "bare"},
        {"network_send_udp_raw", double(serverPort), Framed("inner"), 17, "inner"},
        {"network_send_udp", double(socketPort), "pong", 16, "pong"},
        {"network_send_udp_raw", double(socketPort), "no header", 9, "no header"},
        {"network_send_udp_raw", double(socketPort), Framed("cut"), 15, "cut"},
        {"network_send_udp_raw", double(socketPort), Framed("cut").substr(0, 13), 13,
         Framed("cut").substr(0, 13)},
    };
    for (const Case& c : cases) {
        // events[0] below has to belong to this row, so earlier events are dropped before the
        // send.
        events.clear();
        EXPECT_EQ(Num(c.builtin, Real(sender), Str("127.0.0.1"), Real(c.port),
                      Ref(REF_TAG_BUFFER, BufferOf(c.payload)), Real(double(c.payload.size()))),
                  c.result)
            << c.builtin << " " << c.payload;
        ASSERT_TRUE(PumpEvents(1)) << c.payload;
        const NetEvent& e = events[0];
        EXPECT_EQ(e["type"], 3);
        EXPECT_EQ(e["id"], c.port == serverPort ? server : receiver);
        EXPECT_TRUE(e.Text() == c.delivered) << c.payload;
        EXPECT_EQ(e.texts.at("ip"), "127.0.0.1");
        EXPECT_GT(e["port"], 0);
        // The event reports the port the datagram came from, not the one it was addressed to.
        EXPECT_NE(e["port"], c.port);
    }
}

TEST_F(NetTest, AReliableDatagramCarriesItsCrcAndSequenceToAPlainSocket) {
    const int32_t plainPort = FreePort(true);
    const double plain = Num("network_create_socket_ext", Real(1), Real(plainPort));
    const double reliable = Num("network_create_socket", Real(1));
    // Only the sender gets this setting, so the plain socket hands over the reliable header as
    // ordinary bytes. The send returns 10, the payload alone, although 22 bytes travel.
    Num("network_set_config", Real(2), Real(reliable));
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(Num("network_send_udp", Real(reliable), Str("127.0.0.1"), Real(plainPort),
                      Ref(REF_TAG_BUFFER, BufferOf("0123456789")), Real(10)),
                  10);
    ASSERT_TRUE(PumpEvents(2));
    for (int32_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t>& d = events[size_t(i)].bytes;
        EXPECT_EQ(events[size_t(i)]["id"], plain);
        // 12 header bytes plus 10 of payload. The copies below read from fixed offsets, so a wrong
        // size has to end the test here. The checksum skips its own 4 bytes and covers the other
        // 22 - 4 = 18.
        ASSERT_EQ(d.size(), 22u);
        uint32_t crc, type, sequence;
        std::memcpy(&crc, d.data(), 4);
        std::memcpy(&type, d.data() + 4, 4);
        std::memcpy(&sequence, d.data() + 8, 4);
        // zlib's CRC-32 ends inverted; the header's does not.
        EXPECT_EQ(crc, uint32_t(crc32(0, d.data() + 4, 18)) ^ 0xFFFFFFFFu);
        EXPECT_EQ(type, 1u);
        // Sequence numbers start at 1, so the datagram at index 0 carries 1.
        EXPECT_EQ(sequence, uint32_t(i + 1));
        EXPECT_EQ(std::string(d.begin() + 12, d.end()), "0123456789");
    }
}

TEST_F(NetTest, ReliableUdpDeliversEachPayloadOnceThroughLossAndReordering) {
    const int32_t portA = FreePort(true), portB = FreePort(true);
    const double a = Num("network_create_socket_ext", Real(1), Real(portA));
    const double b = Num("network_create_socket_ext", Real(1), Real(portB));
    Num("network_set_config", Real(2), Real(a));
    Num("network_set_config", Real(2), Real(b));
    CPythonPeer relay;
    const int32_t relayPort =
        StartServer(relay, {"udp-relay", std::to_string(portA), std::to_string(portB)});
    // The relay drops the 2nd, doubles the 3rd, holds the 4th back behind the 5th and
    // corrupts the 6th; the 7th passes.
    std::set<std::string> sent;
    for (int32_t i = 0; i < 7; ++i) {
        const std::string payload = "payload " + std::to_string(i);
        // The payloads all differ, so a repeated text in the results means a repeated delivery.
        sent.insert(payload);
        EXPECT_EQ(Num("network_send_udp", Real(a), Str("127.0.0.1"), Real(relayPort),
                      Ref(REF_TAG_BUFFER, BufferOf(payload)), Real(double(payload.size()))),
                  double(payload.size()));
    }
    // A multiset keeps duplicates, which a set would silently merge.
    std::multiset<std::string> received;
    ASSERT_TRUE(Pump(
        [&] {
            // The condition runs repeatedly over the same growing event list, so each run counts
            // afresh.
            received.clear();
            for (const NetEvent& e : events)
                if (e["id"] == b) received.insert(e.Text());
            return received.size() >= sent.size();
        },
        9000));
    // Another acknowledgement round: nothing arrives twice.
    Pump([] { return false; }, 1200);
    received.clear();
    for (const NetEvent& e : events) {
        EXPECT_EQ(e["id"], b) << e.Text();
        received.insert(e.Text());
    }
    // Both sides are sorted, so this checks that each payload came exactly once, not the order of
    // arrival.
    EXPECT_EQ(received, std::multiset<std::string>(sent.begin(), sent.end()));
    const std::string console = TakeConsole();
    EXPECT_NE(console.find("Already received packet"), std::string::npos);
    EXPECT_NE(console.find("RELY: crc on incoming packet from 127.0.0.1:" +
                           std::to_string(relayPort) + " does not match, discarding!"),
              std::string::npos);
}
