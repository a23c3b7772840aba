// The network built-ins' own checks: their script errors, the socket table's limits, name
// resolution and the shut-down release.
#include "tests/net/net_fixture.h"

#include "runner/net/socket_table.h"

#include <functional>

// Calls the network built-ins by name and checks what a misuse or a failure leaves behind: a
// script error read with TakeError, or a returned code with a console line read with TakeConsole.
// The first two tests keep their calls as lambdas in a table, so each call is made inside the
// loop, after the text left by the one before was taken. The later tests look at how the socket
// table gives out, takes back and releases its slots, and at the address text that names resolve
// to.
TEST_F(NetTest, MisusedBuiltinsRaiseTheirErrors) {
    const double tcp = Num("network_create_socket", Real(0));
    const double udp = Num("network_create_socket", Real(1));
    const int32_t buffer = BufferOf("abc");
    const int32_t port = FreePort();
    const double server = Num("network_create_server", Real(0), Real(port), Real(2));
    struct Case {
        std::function<double()> call;
        const char* error;
    } cases[] = {
        {[&] { return Num("network_create_socket", Real(2)); },
         "Error: Bluetooth not yet implemented"},
        {[&] { return Num("network_create_server", Real(0), Real(0), Real(1015)); },
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {[&] { return Num("network_create_server", Real(0), Real(0), Real(0)); },
         "Maximum number of clients for server cannot be less than 1"},
        {[&] { return Num("network_create_server", Real(7), Real(0), Real(4)); },
         "Error: WSS not yet implemented"},
        {[&] { return Num("network_connect", Real(-1), Str("127.0.0.1"), Real(1)); },
         "Illegal socket index"},
        {[&] {
             return Num("network_send_raw", Real(tcp), Ref(REF_TAG_BUFFER, buffer), Real(3),
                        Real(3));
         },
         "network_send_raw() - Invalid combined use of network_send_binary and "
         "network_send_text"},
        {[&] {
             return Num("network_send_raw", Real(tcp), Ref(REF_TAG_BUFFER, buffer), Real(3),
                        Real(4));
         },
         "network_send_raw() - Invalid 'options' parameter"},
        {[&] {
             return Num("network_send_raw", Real(tcp), Ref(REF_TAG_BUFFER, buffer), Real(3),
                        Real(1));
         },
         "network_send_raw() - Invalid use of network_send_binary option with non-WebSocket "
         "socket"},
        {[&] {
             return Num("network_send_raw", Real(udp), Ref(REF_TAG_BUFFER, buffer), Real(3),
                        Real(2));
         },
         "network_send_raw() - Invalid use of network_send_text option with non-WebSocket "
         "socket"},
        {[&] {
             return Num("network_send_broadcast", Real(udp), Real(port), Ref(REF_TAG_BUFFER, 999),
                        Real(3));
         },
         "Illegal Buffer ID"},
        {[&] { return Num("network_set_config", Real(2), Real(server)); },
         "unable to enable reliable UDP on a server it must be a socket"},
        {[&] { return Num("network_set_config", Real(3), Real(server)); },
         "unable to disable reliable UDP on a server it must be a socket"},
        {[&] { return Num("network_set_config", Real(5), Real(server), Str("x")); },
         "unable to set WS Protocol on a server it must be a socket"},
        {[&] { return Num("network_set_config", Real(8)); },
         "network_set_config : unknown parameter"},
    };
    // The table is built before this loop, but its calls run only here, on the same two sockets,
    // server and buffer. A new case must therefore leave these usable for the cases after it.
    for (Case& c : cases) {
        // Takes whatever error is still waiting, so that a case that raises nothing cannot pass on
        // the text of the case before it.
        TakeError();
        c.call();
        EXPECT_EQ(TakeError(), c.error) << c.error;
    }
    // The limit is inclusive: 1014 clients still make a server, and 1015 in the table above is
    // refused.
    EXPECT_GE(Num("network_create_server", Real(0), Real(FreePort()), Real(1014)), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(NetTest, SendsThatCannotGoOutReturnTheirFailure) {
    const double tcp = Num("network_create_socket", Real(0));
    const double udp = Num("network_create_socket", Real(1));
    const int32_t buffer = BufferOf("abc");
    struct Case {
        std::function<double()> call;
        double result;
        const char* line;
    } cases[] = {
        {[&] {
             return Num("network_send_packet", Real(1000), Ref(REF_TAG_BUFFER, buffer), Real(3));
         },
         -1, ""},
        {[&] { return Num("network_send_packet", Real(tcp), Ref(REF_TAG_BUFFER, 999), Real(3)); },
         -1, ""},
        {[&] {
             return Num("network_send_packet", Real(tcp), Ref(REF_TAG_BUFFER, buffer), Real(3));
         },
         -1, ""},
        {[&] {
             return Num("network_send_broadcast", Real(tcp), Real(9), Ref(REF_TAG_BUFFER, buffer),
                        Real(3));
         },
         -1, "network_send_broadcast - can only send broadcast on UDP sockets"},
        {[&] {
             // The test has made only two sockets, so 77 names none, and the console line must
             // repeat the number that was passed.
             return Num("network_send_broadcast", Real(77), Real(9), Ref(REF_TAG_BUFFER, buffer),
                        Real(3));
         },
         -1, "network_send_broadcast - invalid socket ID specified (77)"},
        {[&] {
             return Num("network_send_udp", Real(udp), Str("127.0.0.1"), Real(9),
                        Ref(REF_TAG_BUFFER, 999), Real(3));
         },
         -1, ""},
        {[&] { return Num("network_connect_raw", Real(tcp), Str("127.0.0.1"), Real(FreePort())); },
         -1, "Connection to 127.0.0.1 failed"},
    };
    for (Case& c : cases) {
        TakeConsole();
        EXPECT_EQ(c.call(), c.result) << c.line;
        EXPECT_NE(TakeConsole().find(c.line), std::string::npos) << c.line;
        EXPECT_EQ(TakeError(), "") << c.line;
    }
}

TEST_F(NetTest, TheTableHandsOutTheLowestFreeSlotUntilItIsFull) {
    // The indices run from 0 to SOCKET_TABLE_SIZE - 1 only if the table starts empty, which relies
    // on the fixture releasing the sockets of each test in its TearDown.
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        ASSERT_EQ(Num("network_create_socket", Real(0)), i);
    // The table is full here. The socket and the server built-in each raise their own wording,
    // "any more" and "anymore", so the two texts cannot be merged into one.
    Num("network_create_socket", Real(0));
    EXPECT_EQ(TakeError(), "Cannot allocate any more sockets");
    Num("network_create_server", Real(0), Real(FreePort()), Real(4));
    EXPECT_EQ(TakeError(), "Cannot allocate anymore sockets");
    // With the other slots taken, slot 5 is the single free one, so the next socket must get
    // exactly that index.
    Call("network_destroy", {&Real(5)});
    EXPECT_EQ(Num("network_create_socket", Real(0)), 5);
    // The table is full again, so 5000 is refused as an index outside it and not as a slot that
    // happens to be free.
    Call("network_destroy", {&Real(5000)});
    EXPECT_NE(TakeConsole().find("FreeSocket: Specified socket 5000 invalid"), std::string::npos);
    Network_FreeAllSockets();
    // The flag and both pointers are checked, since a slot marked free that still held a socket or
    // server would be a leftover of the release.
    for (const SocketSlot& slot : g_SocketTable)
        EXPECT_FALSE(slot.inUse || slot.socket || slot.server);
}

TEST_F(NetTest, ABindThatFailsLeavesTheSlotFree) {
    const int32_t port = FreePort(true);
    const double first = Num("network_create_socket_ext", Real(1), Real(port));
    EXPECT_GE(first, 0);
    // The first socket must stay open until here: the second bind fails only because the port is
    // still held.
    EXPECT_EQ(Num("network_create_socket_ext", Real(1), Real(port)), -1);
    EXPECT_NE(TakeConsole().find("Can't bind port even with SO_REUSEADDR"), std::string::npos);
    // The slot taken for the failed bind must be free again: with the first socket at 0 this one
    // gets 1, not 2. Type 3 can use the same port number while the first socket holds it.
    EXPECT_EQ(Num("network_create_socket_ext", Real(3), Real(port)), first + 1);
}

TEST_F(NetTest, NamesResolveToAddressText) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"localhost", "127.0.0.1"},
                 {"127.0.0.1", "127.0.0.1"},
                 {"::1", "::1"},
                 {"::ffff:10.1.2.3", "10.1.2.3"}};
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(&Call("network_resolve", {&Str(c.name)})->v), c.text) << c.name;
}
