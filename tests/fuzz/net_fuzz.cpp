// Fuzz target of the network's receiving sides, on loopback: a peer of this target's own sends
// the input, cut into writes, to the runner's sockets as the frame services them. The first
// byte picks the receiver: a framed TCP server (handshake and packets), a WebSocket server
// (upgrade request and masked frames), a framed TCP client (greeting, confirmation, packets),
// a WebSocket client (upgrade answer and frames; "@ACCEPT@" in the input stands for the key
// the request asks for), a datagram socket (plain or reliable) and a datagram server. The second
// byte gives the number of writes (low two bits) and, for clients and datagram sockets, the raw
// or reliable choice (top bit); a reliable datagram gets its checksum filled in unless bit 6 is
// set. Every connection of an input is closed and its events dropped before the next.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "runner/code/settings/runner_settings.h"
#include "runner/core/util/crc32.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/net/network_update.h"
#include "runner/net/packet_framing.h"
#include "runner/net/reliable_udp.h"
#include "runner/net/socket_table.h"
#include "runner/net/websocket_client.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/loopback_peer.h"

namespace {

enum Mode { TCP_SERVER, WS_SERVER, TCP_CLIENT, WS_CLIENT, UDP_SOCKET, UDP_SERVER, MODE_COUNT };

// Frames run after each write: enough for a loopback write to be read and answered.
constexpr int32_t kFramesPerWrite = 2;

int32_t g_tcpServerPort = 0, g_wsServerPort = 0, g_udpServerPort = 0, g_udpSocketPort = 0;
int32_t g_udpSocket = -1;
int g_listener = -1;
int32_t g_listenerPort = 0;

int32_t PortOf(int fd) {
    sockaddr_in6 a{};
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin6_port);
}

// A free loopback port of the kind.
int32_t FreePort(int kind) {
    const int fd = socket(AF_INET6, kind, 0);
    int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int32_t port = PortOf(fd);
    close(fd);
    return port;
}

sockaddr_in Loopback(int32_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A built-in of up to three number arguments; its number result, -1 for none.
double Number(const char* name, std::initializer_list<double> args) {
    FuzzValue a[3];
    size_t n = 0;
    for (double x : args) {
        a[n].v.val = x;
        a[n].v.kind = VALUE_REAL;
        ++n;
    }
    FuzzValue result;
    bool ok = false;
    if (n == 1)
        ok = Fuzz_Call(name, &result, {&a[0]});
    else if (n == 2)
        ok = Fuzz_Call(name, &result, {&a[0], &a[1]});
    else
        ok = Fuzz_Call(name, &result, {&a[0], &a[1], &a[2]});
    return ok && result.v.Kind() == VALUE_REAL ? result.v.val : -1;
}

double Connect(bool raw, const std::string& host, int32_t port, int32_t socket) {
    FuzzValue id(socket), target(host), at(port), result;
    Fuzz_Call(raw ? "network_connect_raw_async" : "network_connect_async", &result,
              {&id, &target, &at});
    return result.v.Kind() == VALUE_REAL ? result.v.val : -1;
}

// The events the frames posted, dropped with their maps and buffers.
void DropEvents() {
    while (HTTP_REQ_CONTEXT* request = RequestList) {
        if (request->cleanup) {
            DsLock ds;
            request->cleanup(request);
        }
        RequestList_Remove(request);
    }
}

void Frames(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        Network_Update();
    DropEvents();
}

// Reads and forgets what the runner sent.
std::string Drain(int fd) {
    std::string got;
    char bytes[4096];
    ssize_t n;
    while ((n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT)) > 0)
        got.append(bytes, size_t(n));
    return got;
}

bool Setup() {
    Fuzz_Start();
    Fuzz_StopOnAllocationFailures();
    g_RunnerSettings.headless = true;
    CRC32_InitTable();
    InitLFCFunctions();
    Number("network_set_config", {0, 1000});
    g_tcpServerPort = FreePort(SOCK_STREAM);
    g_wsServerPort = FreePort(SOCK_STREAM);
    g_udpServerPort = FreePort(SOCK_DGRAM);
    g_udpSocketPort = FreePort(SOCK_DGRAM);
    if (Number("network_create_server", {0, double(g_tcpServerPort), 8}) < 0 ||
        Number("network_create_server", {6, double(g_wsServerPort), 8}) < 0 ||
        Number("network_create_server", {1, double(g_udpServerPort), 8}) < 0)
        std::abort();
    g_udpSocket = int32_t(Number("network_create_socket_ext", {1, double(g_udpSocketPort)}));
    if (g_udpSocket < 0) std::abort();
    g_listener = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in any = Loopback(0);
    if (bind(g_listener, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        listen(g_listener, 8) != 0)
        std::abort();
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(g_listener, reinterpret_cast<sockaddr*>(&bound), &length);
    g_listenerPort = ntohs(bound.sin_port);
    std::atexit(Network_FreeAllSockets);
    return true;
}

std::vector<std::string> Pieces(const uint8_t* data, size_t size, int32_t count) {
    std::vector<std::string> pieces;
    const size_t step = (size + size_t(count) - 1) / size_t(count);
    for (size_t at = 0; at < size || pieces.empty(); at += step ? step : 1)
        pieces.emplace_back(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
    return pieces;
}

void Send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// A peer that connects to a runner server, then writes.
void ToServer(int32_t port, const std::vector<std::string>& pieces) {
    const int fd = LoopbackPeer_Connect(port);
    Frames(1);
    for (const std::string& piece : pieces) {
        Drain(fd);
        Send(fd, piece);
        Frames(kFramesPerWrite);
    }
    LoopbackPeer_Close(fd);
    Frames(kFramesPerWrite);
}

// The Sec-WebSocket-Accept value for the request's key.
std::string AcceptFor(const std::string& request) {
    static const std::string kField = "Sec-WebSocket-Key: ";
    const size_t at = request.find(kField);
    if (at == std::string::npos) return "";
    const size_t end = request.find("\r\n", at);
    return WebSocket_AcceptKey(request.substr(at + kField.size(), end - at - kField.size()));
}

// A runner client that connects to this target's listener, which answers with the writes.
void ToClient(bool webSocket, bool raw, std::vector<std::string> pieces) {
    const int32_t id = int32_t(Number("network_create_socket", {webSocket ? 6.0 : 0.0}));
    if (id < 0) std::abort();
    const std::string host =
        webSocket ? "ws://127.0.0.1:" + std::to_string(g_listenerPort) + "/fuzz" : "127.0.0.1";
    if (Connect(raw, host, webSocket ? 0 : g_listenerPort, id) < 0) std::abort();
    const int fd = accept(g_listener, nullptr, nullptr);
    if (fd < 0) std::abort();
    LoopbackPeer_NonBlocking(fd);
    std::string request;
    for (int32_t frame = 0; frame < 8 && request.find("\r\n\r\n") == std::string::npos; ++frame) {
        Frames(1);
        request += Drain(fd);
    }
    const std::string accept = webSocket ? AcceptFor(request) : "";
    for (std::string& piece : pieces) {
        for (size_t at; !accept.empty() && (at = piece.find("@ACCEPT@")) != std::string::npos;)
            piece.replace(at, 8, accept);
        Drain(fd);
        Send(fd, piece);
        Frames(kFramesPerWrite);
    }
    LoopbackPeer_Close(fd);
    Frames(kFramesPerWrite);
    Number("network_destroy", {double(id)});
    DropEvents();
}

void Datagrams(int32_t port, bool reliable, bool keepChecksum, std::vector<std::string> pieces) {
    Number("network_set_config", {reliable ? 2.0 : 3.0, double(g_udpSocket)});
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in to = Loopback(port);
    for (std::string& piece : pieces) {
        if (reliable && !keepChecksum && piece.size() >= 8)
            WriteU32(reinterpret_cast<uint8_t*>(piece.data()),
                     CRC32(piece.data() + 4, piece.size() - 4));
        sendto(fd, piece.data(), piece.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
        Frames(kFramesPerWrite);
    }
    close(fd);
    Rely_Reset();
    DropEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size < 2) return 0;
    const int32_t mode = data[0] % MODE_COUNT;
    const bool flag = (data[1] & 0x80) != 0;
    const std::vector<std::string> pieces = Pieces(data + 2, size - 2, 1 + (data[1] & 3));
    switch (mode) {
    case TCP_SERVER:
        ToServer(g_tcpServerPort, pieces);
        break;
    case WS_SERVER:
        ToServer(g_wsServerPort, pieces);
        break;
    case TCP_CLIENT:
        ToClient(false, flag, pieces);
        break;
    case WS_CLIENT:
        ToClient(true, flag, pieces);
        break;
    case UDP_SOCKET:
        Datagrams(g_udpSocketPort, flag, (data[1] & 0x40) != 0, pieces);
        break;
    default:
        Datagrams(g_udpServerPort, false, false, pieces);
        break;
    }
    Fuzz_Collect();
    return 0;
}
