// The socket layer on POSIX sockets: errno values are turned into the Winsock numbers.
#include "platform/socket/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

namespace {

// Puts POSIX socket calls behind one convention: option setters, bind, listen and connect return 0
// or a Winsock error number, while calls that yield a handle or a byte count signal failure in
// that value and leave the number for Sock_LastError. That number is kept per thread and is not
// cleared by success, so it has meaning only right after a failure. Addresses travel as 16 IPv6
// bytes, with IPv4 in mapped form. Receiving does not block; waiting is done apart, through the
// poll functions.
thread_local int32_t t_lastError = 0;

struct ErrnoMap {
    int posix;
    int32_t winsock;
};

// EAGAIN needs no row of its own, as it has the same value as EWOULDBLOCK on Linux.
const ErrnoMap kErrors[] = {
    {EINTR, 10004},      {EBADF, 10009},         {EACCES, 10013},          {EFAULT, 10014},
    {EINVAL, 10022},     {EMFILE, 10024},        {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
    {EALREADY, 10037},   {ENOTSOCK, 10038},      {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041}, {ENOPROTOOPT, 10042},   {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},
    {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049}, {ENETUNREACH, 10051},     {ECONNRESET, 10054},
    {ENOTCONN, 10057},   {ETIMEDOUT, 10060},     {ECONNREFUSED, 10061},    {EHOSTUNREACH, 10065},
    {EPIPE, 10058},
};

// A code without a row passes through unchanged, so callers can also meet plain errno values.
int32_t Winsock(int error) {
    for (const ErrnoMap& e : kErrors)
        if (e.posix == error) return e.winsock;
    return error;
}

// Has to run straight after the failed call, before another call can overwrite errno.
int32_t Fail() {
    t_lastError = Winsock(errno);
    return t_lastError;
}

int Fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

// The options set through here expect an int, so the callers' bool arguments are widened to 0 or
// 1.
int32_t SetInt(SocketHandle socket, int level, int name, int value) {
    return setsockopt(Fd(socket), level, name, &value, sizeof value) == 0 ? 0 : Fail();
}

sockaddr_in6 ToSockaddr(const NetAddress& a) {
    sockaddr_in6 s{};
    s.sin6_family = AF_INET6;
    std::memcpy(&s.sin6_addr, a.ip, 16);
    s.sin6_port = htons(a.port);
    s.sin6_scope_id = a.scope;
    return s;
}

// An IPv4 address becomes its mapped form: two FF bytes at 10 and 11, then the four address bytes.
// Other families return false and leave the result at its defaults.
bool FromSockaddr(const sockaddr* s, NetAddress* a) {
    *a = NetAddress{};
    if (s->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(s);
        std::memcpy(a->ip, &v6->sin6_addr, 16);
        a->port = ntohs(v6->sin6_port);
        a->scope = v6->sin6_scope_id;
        return true;
    }
    if (s->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(s);
        a->ip[10] = a->ip[11] = 0xFF;
        std::memcpy(a->ip + 12, &v4->sin_addr, 4);
        a->port = ntohs(v4->sin_port);
        return true;
    }
    return false;
}

} // namespace

int32_t Sock_LastError() {
    return t_lastError;
}

SocketHandle Sock_Open(SocketKind kind) {
    // The close-on-exec flag keeps the descriptor from passing to programs this process starts.
    int fd = socket(AF_INET6, (kind == SOCKET_STREAM ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC,
                    kind == SOCKET_STREAM ? 0 : IPPROTO_UDP);
    if (fd < 0) {
        Fail();
        return kNoSocket;
    }
    return fd;
}

void Sock_Close(SocketHandle socket) {
    if (socket != kNoSocket) close(Fd(socket));
}

int32_t Sock_SetNoDelay(SocketHandle socket, bool on) {
    return SetInt(socket, IPPROTO_TCP, TCP_NODELAY, on);
}

int32_t Sock_SetLinger(SocketHandle socket, bool on, int32_t seconds) {
    // On with 0 seconds makes close drop unsent data and reset a TCP connection; when off, close
    // returns at once and the system goes on sending.
    linger l{on ? 1 : 0, seconds};
    return setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &l, sizeof l) == 0 ? 0 : Fail();
}

int32_t Sock_SetV6Only(SocketHandle socket, bool on) {
    return SetInt(socket, IPPROTO_IPV6, IPV6_V6ONLY, on);
}

int32_t Sock_SetNonBlocking(SocketHandle socket, bool on) {
    // The current flags are read first so that the others survive the change.
    int flags = fcntl(Fd(socket), F_GETFL, 0);
    if (flags < 0) return Fail();
    flags = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
    return fcntl(Fd(socket), F_SETFL, flags) == 0 ? 0 : Fail();
}

int32_t Sock_SetTimeouts(SocketHandle socket, int32_t receiveMs, int32_t sendMs) {
    // The milliseconds are split into seconds and microseconds: 1500 becomes 1 and 500000. A zero
    // time means no limit.
    timeval r{receiveMs / 1000, (receiveMs % 1000) * 1000};
    if (setsockopt(Fd(socket), SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) != 0) return Fail();
    timeval s{sendMs / 1000, (sendMs % 1000) * 1000};
    return setsockopt(Fd(socket), SOL_SOCKET, SO_SNDTIMEO, &s, sizeof s) == 0 ? 0 : Fail();
}

int32_t Sock_SetReuseAddress(SocketHandle socket, bool on) {
    return SetInt(socket, SOL_SOCKET, SO_REUSEADDR, on);
}

int32_t Sock_SetBroadcast(SocketHandle socket, bool on) {
    return SetInt(socket, SOL_SOCKET, SO_BROADCAST, on);
}

int32_t Sock_SetMulticastGroup(SocketHandle socket, const uint8_t group[16], uint32_t interface,
                               bool join) {
    ipv6_mreq request{};
    std::memcpy(&request.ipv6mr_multiaddr, group, 16);
    // Index 0 leaves the choice of interface to the system.
    request.ipv6mr_interface = interface;
    return setsockopt(Fd(socket), IPPROTO_IPV6, join ? IPV6_JOIN_GROUP : IPV6_LEAVE_GROUP, &request,
                      sizeof request) == 0
               ? 0
               : Fail();
}

// Reading SO_ERROR also clears it, so a connect's outcome can be fetched once. False means the
// query itself failed, and the error is then left untouched.
bool Sock_PendingError(SocketHandle socket, int32_t* error) {
    int value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &value, &length) != 0) return false;
    *error = value ? Winsock(value) : 0;
    return true;
}

int32_t Sock_BindAny(SocketHandle socket, uint16_t port) {
    NetAddress any;
    // Port 0 lets the system pick a free one.
    any.port = port;
    sockaddr_in6 s = ToSockaddr(any);
    return bind(Fd(socket), reinterpret_cast<sockaddr*>(&s), sizeof s) == 0 ? 0 : Fail();
}

int32_t Sock_Listen(SocketHandle socket, int32_t backlog) {
    return listen(Fd(socket), backlog) == 0 ? 0 : Fail();
}

SocketHandle Sock_Accept(SocketHandle socket, NetAddress* peer) {
    sockaddr_storage s{};
    socklen_t length = sizeof s;
    // On Linux the new socket does not inherit non-blocking mode from the listening one, so it has
    // to be set again where wanted.
    int fd = accept4(Fd(socket), reinterpret_cast<sockaddr*>(&s), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        Fail();
        return kNoSocket;
    }
    FromSockaddr(reinterpret_cast<sockaddr*>(&s), peer);
    return fd;
}

// On a non-blocking socket a connect under way returns 10036, which is not yet a failure: wait for
// writing with Sock_WaitOne, then read the outcome with Sock_PendingError.
int32_t Sock_Connect(SocketHandle socket, const NetAddress& address) {
    sockaddr_in6 s = ToSockaddr(address);
    return connect(Fd(socket), reinterpret_cast<sockaddr*>(&s), sizeof s) == 0 ? 0 : Fail();
}

bool Sock_PeerAddress(SocketHandle socket, NetAddress* peer) {
    sockaddr_storage s{};
    socklen_t length = sizeof s;
    if (getpeername(Fd(socket), reinterpret_cast<sockaddr*>(&s), &length) != 0) return false;
    return FromSockaddr(reinterpret_cast<sockaddr*>(&s), peer);
}

int32_t Sock_Available(SocketHandle socket) {
    int count = 0;
    // A failed query reads as 0, the same as no data waiting.
    return ioctl(Fd(socket), FIONREAD, &count) == 0 ? count : 0;
}

// On a stream, 0 for a non-zero size means the peer has finished sending. With nothing waiting the
// result is -1 and the last error is 10035.
int32_t Sock_Receive(SocketHandle socket, uint8_t* bytes, int32_t size, int32_t flags) {
    ssize_t n = recv(Fd(socket), bytes, size_t(size), flags | MSG_DONTWAIT);
    if (n < 0) Fail();
    return int32_t(n);
}

int32_t Sock_Send(SocketHandle socket, const uint8_t* bytes, int32_t length, int32_t flags) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
    // process by default. The count may be less than the length on a non-blocking stream.
    ssize_t n = send(Fd(socket), bytes, size_t(length), flags | MSG_NOSIGNAL);
    if (n < 0) Fail();
    return int32_t(n);
}

int32_t Sock_ReceiveFrom(SocketHandle socket, uint8_t* bytes, int32_t size, int32_t flags,
                         NetAddress* sender) {
    sockaddr_storage s{};
    socklen_t length = sizeof s;
    // A datagram longer than the buffer is cut to size and its rest is lost.
    ssize_t n = recvfrom(Fd(socket), bytes, size_t(size), flags | MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&s), &length);
    if (n < 0) {
        Fail();
        return int32_t(n);
    }
    // Where the system supplies no address, as on a TCP stream, the zeroed family matches neither
    // kind and the sender is left at its defaults.
    if (!FromSockaddr(reinterpret_cast<sockaddr*>(&s), sender)) *sender = NetAddress{};
    return int32_t(n);
}

int32_t Sock_SendTo(SocketHandle socket, const uint8_t* bytes, int32_t length,
                    const NetAddress& to) {
    sockaddr_in6 s = ToSockaddr(to);
    ssize_t n = sendto(Fd(socket), bytes, size_t(length), MSG_NOSIGNAL,
                       reinterpret_cast<sockaddr*>(&s), sizeof s);
    if (n < 0) Fail();
    return int32_t(n);
}

// A negative time waits without limit and 0 only looks. A timeout and a failed poll both give
// SOCKET_NONE. When waiting to read, an error or hang-up counts as ready, because the next receive
// will report it.
SocketReady Sock_WaitOne(SocketHandle socket, bool forWriting, int32_t ms) {
    pollfd p{Fd(socket), short(forWriting ? POLLOUT : POLLIN), 0};
    int n = poll(&p, 1, ms < 0 ? -1 : ms);
    if (n <= 0) return SOCKET_NONE;
    if (forWriting && (p.revents & (POLLERR | POLLHUP))) return SOCKET_FAILED;
    return SOCKET_READY;
}

// The peer's end shows even while received data is still unread, so true does not mean there is
// nothing left to read.
bool Sock_PeerClosed(SocketHandle socket) {
    pollfd p{Fd(socket), short(POLLIN | POLLRDHUP), 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

int32_t Sock_PollReadable(const std::vector<SocketHandle>& sockets, std::vector<uint8_t>* ready) {
    std::vector<pollfd> fds(sockets.size());
    for (size_t i = 0; i < sockets.size(); ++i)
        fds[i] = {Fd(sockets[i]), POLLIN, 0};
    // Cleared before the poll, so a failure leaves a full-length list of zeros.
    ready->assign(sockets.size(), 0);
    int n = poll(fds.data(), fds.size(), 0);
    if (n < 0) return Fail(), -1;
    for (size_t i = 0; i < sockets.size(); ++i)
        (*ready)[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    // A descriptor that is not open is counted here though its flag stays 0, so the count can
    // exceed the number of flags set.
    return n;
}

// On failure the error is the resolver's own code, neither a Winsock number nor available from
// Sock_LastError, and the list is empty.
bool Sock_Lookup(const char* host, std::vector<NetAddress>* addresses, int32_t* error) {
    addrinfo hints{};
    hints.ai_flags = AI_ALL | AI_ADDRCONFIG;
    addrinfo* results = nullptr;
    int rc = getaddrinfo(host, nullptr, &hints, &results);
    addresses->clear();
    if (rc != 0) {
        *error = rc;
        return false;
    }
    // The hints name no socket type, so one address can come back once per type; repeats are kept.
    for (addrinfo* r = results; r; r = r->ai_next) {
        NetAddress a;
        if (FromSockaddr(r->ai_addr, &a)) addresses->push_back(a);
    }
    freeaddrinfo(results);
    *error = 0;
    return true;
}

// Mapped IPv4 addresses print with their last four bytes in dotted form. The scope is not part of
// the text.
std::string Sock_AddressText(const uint8_t ip[16]) {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, ip, text, sizeof text);
    return text;
}

std::vector<uint32_t> Sock_LinkLocalInterfaces() {
    // An interface can have several link-local addresses; the set lists its index once and in
    // rising order.
    std::set<uint32_t> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET6) continue;
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
        if (IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr)) found.insert(if_nametoindex(i->ifa_name));
    }
    freeifaddrs(list);
    return {found.begin(), found.end()};
}

SocketHandle Sock_OpenInterfaceWatch() {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        Fail();
        return kNoSocket;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // The kernel then queues a notice when a link changes or an IPv6 address is added or removed.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV6_IFADDR;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The error is saved before close, which may change errno.
        Fail();
        close(fd);
        return kNoSocket;
    }
    return fd;
}

// Empties the queue without waiting, so a burst of notices is reported once and the next call
// starts afresh. The contents are not examined, so a cut-off notice does no harm.
bool Sock_InterfacesChanged(SocketHandle watch) {
    bool changed = false;
    uint8_t notice[8192];
    for (;;) {
        const ssize_t n = recv(Fd(watch), notice, sizeof notice, MSG_DONTWAIT);
        if (n > 0) {
            changed = true;
        } else if (n < 0 && errno == ENOBUFS) {
            // Notices were lost: something changed.
            changed = true;
        } else if (n < 0 && errno == EINTR) {
            // A signal says nothing about the queue, so the read is repeated.
            continue;
        } else {
            return changed;
        }
    }
}
