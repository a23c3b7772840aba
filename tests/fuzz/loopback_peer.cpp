// The fuzz targets' loopback peers.
#include "tests/fuzz/loopback_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The code is a parameter because a connect that fails late reports through SO_ERROR, not errno.
[[noreturn]] void Fail(int error) {
    std::fprintf(stderr, "fuzz target: no loopback connection: %s\n", std::strerror(error));
    std::abort();
}

} // namespace

void LoopbackPeer_NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

int LoopbackPeer_Connect(int32_t port) {
    static uint32_t next = 0;
    // Runs from 1 to 62500 and wraps, which keeps both low address bytes within 1 to 251: 1 gives
    // 1 and 2, 250 gives 2 and 1.
    next = next % (250 * 250) + 1;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000000u | (1 + next / 250) << 8 | (1 + next % 250));
    // The source port stays 0, so the system picks a free one.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) Fail(errno);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Non-blocking, so that the fuzzer's timer signal cannot cut the connect short.
    LoopbackPeer_NonBlocking(fd);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        Fail(errno);
    pollfd wait{fd, POLLOUT, 0};
    int ready;
    // A signal restarts the wait with the full five seconds.
    while ((ready = poll(&wait, 1, 5000)) < 0 && errno == EINTR) {
    }
    int error = ready == 1 ? 0 : ETIMEDOUT;
    socklen_t length = sizeof error;
    // A refused connection also ends the poll, so only SO_ERROR tells whether the connect
    // succeeded.
    if (ready == 1) getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) Fail(error);
    return fd;
}

void LoopbackPeer_Close(int fd) {
    // Linger on with zero seconds makes close drop unsent data and send the reset; it must be set
    // before the close.
    const linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close(fd);
}
