// The socket layer: IPv6 sockets with the dual stack on, addressed by a handle, with the
// Winsock error numbers the runner prints. No POSIX type appears here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using SocketHandle = int64_t;
constexpr SocketHandle kNoSocket = -1;

// An IPv6 address with its port (host order) and scope; IPv4 peers appear IPv4-mapped.
struct NetAddress {
    uint8_t ip[16] = {};
    uint16_t port = 0;
    uint32_t scope = 0;
};

// Winsock error numbers for the conditions the runner tells apart.
constexpr int32_t kSockWouldBlock = 10035;
constexpr int32_t kSockInProgress = 10036;
constexpr int32_t kSockConnRefused = 10061;
constexpr int32_t kSockTimedOut = 10060;

enum SocketKind : int32_t { SOCKET_STREAM = 0, SOCKET_DATAGRAM = 1 };

// The error of the last failing call on this thread, as a Winsock number.
int32_t Sock_LastError();
// A new non-inheritable IPv6 socket of the kind; kNoSocket on failure.
SocketHandle Sock_Open(SocketKind kind);
void Sock_Close(SocketHandle socket);

// Options: 0 on success, else the error number.
int32_t Sock_SetNoDelay(SocketHandle socket, bool on);
int32_t Sock_SetLinger(SocketHandle socket, bool on, int32_t seconds);
int32_t Sock_SetV6Only(SocketHandle socket, bool on);
int32_t Sock_SetNonBlocking(SocketHandle socket, bool on);
int32_t Sock_SetTimeouts(SocketHandle socket, int32_t receiveMs, int32_t sendMs);
int32_t Sock_SetReuseAddress(SocketHandle socket, bool on);
int32_t Sock_SetBroadcast(SocketHandle socket, bool on);
// Joins or leaves the IPv6 group on the interface.
int32_t Sock_SetMulticastGroup(SocketHandle socket, const uint8_t group[16], uint32_t interface,
                               bool join);
// SO_ERROR of the socket; false when it cannot be read.
bool Sock_PendingError(SocketHandle socket, int32_t* error);

// Binds to the any-address on the port: 0 or the error number.
int32_t Sock_BindAny(SocketHandle socket, uint16_t port);
int32_t Sock_Listen(SocketHandle socket, int32_t backlog);
// The accepted handle and the peer, or kNoSocket.
SocketHandle Sock_Accept(SocketHandle socket, NetAddress* peer);
// 0 connected, or the error number (kSockWouldBlock while a non-blocking connect runs).
int32_t Sock_Connect(SocketHandle socket, const NetAddress& address);
bool Sock_PeerAddress(SocketHandle socket, NetAddress* peer);

// Bytes waiting to be read (for a datagram socket, the next datagram); 0 when the call fails.
int32_t Sock_Available(SocketHandle socket);
// recv and send; negative on failure (no signal on a closed peer).
int32_t Sock_Receive(SocketHandle socket, uint8_t* bytes, int32_t size, int32_t flags);
int32_t Sock_Send(SocketHandle socket, const uint8_t* bytes, int32_t length, int32_t flags);
int32_t Sock_ReceiveFrom(SocketHandle socket, uint8_t* bytes, int32_t size, int32_t flags,
                         NetAddress* sender);
int32_t Sock_SendTo(SocketHandle socket, const uint8_t* bytes, int32_t length,
                    const NetAddress& to);

// What a wait on one socket found.
enum SocketReady : int32_t { SOCKET_NONE = 0, SOCKET_READY = 1, SOCKET_FAILED = -1 };
// Waits up to ms (negative: for ever) until the socket can be written (or read when asked for
// reading); SOCKET_FAILED when its error condition is signalled.
SocketReady Sock_WaitOne(SocketHandle socket, bool forWriting, int32_t ms);
// Whether the peer of a stream socket has ended its side (or the connection broke), without
// waiting; bytes it sent before may still be waiting to be read.
bool Sock_PeerClosed(SocketHandle socket);
// Zero-timeout readiness of many sockets for reading: ready[i] set for each readable (or
// closed) one; the number ready, or -1 with the error number in Sock_LastError.
int32_t Sock_PollReadable(const std::vector<SocketHandle>& sockets, std::vector<uint8_t>* ready);

// The addresses of the host, IPv4 ones mapped; false with the lookup error in *error.
bool Sock_Lookup(const char* host, std::vector<NetAddress>* addresses, int32_t* error);
// Numeric text of an IPv6 address (inet_ntop).
std::string Sock_AddressText(const uint8_t ip[16]);
// The interface indices that have an IPv6 link-local address.
std::vector<uint32_t> Sock_LinkLocalInterfaces();
// A watch on the host's network interfaces (links and addresses coming and going), or
// kNoSocket with the error number in Sock_LastError.
SocketHandle Sock_OpenInterfaceWatch();
// Whether the watch has seen a change since the last call; takes every notice waiting,
// without waiting itself.
bool Sock_InterfacesChanged(SocketHandle watch);
