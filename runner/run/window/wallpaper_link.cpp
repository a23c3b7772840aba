// The live-wallpaper link on POSIX sockets, polled once per frame and never waited on.
#include "runner/run/window/wallpaper_link.h"

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// Keeps one TCP connection to the loopback address and carries frames made of a 4-byte length,
// lowest byte first, and that many bytes of text. Process reconnects or pings when the interval
// has passed, then receives into m_pending and hands whole messages to the handler through
// Wallpaper_TakeMessages. A negative m_socket stands for no link, and Drop is the way back to that
// state, after which a later Process tries Connect again.
NetworkManager* g_WallpaperLink = nullptr;

namespace {

constexpr const char* kHost = "localhost";
// Measured against Timing_Time, so the 10 s of the header are counted in microseconds.
constexpr int64_t kRetryInterval = 10000000;
constexpr int kReceiveSize = 65536;
constexpr char kPing[] = "{\"type\": \"ping\"}";

// The lowest byte comes first whatever the host's order: bytes 5, 1, 0, 0 give 5 + 256 = 261.
uint32_t ReadLength(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

} // namespace

NetworkManager::NetworkManager(int32_t port, Handler handler)
    : m_port(port), m_handler(std::move(handler)) {
    // Set here too, so the first retry or ping comes a full interval after construction.
    m_lastAttempt = Timing_Time();
    Connect();
}

NetworkManager::~NetworkManager() {
    Drop();
}

void NetworkManager::Drop() {
    if (m_socket >= 0) close(m_socket);
    m_socket = -1;
    // A new connection starts at a message boundary; bytes kept from the old one would be read as
    // its first length.
    m_pending.clear();
}

void NetworkManager::Connect() {
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) return;
    int size = kReceiveSize;
    // Set before connect, because TCP settles its window scaling during the handshake.
    setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    RunnerConsole->Output("Connecting to %s:%i...\n", kHost, m_port);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Copied at once, since the calls inside Output may overwrite errno.
        const int error = errno;
        RunnerConsole->Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n",
                              kHost, m_port, -1, error);
        Drop();
    }
}

int64_t NetworkManager::Send(const char* text, uint32_t length) {
    if (m_socket < 0) return -1;
    // The 16 characters of kPing make a frame of 20 bytes that starts with 16, 0, 0, 0.
    std::vector<uint8_t> frame(4 + size_t(length));
    for (int i = 0; i < 4; ++i)
        frame[size_t(i)] = uint8_t(length >> (8 * i));
    std::memcpy(frame.data() + 4, text, length);
    // MSG_NOSIGNAL turns a write to a closed link into an error result; otherwise SIGPIPE would by
    // default end the process.
    const ssize_t written = send(m_socket, frame.data(), frame.size(), MSG_NOSIGNAL);
    if (written < 0) RunnerConsole->Output("Error sending packet. Error code: %i!\n", errno);
    return written;
}

void NetworkManager::Process() {
    const int64_t now = Timing_Time();
    if (now - m_lastAttempt >= kRetryInterval) {
        m_lastAttempt = now;
        if (m_socket < 0)
            Connect();
        else if (Send(kPing, uint32_t(sizeof kPing - 1)) < 0)
            Drop();
    }
    if (m_socket < 0) return;
    // Bytes of a message not whole yet, or left by a message that raised an error, wait for the
    // next step: dropping them would read the middle of a message as the next length.
    std::vector<uint8_t> chunk(kReceiveSize);
    // The first pass reads nothing and only takes messages left over from an earlier step; later
    // passes receive first.
    for (bool fresh = false;; fresh = true) {
        if (fresh) {
            const ssize_t n = recv(m_socket, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n <= 0) {
                if (n == 0) Drop(); // the companion closed the link
                return;
            }
            RunnerConsole->Output("NetworkManager::Process, read %i bytes.\n", int(n));
            m_pending.insert(m_pending.end(), chunk.begin(), chunk.begin() + n);
        }
        const bool bounded = Wallpaper_TakeMessages(m_pending, [&](const std::string& text) {
            RunnerConsole->Output("NetworkManager::Process, processing message of %i bytes: %s.\n",
                                  int(text.size()), text.c_str());
            m_handler(text);
        });
        if (!bounded) {
            RunnerConsole->Output("NetworkManager::Process, a message is over the bound of %u "
                                  "bytes; closing the link.\n",
                                  WALLPAPER_MAX_MESSAGE);
            Drop();
        }
        if (m_socket < 0) return;
    }
}

bool Wallpaper_TakeMessages(std::vector<uint8_t>& bytes,
                            const std::function<void(const std::string& text)>& handler) {
    // Each message leaves the bytes before it is handled, so a handler that raises an error does
    // not see it again.
    while (bytes.size() >= 4) {
        const uint32_t length = ReadLength(bytes.data());
        // Tested before the body has arrived, so an oversized length cannot make the buffer grow
        // while waiting for it. Exactly 1048576 bytes still pass.
        if (length > WALLPAPER_MAX_MESSAGE) return false;
        // The loop condition keeps this subtraction from wrapping. With 10 bytes held and a length
        // of 8, 6 < 8 and all 10 stay.
        if (bytes.size() - 4 < length) break;
        const std::string text(reinterpret_cast<const char*>(bytes.data() + 4), length);
        bytes.erase(bytes.begin(), bytes.begin() + 4 + long(length));
        handler(text);
    }
    return true;
}
