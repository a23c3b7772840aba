// WebSocket sockets: URLs, the client against a Python server, the server against a Python
// client, and a client and server of the runner with the handshake between them.
#include "tests/net/net_fixture.h"

#include "runner/net/websocket_client.h"

TEST(WebSocketUrl, ParsesSchemeHostPortAndPath) {
    // The expected fields matter only in valid rows. A scheme decides security by itself, as wss
    // does with the default off; the default counts when the scheme is missing, as in the two bare
    // example.com rows. A secure URL without a port gets 443, a missing path becomes "/", and the
    // query stays in the path. Refused are an empty host, a foreign scheme, and a port that is
    // empty, above 65535 or followed by other characters.
    struct Case {
        const char* text;
        bool secureByDefault;
        bool valid;
        bool secure;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"ws://example.com:8080/chat?room=1", false, true, false, "example.com", 8080,
         "/chat?room=1"},
        {"wss://example.com", false, true, true, "example.com", 443, "/"},
        {"example.com", true, true, true, "example.com", 443, "/"},
        {"example.com:81", false, true, false, "example.com", 81, "/"},
        {"ws://:80/", false, false, false, "", 0, ""},
        {"http://example.com/", false, false, false, "", 0, ""},
        {"ws://example.com:70000/", false, false, false, "", 0, ""},
        {"ws://example.com:/", false, false, false, "", 0, ""},
        {"ws://example.com:8x/", false, false, false, "", 0, ""},
        {"ws://", false, false, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh object for each row keeps fields parsed from an earlier URL out of this one's
        // checks.
        WebSocketURL url;
        ASSERT_EQ(WebSocketURL_Parse(c.text, c.secureByDefault, &url), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(url.secure, c.secure) << c.text;
        EXPECT_EQ(url.host, c.host) << c.text;
        EXPECT_EQ(url.port, c.port) << c.text;
        EXPECT_EQ(url.path, c.path) << c.text;
    }
}

TEST_F(NetTest, TheWebSocketClientExchangesMessagesWithAPythonServer) {
    CPythonPeer peer;
    const int32_t port = StartServer(peer, {"ws-server"});
    const double id = Num("network_create_socket", Real(6));
    // The subprotocol has to be set before connecting, because it travels in the upgrade request;
    // the peer reports it in its first line.
    Num("network_set_config", Real(5), Real(id), Str("chat"));
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/echo?x=1";
    // The port argument is 0 because the URL already carries the port.
    ASSERT_EQ(Num("network_connect_raw", Real(id), Str(url.c_str()), Real(0)), 0);
    EXPECT_EQ(peer.ReadLine(), "path /echo?x=1 protocol chat");
    // The options value picks the message kind, 2 for the text rows and 1 for the binary ones, and
    // the event reports the reply's kind with the same numbers. The explicit length 3 is needed
    // because the string would otherwise end at its leading zero byte. 70000 bytes exceed 65535,
    // the most a 16-bit frame length can state, so that row needs the 64-bit form. The reply
    // "abcdef" must come as one event.
    struct Case {
        std::string payload;
        double options;
        std::string reply;
        double messageType;
    } cases[] = {
        {"hello", 2, "hello", 2},
        {std::string("\0\1\2", 3), 1, std::string("\0\1\2", 3), 1},
        {std::string(70000, 'w'), 1, std::string(70000, 'w'), 1},
        {"fragments", 2, "abcdef", 2},
    };
    for (const Case& c : cases) {
        events.clear();
        EXPECT_EQ(Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf(c.payload)),
                      Real(double(c.payload.size())), Real(c.options)),
                  double(c.payload.size()));
        ASSERT_TRUE(PumpEvents(1)) << c.payload.substr(0, 10);
        EXPECT_TRUE(events[0].Text() == c.reply) << c.payload.substr(0, 10);
        EXPECT_EQ(events[0]["message_type"], c.messageType);
        EXPECT_EQ(events[0]["id"], id);
        // Messages on a client WebSocket carry no peer address, unlike datagrams: the ip is empty
        // and the port 0.
        EXPECT_EQ(events[0].texts.at("ip"), "");
        EXPECT_EQ(events[0]["port"], 0);
    }
    // The server's ping was answered.
    EXPECT_EQ(peer.ReadLine(), "pong ping");
    // The server's close is answered with its code, and the client ends the connection.
    Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf("close")), Real(5), Real(2));
    ASSERT_TRUE(Pump(
        [&] { return TakeConsole().find("Lost connection to 127.0.0.1") != std::string::npos; }));
    EXPECT_EQ(peer.ReadLine(), "close 1000 closed True");
    // After the connection is lost the socket id can still be passed to a send, which fails with
    // -1 and a console message.
    EXPECT_EQ(
        Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf("late")), Real(4), Real(2)),
        -1);
    EXPECT_NE(TakeConsole().find("Attempted to send packet on closed WebSocket"),
              std::string::npos);
}

TEST_F(NetTest, TheWebSocketClientReadsASplitAnswerAndRefusesAContinuationWithoutAMessage) {
    CPythonPeer peer;
    const int32_t port = StartServer(peer, {"ws-server", "split"});
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    const double id = Num("network_create_socket", Real(6));
    ASSERT_EQ(Num("network_connect_raw", Real(id), Str(url.c_str()), Real(0)), 0);
    // No subprotocol was set on this socket, so the peer reports "-".
    EXPECT_EQ(peer.ReadLine(), "path / protocol -");
    Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf("hello")), Real(5), Real(2));
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(events[0].Text(), "hello");
    // The peer's lines come in order, so the pong has to be read before the close line further
    // down.
    EXPECT_EQ(peer.ReadLine(), "pong ping");
    events.clear();
    // Output up to here is discarded, so that the search below finds only what the orphan frame
    // causes.
    TakeConsole();
    // A continuation frame with no message started is refused with a protocol error.
    Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf("orphan")), Real(6), Real(2));
    ASSERT_TRUE(Pump([&] {
        return TakeConsole().find("continuation frame without a message") != std::string::npos;
    }));
    EXPECT_EQ(peer.ReadLine(), "close 1002 closed True");
    // The refused frame must not surface as a message; the list was emptied before it was
    // requested.
    EXPECT_TRUE(events.empty());
}

TEST_F(NetTest, TheWebSocketClientTalksToPythonsWebsocketsServer) {
    CPythonPeer peer;
    const int32_t port = StartServer(peer, {"wslib-server"});
    const double id = Num("network_create_socket", Real(6));
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    ASSERT_EQ(Num("network_connect_raw", Real(id), Str(url.c_str()), Real(0)), 0);
    struct Case {
        std::string payload;
        double options;
        std::string reply;
        double messageType;
    } cases[] = {
        {"hello", 2, "hello", 2},
        {std::string("\0\1\2", 3), 1, std::string("\0\1\2", 3), 1},
        {std::string(70000, 'w'), 1, std::string(70000, 'w'), 1},
        {"fragments", 2, "abcdef", 2},
    };
    for (const Case& c : cases) {
        events.clear();
        // The same four exchanges as with the hand-driven peer, now against an independent
        // implementation of the protocol.
        Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf(c.payload)),
            Real(double(c.payload.size())), Real(c.options));
        ASSERT_TRUE(PumpEvents(1)) << c.payload.substr(0, 10);
        EXPECT_TRUE(events[0].Text() == c.reply) << c.payload.substr(0, 10);
        EXPECT_EQ(events[0]["message_type"], c.messageType);
    }
    // The library's close is answered at once (it would wait two seconds for none).
    Num("network_send_raw", Real(id), Ref(REF_TAG_BUFFER, BufferOf("close")), Real(5), Real(2));
    ASSERT_TRUE(Pump(
        [&] { return TakeConsole().find("Lost connection to 127.0.0.1") != std::string::npos; }));
    EXPECT_EQ(peer.ReadLine(), "close answered 1000");
}

TEST_F(NetTest, ARawWebSocketServerTalksToPythonsWebsocketsClient) {
    const int32_t port = FreePort();
    const double server = Num("network_create_server_raw", Real(6), Real(port), Real(4));
    ASSERT_GE(server, 0);
    CPythonPeer client;
    std::string error;
    // The peer dials in by itself, so the server has to be listening before it starts.
    ASSERT_TRUE(StartPeer(client, {"wslib-client", std::to_string(port)}, &error)) << error;
    // Four events are due: one connect and three messages.
    ASSERT_TRUE(PumpEvents(4, 10000));
    EXPECT_EQ(events[0]["type"], 1);
    // A connect event names the new connection in "socket". Later messages carry that number as
    // their "id", and sends to this client use it too.
    const double connection = events[0]["socket"];
    const std::pair<std::string, double> messages[] = {
        {"hello", 2}, {std::string("\1\2", 2), 1}, {"one two", 2}};
    for (size_t i = 0; i < 3; ++i) {
        // Index 0 is the connect event, so message i sits at i + 1.
        EXPECT_EQ(events[i + 1]["type"], 3);
        EXPECT_EQ(events[i + 1]["id"], connection);
        EXPECT_TRUE(events[i + 1].Text() == messages[i].first) << i;
        EXPECT_EQ(events[i + 1]["message_type"], messages[i].second) << i;
    }
    // The ping may come in a later read than the messages: the frames below answer it, so the
    // client's lines are read only after them.
    Num("network_send_raw", Real(connection), Ref(REF_TAG_BUFFER, BufferOf("welcome")), Real(7),
        Real(2));
    // The client's close is answered and the connection ends: the client has left.
    ASSERT_TRUE(Pump([&] { return OfType(2).size() == 1; }, 10000));
    EXPECT_EQ(OfType(2)[0]["socket"], connection);
    EXPECT_EQ(client.ReadLine(), "pong");
    EXPECT_EQ(client.ReadLine(), "reply welcome");
    EXPECT_EQ(client.ReadLine(), "close answered 1000");
}

TEST_F(NetTest, TheWebSocketClientFailsOnARefusalOrAFrameTooLong) {
    CPythonPeer refusing;
    const int32_t port = StartServer(refusing, {"ws-server", "refuse"});
    const double id = Num("network_create_socket", Real(6));
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
    // The connect call itself reports the refusal, so there is no event to wait for.
    EXPECT_EQ(Num("network_connect_raw", Real(id), Str(url.c_str()), Real(0)), -1);
    const std::string console = TakeConsole();
    EXPECT_NE(console.find("Bad HTTP response code from server (403)"), std::string::npos);
    // The two texts are matched with their line ends, so each must close a console line of its
    // own.
    EXPECT_NE(console.find("): no entry\n"), std::string::npos) << console;
    EXPECT_NE(console.find("): for you\n"), std::string::npos);

    CPythonPeer echo;
    const int32_t echoPort = StartServer(echo, {"ws-server"});
    const double other = Num("network_create_socket", Real(6));
    const std::string echoUrl = "ws://127.0.0.1:" + std::to_string(echoPort) + "/";
    ASSERT_EQ(Num("network_connect_raw", Real(other), Str(echoUrl.c_str()), Real(0)), 0);
    Num("network_send_raw", Real(other), Ref(REF_TAG_BUFFER, BufferOf("huge")), Real(4), Real(2));
    ASSERT_TRUE(Pump([&] {
        // The announced length is 2 to the 40th power, 1099511627776 bytes. The client must give
        // up on the length alone, without waiting for such a payload.
        return TakeConsole().find("WebSocket frame of 1099511627776 bytes refused") !=
               std::string::npos;
    }));
    EXPECT_TRUE(events.empty());
}

TEST_F(NetTest, ARunnerClientAndServerTalkOverWebSocketThroughTheHandshake) {
    const int32_t port = FreePort();
    const double server = Num("network_create_server", Real(6), Real(port), Real(4));
    const double client = Num("network_create_socket", Real(6));
    const std::string url = "ws://127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(Num("network_connect", Real(client), Str(url.c_str()), Real(0)), 0);
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(events[0]["type"], 1);
    EXPECT_EQ(events[0]["id"], server);
    const double connection = events[0]["socket"];
    events.clear();
    // Both directions are sent before pumping, so the two events may come in either order, and the
    // loop picks the expected text by the receiving id: the client gets "yo", the server's
    // connection "hi".
    Num("network_send_packet", Real(client), Ref(REF_TAG_BUFFER, BufferOf("hi")), Real(2));
    Num("network_send_packet", Real(connection), Ref(REF_TAG_BUFFER, BufferOf("yo")), Real(2));
    ASSERT_TRUE(PumpEvents(2));
    for (const NetEvent& e : events) {
        EXPECT_EQ(e["message_type"], 1);
        EXPECT_EQ(e.Text(), e["id"] == client ? "yo" : "hi");
        // The comparison above treats every id other than the client's as the server side, so this
        // pins it to the one connection.
        EXPECT_TRUE(e["id"] == client || e["id"] == connection);
    }
}

TEST_F(NetTest, ARawWebSocketServerReadsFramesAndRefusesBadUpgrades) {
    const int32_t port = FreePort();
    ASSERT_GE(Num("network_create_server_raw", Real(6), Real(port), Real(8)), 0);
    struct Case {
        const char* mode;
        std::vector<std::string> lines;
        const char* console;
        std::vector<double> types;
    } cases[] = {
        {"good",
         {"accept True", "pong 8a0461626364", "close 8 03e8", "closed True", "done"},
         "Connection closed, error code 1000.",
         {1, 3, 3, 2}},
        // Header names in any case, and a request over several writes.
        {"lowercase",
         {"accept True", "pong 8a0461626364", "close 8 03e8", "closed True", "done"},
         "Connection closed, error code 1000.",
         {1, 3, 3, 2}},
        {"split",
         {"accept True", "pong 8a0461626364", "close 8 03e8", "closed True", "done"},
         "Connection closed, error code 1000.",
         {1, 3, 3, 2}},
        {"orphan",
         {"accept True", "refused 8 1002", "closed True"},
         "continuation frame without a message",
         {1}},
        {"nokey", {"closed"}, "WS handshake failed ('Sec-WebSocket-Key' was not sent).", {}},
        {"noconnection", {"closed"}, "WS handshake failed ('Connection' was not sent).", {}},
        {"badconnection",
         {"closed"},
         "WS handshake failed ('Connection' does not contain 'Upgrade').",
         {}},
        {"badupgrade", {"closed"}, "WS handshake failed ('Upgrade' is not 'websocket').", {}},
        {"post", {"closed"}, "WS handshake failed (first packet isn't a HTTP request).", {}},
        {"huge", {"accept True", "closed True"}, "bytes refused", {1}},
        {"silent", {"done"}, "Disconnected", {2}},
    };
    for (const Case& c : cases) {
        // One server handles all rows in turn, so events and console text of the previous client
        // are cleared first. A bad client must also leave the server able to accept the next.
        events.clear();
        TakeConsole();
        CPythonPeer client;
        std::string error;
        ASSERT_TRUE(StartPeer(client, {"ws-client", std::to_string(port), c.mode}, &error));
        ASSERT_TRUE(Pump([&] { return client.Exited(); }, 4000)) << c.mode;
        // The result is ignored on purpose: rows without events pass at once, and a shortfall
        // shows up in the comparison of types below, which also catches extra or misordered
        // events.
        Pump([&] { return events.size() >= c.types.size(); }, 500);
        for (const std::string& line : c.lines)
            EXPECT_EQ(client.ReadLine(), line) << c.mode;
        std::vector<double> types;
        for (const NetEvent& e : events)
            types.push_back(e["type"]);
        EXPECT_EQ(types, c.types) << c.mode;
        EXPECT_NE(TakeConsole().find(c.console), std::string::npos) << c.mode;
        // Only the rows with four events carry messages, at indexes 1 and 2 between connect and
        // disconnect. In the others those indexes may not exist.
        if (c.types.size() != 4) continue;
        EXPECT_EQ(events[1].Text(), "one two three");
        EXPECT_EQ(events[1]["message_type"], 2);
        EXPECT_EQ(events[2].Text(), std::string("\1\2\3"));
        EXPECT_EQ(events[2]["message_type"], 1);
    }
}
