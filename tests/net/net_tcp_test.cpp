// TCP sockets and servers against Python peers on loopback: framed packets through the
// handshake, raw bytes, malformed data, failed handshakes, and the server's client limit.
#include "tests/net/net_fixture.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_socket.h"

#include <cstring>

namespace {

// Checks the runner's TCP sockets and servers by letting them talk to Python peers and to each
// other on loopback. A test starts a peer or a server, connects, sends through the built-ins, runs
// frames with Pump or PumpEvents, and then compares the collected events, the console text and the
// lines the peer printed. Framed and Header build packet headers by hand, so the wire layout is
// checked apart from the runner's own code. Where no event may come, PumpPastMarker bounds the
// wait and adds one event of its own.
std::string Framed(const std::string& payload) {
    std::string out(12, '\0');
    const uint32_t words[3] = {0xDEADC0DE, 12, uint32_t(payload.size())};
    std::memcpy(out.data(), words, 12);
    return out + payload;
}

// Carries packet bytes to the peer as an argument, which could not hold the zero bytes of a
// header. The bytes are read as unsigned, since a negative char would index before the digits;
// 0xDE gives "de".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes each word as given, unlike Framed, so a test can announce a size that does not match what
// follows, such as 100 bytes with only ten sent.
std::string Header(uint32_t magic, uint32_t second, uint32_t size) {
    std::string out(12, '\0');
    const uint32_t words[3] = {magic, second, size};
    std::memcpy(out.data(), words, 12);
    return out;
}

} // namespace

TEST_F(NetTest, FramedPacketsComeBackWholeOverEitherAddressFamily) {
    CPythonPeer peer;
    const int32_t port = StartServer(peer, {"lfs-server"});
    // 70000 is more than 16 bits can hold, so a size cut to 16 bits anywhere on the way would
    // show.
    const std::string large(70000, 'q');
    struct Case {
        const char* host;
        const char* ip;
    } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"}, {"::1", "::1"}};
    for (const Case& c : cases) {
        events.clear();
        const double id = Num("network_create_socket", Real(0));
        ASSERT_GE(id, 0);
        ASSERT_EQ(Num("network_connect", Real(id), Str(c.host), Real(port)), 0) << c.host;
        EXPECT_NE(TakeConsole().find("Handshake completed."), std::string::npos);
        const std::string payloads[] = {"", "hello", large};
        // The result counts the 12-byte header too: payloads of 0, 5 and 70000 bytes return 12, 17
        // and 70012.
        for (const std::string& p : payloads)
            EXPECT_EQ(Num("network_send_packet", Real(id), Ref(REF_TAG_BUFFER, BufferOf(p)),
                          Real(double(p.size()))),
                      double(p.size() + 12));
        // Three events for three packets: the blocking connect tells its result by its return
        // value and adds no event, so events[0] is already the first packet.
        ASSERT_TRUE(PumpEvents(3)) << c.host;
        for (size_t i = 0; i < 3; ++i) {
            const NetEvent& e = events[i];
            EXPECT_EQ(e["type"], 3);
            EXPECT_EQ(e["id"], id);
            EXPECT_EQ(e["size"], double(payloads[i].size()));
            // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 characters.
            EXPECT_TRUE(e.Text() == payloads[i]) << c.host << " packet " << i;
            EXPECT_EQ(e.texts.at("ip"), c.ip);
            EXPECT_EQ(e["port"], port);
            EXPECT_EQ(e.numbers.count("message_type"), 0u);
            // The event's buffer lived for the event only.
            EXPECT_EQ(Buffer_Get(e.bufferIndex), nullptr);
        }
        Call("network_destroy", {&Real(id)});
    }
}

TEST_F(NetTest, AClientHandshakeThatGoesWrongFailsTheConnect) {
    // Long enough for a busy machine's peer to answer, short of the silent peer's five seconds.
    g_networkConnectTimeout = 2000;
    struct Case {
        const char* mode;
        const char* line;
    } cases[] = {
        {"badgreeting", "Handshake step 1 failed (format mismatch)."},
        {"silent", "Handshake step 1 timed out"},
        {"badconfirm", "Handshake step 2 failed (format mismatch)."},
    };
    // Each mode runs twice against the same peer, first with the blocking connect and then with
    // the asynchronous one, so the peer has to serve two connections.
    for (const Case& c : cases) {
        CPythonPeer peer;
        const int32_t port = StartServer(peer, {"lfs-server", c.mode});
        const double id = Num("network_create_socket", Real(0));
        EXPECT_EQ(Num("network_connect", Real(id), Str("127.0.0.1"), Real(port)), -1);
        EXPECT_NE(TakeConsole().find(c.line), std::string::npos) << c.mode;
        // The asynchronous connect reports the same failure as its event.
        events.clear();
        const double async = Num("network_create_socket", Real(0));
        EXPECT_EQ(Num("network_connect_async", Real(async), Str("127.0.0.1"), Real(port)), async);
        // The silent peer's event comes only after the connect timeout of 2000 ms, so a wait of
        // 3000 ms leaves one second to spare.
        ASSERT_TRUE(PumpEvents(1, 3000)) << c.mode;
        EXPECT_EQ(events[0]["type"], 4);
        EXPECT_EQ(events[0]["socket"], async);
        EXPECT_EQ(events[0]["succeeded"], 0) << c.mode;
        EXPECT_NE(TakeConsole().find(c.line), std::string::npos) << c.mode;
    }
}

TEST_F(NetTest, AnAsynchronousConnectReportsItsResultInALaterFrame) {
    CPythonPeer peer;
    const int32_t port = StartServer(peer, {"lfs-server"});
    // FreePort closes its socket before it returns, so nothing listens on this port and the
    // connect there must fail.
    const int32_t closed = FreePort();
    struct Case {
        int32_t port;
        double succeeded;
    } cases[] = {{port, 1}, {closed, 0}};
    for (const Case& c : cases) {
        events.clear();
        const double id = Num("network_create_socket", Real(0));
        EXPECT_EQ(Num("network_connect_async", Real(id), Str("127.0.0.1"), Real(c.port)), id);
        EXPECT_TRUE(events.empty());
        ASSERT_TRUE(PumpEvents(1));
        const NetEvent& e = events[0];
        EXPECT_EQ(e["type"], 4);
        // For a connect event id and socket are the same slot; a server's events use the two for
        // different slots.
        EXPECT_EQ(e["id"], id);
        EXPECT_EQ(e["socket"], id);
        EXPECT_EQ(e["succeeded"], c.succeeded) << c.port;
        EXPECT_EQ(e.texts.at("ip"), "127.0.0.1");
        EXPECT_EQ(e["port"], c.port);
    }
}

TEST_F(NetTest, RawSocketsCarryBytesWithoutHeaders) {
    CPythonPeer peer;
    const int32_t port = StartServer(peer, {"raw-echo"});
    const double id = Num("network_create_socket", Real(0));
    ASSERT_EQ(Num("network_connect_raw", Real(id), Str("127.0.0.1"), Real(port)), 0);
    EXPECT_EQ(Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf("abc")), Real(3)), 3);
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(events[0].Text(), "abc");
    // A size past the buffer's end sends the buffer, not the memory behind it.
    EXPECT_EQ(Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf("de")), Real(5000)),
              2);
    // A packet sent on a raw socket still gets its header, so 3 bytes of payload return 15; the
    // console only warns.
    EXPECT_EQ(Num("network_send_packet", Real(id), Ref(REF_TAG_BUFFER, BufferOf("xyz")), Real(3)),
              15);
    EXPECT_NE(TakeConsole().find("WARNING: network_send_packet() called on RAW socket"),
              std::string::npos);
    // With -networkdebug a framed send shows its payload, sixteen bytes a row.
    g_RunnerSettings.networkDebug = true;
    // The 20 letters fill one row of sixteen and leave q to t for a second, whose offset 00000010
    // is sixteen in hexadecimal. The 12 header bytes are not part of the dump.
    Num("network_send_packet", Real(id), Ref(REF_TAG_BUFFER, BufferOf("abcdefghijklmnopqrst")),
        Real(20));
    // Switched off by hand, since the fixture does not restore this setting and later tests would
    // print their packets too.
    g_RunnerSettings.networkDebug = false;
    EXPECT_NE(TakeConsole().find("WRI : 00000000 ::  61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e "
                                 "6f 70\t a b c d e f g h i j k l m n o p\n00000010 ::  71 72 "
                                 "73 74\t q r s t\n"),
              std::string::npos);
    // TCP keeps the order of the bytes but not the borders between sends, so the echoes may come
    // joined or split. The events' bytes are therefore strung together and compared as one text,
    // in which the two packets still show their headers.
    ASSERT_TRUE(Pump([&] {
        std::string all;
        for (const NetEvent& e : events)
            all += e.Text();
        return all == "abcde" + Framed("xyz") + Framed("abcdefghijklmnopqrst");
    }));
}

TEST_F(NetTest, AServerCutsWhatAClientSendsIntoPacketsAndRefusesMalformedData) {
    const int32_t port = FreePort();
    const double server = Num("network_create_server", Real(0), Real(port), Real(8));
    ASSERT_GE(server, 0);
    // Cut after 7 bytes, inside the 12-byte header, so the server must keep the partial header
    // until the second write brings the other 8 of the 15 bytes.
    const std::string third = Framed("xyz");
    // Chunks are separate writes of the client, packets the payloads the server must report, and
    // warned whether it must print that it discards data. A frame cut short by a leaving peer
    // gives neither a packet nor a warning.
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> packets;
        bool warned;
    } cases[] = {
        {"three packets over two writes",
         {Framed("ab") + Framed("cde") + third.substr(0, 7), third.substr(7)},
         {"ab", "cde", "xyz"},
         false},
        {"a header and its payload apart",
         {Header(0xDEADC0DE, 12, 100), std::string(100, 'p')},
         {std::string(100, 'p')},
         false},
        {"an empty packet", {Framed("")}, {""}, false},
        {"text without a header", {"hello, server"}, {}, true},
        {"a payload past the bound", {Header(0xDEADC0DE, 12, 0xFFFFFFFF) + "more"}, {}, true},
        {"a header of the wrong size", {Header(0xDEADC0DE, 16, 1) + "x"}, {}, true},
        {"a debugger frame of length 0", {Header(0xBE11C0DE, 44, 0) + "abcd"}, {}, true},
        {"a peer that leaves mid-frame", {Header(0xDEADC0DE, 12, 100) + "only ten b"}, {}, false},
        {"good data after malformed data", {"junk junk junk", Framed("ok")}, {"ok"}, true},
    };
    for (const Case& c : cases) {
        events.clear();
        // Drops the console text of the case before, whose warning would otherwise count for this
        // one.
        TakeConsole();
        std::vector<std::string> args = {"lfs-client", std::to_string(port), "answer"};
        for (const std::string& chunk : c.chunks)
            args.push_back(Hex(chunk));
        CPythonPeer client;
        std::string error;
        ASSERT_TRUE(StartPeer(client, args, &error)) << error;
        // A connect event, one event for each packet, and a disconnect event: the case with three
        // packets waits for five.
        ASSERT_TRUE(PumpEvents(c.packets.size() + 2)) << c.name;
        const std::string local = client.ReadLine();
        EXPECT_EQ(client.ReadLine(), "greeting True") << c.name;
        EXPECT_EQ(client.ReadLine(), "confirm True") << c.name;
        // The wait above ends at this count or more, so the exact number is checked as well;
        // malformed data must not give an event.
        ASSERT_EQ(events.size(), c.packets.size() + 2) << c.name;
        const NetEvent& joined = events.front();
        EXPECT_EQ(joined["type"], 1);
        EXPECT_EQ(joined["id"], server);
        EXPECT_EQ(joined["port"], port);
        // The client's first line holds its own port after a prefix of six characters, and the
        // server must report that port as other_port.
        EXPECT_EQ(joined["other_port"], std::atoi(local.substr(6).c_str())) << local;
        EXPECT_EQ(joined.texts.at("ip"), "127.0.0.1");
        for (size_t i = 0; i < c.packets.size(); ++i) {
            EXPECT_EQ(events[i + 1]["type"], 3) << c.name;
            // A data event names the client's slot in id, while the connect and disconnect events
            // name the server in id and the client in socket.
            EXPECT_EQ(events[i + 1]["id"], joined["socket"]) << c.name;
            EXPECT_EQ(events[i + 1]["port"], port);
            EXPECT_TRUE(events[i + 1].Text() == c.packets[i]) << c.name << " packet " << i;
        }
        const NetEvent& left = events.back();
        EXPECT_EQ(left["type"], 2) << c.name;
        EXPECT_EQ(left["id"], server);
        EXPECT_EQ(left["socket"], joined["socket"]);
        EXPECT_EQ(left["port"], port);
        EXPECT_EQ(left["other_port"], joined["other_port"]);
        EXPECT_EQ(left.texts.at("ip"), "127.0.0.1");
        EXPECT_EQ(TakeConsole().find("WARNING: Discarding malformed data") != std::string::npos,
                  c.warned)
            << c.name;
    }
}

TEST_F(NetTest, AServerDropsClientsThatFailOrNeverEndTheHandshakeWithoutEvents) {
    // Long enough for a busy machine's peer to answer, short of the peer's own five seconds.
    g_networkConnectTimeout = 3000;
    const int32_t port = FreePort();
    ASSERT_GE(Num("network_create_server", Real(0), Real(port), Real(8)), 0);
    // The events field counts what the mode itself causes. Only "partial" gets through the
    // handshake and gives two events; the other modes must give none, even though the server had
    // accepted their connection.
    struct Case {
        const char* mode;
        std::vector<std::string> lines;
        const char* console;
        size_t events;
    } cases[] = {
        {"badanswer", {"greeting True", "closed True"}, "ERROR: login failed", 0},
        {"leave", {"greeting True"}, "Disconnected", 0},
        {"idle", {"closed True"}, "Handshake timed out", 0},
        {"partial", {"greeting True", "confirm True", "done"}, "Connected", 2},
    };
    for (const Case& c : cases) {
        events.clear();
        TakeConsole();
        CPythonPeer client;
        std::string error;
        ASSERT_TRUE(StartPeer(client, {"lfs-client", std::to_string(port), c.mode}, &error));
        // Waits for the client to end before its lines are read. Frames go on running meanwhile,
        // so the server can do its part.
        ASSERT_TRUE(Pump([&] { return client.Exited(); }, 30000)) << c.mode;
        // Skips the client's first line, the one with its own port, which is not compared here.
        client.ReadLine();
        for (const std::string& line : c.lines)
            EXPECT_EQ(client.ReadLine(), line) << c.mode;
        std::string console;
        EXPECT_TRUE(Pump([&] {
            // TakeConsole empties the console, so the text is gathered over the frames; otherwise
            // a line split between two takes, or one that came before the events did, would be
            // missed.
            console += TakeConsole();
            return console.find(c.console) != std::string::npos && events.size() >= c.events;
        }, 30000)) << c.mode << ": " << console;
        // Anything the client still caused comes before a later frame's marker event.
        ASSERT_TRUE(PumpPastMarker()) << c.mode;
        // The one extra event is the marker's own.
        EXPECT_EQ(events.size(), c.events + 1) << c.mode;
    }
    // Every dropped client gave its slot back: only the server's is taken.
    int32_t taken = 0;
    // Adds 1 for each slot in use. The sockets of the markers are already destroyed, so they do
    // not count.
    for (const SocketSlot& slot : g_SocketTable)
        taken += slot.inUse;
    EXPECT_EQ(taken, 1);
}

TEST_F(NetTest, AFullServerRefusesTheNextClientUntilOneLeaves) {
    const int32_t port = FreePort();
    const double server = Num("network_create_server", Real(0), Real(port), Real(2));
    double clients[3];
    for (double& c : clients) {
        c = Num("network_create_socket", Real(0));
        ASSERT_GE(c, 0);
    }
    // Client and server share this process and one socket table, so each accepted connection takes
    // two slots: the one made above and the one the server makes for its side.
    EXPECT_EQ(Num("network_connect", Real(clients[0]), Str("127.0.0.1"), Real(port)), 0);
    EXPECT_EQ(Num("network_connect", Real(clients[1]), Str("127.0.0.1"), Real(port)), 0);
    // The third hears only "LF:BYE" and its handshake runs out of time.
    EXPECT_EQ(Num("network_connect", Real(clients[2]), Str("127.0.0.1"), Real(port)), -1);
    EXPECT_NE(TakeConsole().find("Client Refused: 127.0.0.1"), std::string::npos);
    ASSERT_TRUE(PumpEvents(2));
    // This is the slot on the server's side of the first connection, not clients[0]; the
    // disconnect event below must name the same one.
    const double first = events[0]["socket"];
    Call("network_destroy", {&Real(clients[0])});
    // The place is free only once the server has noticed the leaving client, so the late one may
    // not connect before this event.
    ASSERT_TRUE(Pump([&] { return OfType(2).size() == 1; }));
    EXPECT_EQ(OfType(2)[0]["socket"], first);
    const double late = Num("network_create_socket", Real(0));
    EXPECT_EQ(Num("network_connect", Real(late), Str("127.0.0.1"), Real(port)), 0);
    // Three connect events: the first two clients and the late one. The refused client gave none.
    ASSERT_TRUE(Pump([&] { return OfType(1).size() == 3; }));
    // Destroying the server releases its clients' slots without events.
    events.clear();
    Call("network_destroy", {&Real(server)});
    ASSERT_TRUE(PumpPastMarker());
    // Only the marker's event is left, so the two clients still connected gave no disconnect
    // events.
    EXPECT_EQ(events.size(), 1u);
    int32_t clientSlots = 0;
    for (const SocketSlot& slot : g_SocketTable)
        clientSlots += slot.client;
    EXPECT_EQ(clientSlots, 0);
}

TEST_F(NetTest, AHandshakeWhosePeerEndsTheStreamFailsAtOnce) {
    // A connect timeout far beyond the test's patience: only the end of the stream ends these.
    g_networkConnectTimeout = 120000;
    struct Case {
        const char* mode;
        const char* line;
    } cases[] = {
        {"close", "Handshake step 1 failed (format mismatch)."},
        {"bye", "Handshake step 1 failed (format mismatch)."},
        {"hangup", "Handshake step 2 failed (format mismatch)."},
    };
    for (const Case& c : cases) {
        CPythonPeer peer;
        const int32_t port = StartServer(peer, {"lfs-server", c.mode});
        const double id = Num("network_create_socket", Real(0));
        EXPECT_EQ(Num("network_connect", Real(id), Str("127.0.0.1"), Real(port)), -1);
        EXPECT_NE(TakeConsole().find(c.line), std::string::npos) << c.mode;
        events.clear();
        const double async = Num("network_create_socket", Real(0));
        EXPECT_EQ(Num("network_connect_async", Real(async), Str("127.0.0.1"), Real(port)), async);
        // PumpEvents waits five seconds by default, far less than the timeout of 120000 ms, so an
        // event in time can only come from the end of the stream.
        ASSERT_TRUE(PumpEvents(1)) << c.mode;
        EXPECT_EQ(events[0]["succeeded"], 0) << c.mode;
        EXPECT_NE(TakeConsole().find(c.line), std::string::npos) << c.mode;
    }
    // A full server of the runner refuses with "LF:BYE" and closes.
    const int32_t port = FreePort();
    // With a limit of one client the first connect fills the server, and the second must be
    // refused.
    ASSERT_GE(Num("network_create_server", Real(0), Real(port), Real(1)), 0);
    const double first = Num("network_create_socket", Real(0));
    const double second = Num("network_create_socket", Real(0));
    EXPECT_EQ(Num("network_connect", Real(first), Str("127.0.0.1"), Real(port)), 0);
    EXPECT_EQ(Num("network_connect", Real(second), Str("127.0.0.1"), Real(port)), -1);
    // Taken once and searched twice, because a second TakeConsole would no longer hold the text.
    const std::string console = TakeConsole();
    EXPECT_NE(console.find("Client Refused: 127.0.0.1"), std::string::npos);
    EXPECT_NE(console.find("Handshake step 1 failed (format mismatch)."), std::string::npos);
}

TEST_F(NetTest, APacketThatStallsPastTheSendTimeoutStillGoesOutWhole) {
    CPythonPeer peer;
    const int32_t port = StartServer(peer, {"lfs-server", "stall"});
    const double id = Num("network_create_socket", Real(0));
    ASSERT_EQ(Num("network_connect", Real(id), Str("127.0.0.1"), Real(port)), 0);
    Num("network_set_timeout", Real(id), Real(120), Real(10));
    // The peer reads nothing for two seconds: far more than the socket buffers hold is sent.
    constexpr int32_t kPackets = 64, kSize = 256 * 1024;
    bool queued = false;
    for (int32_t i = 0; i < kPackets; ++i) {
        // Each packet is filled with its own byte value, 0 to 63, so packets that were mixed up or
        // cut would differ from what belongs there.
        const std::string payload(kSize, char(i % 251));
        // The result is the whole packet, 262144 + 12 = 262156, even when part of it only went
        // into the send queue. A caller cannot tell a stalled send from its return value.
        EXPECT_EQ(Num("network_send_packet", Real(id), Ref(REF_TAG_BUFFER, BufferOf(payload)),
                      Real(kSize)),
                  kSize + 12)
            << "packet " << i;
        // Kept once it is true, since the queue may be empty again after a later send. Without a
        // stall the test would prove nothing about the queue, so this is checked after the loop.
        queued = queued || !g_SocketTable[int32_t(id)].socket->sendQueue.empty();
    }
    EXPECT_TRUE(queued) << "no send stalled";
    Num("network_send_packet", Real(id), Ref(REF_TAG_BUFFER, BufferOf("")), Real(0));
    // The frames send the rest as the peer takes it.
    ASSERT_TRUE(Pump([&] { return g_SocketTable[int32_t(id)].socket->sendQueue.empty(); }, 20000));
    // The peer still has to read what the system's buffers hold, hence the longer wait. Its count
    // is 64, so the empty packet sent last is not included.
    EXPECT_EQ(peer.ReadLine(10000), "packets 64 whole");
}
