// The WebSocket client: the HTTP upgrade and the frames, on a non-blocking socket of its own
// that the frame polls, over TLS for secure URLs. Every length from the server is bounded.
#include "runner/net/websocket_client.h"

#include <cctype>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "platform/socket/tls.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/base64.h"
#include "runner/data/digest/sha1.h"
#include "runner/net/net_address.h"
#include "runner/net/websocket_limits.h"

// Runs the client end of a WebSocket connection. Progress carries it through its phases, from the
// TCP connect and optional TLS handshake to the upgrade request, its answer and the frames, and it
// advances only inside the public polling calls. Outgoing bytes wait in m_out until Flush can
// write them, and incoming bytes gather in m_in until ReadResponse or ReadFrames can parse them. A
// failure before the upgrade completes ends in FAILED, while a later loss only sets m_closed. The
// accept key computed here is what the client expects back and what the server side answers with.
std::string WebSocket_AcceptKey(const std::string& key) {
    static const char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, key.data(), key.size());
    // The minus one leaves the terminating zero out of the hash.
    SHA1_Input(&context, kGuid, sizeof kGuid - 1);
    SHA1_Result(&context);
    uint8_t digest[20];
    // Each hash word gives its most significant byte first: i = 5 takes word 1 shifted right by
    // 16, its second byte.
    for (int i = 0; i < 20; ++i)
        digest[i] = uint8_t(context.hash[i / 4] >> (24 - 8 * (i % 4)));
    char text[32];
    Base64_Encode(digest, 20, text, sizeof text);
    return text;
}

namespace {

// The longest HTTP answer to the upgrade request that is read.
constexpr size_t kMaxResponse = 16384;
// The error code of a secure connection that could not be set up.
constexpr uint32_t kSecureFailure = 12175;
// Results of ReadSome and WriteSome besides the bytes moved and 0 (the server closed).
constexpr int32_t kWait = -1;
constexpr int32_t kBroken = -2;

// A plain URL skips SECURING. READING_BODY is entered only when the status is not 101, and it
// leads to FAILED.
enum Phase { CONNECTING, SECURING, SENDING_REQUEST, READING_RESPONSE, READING_BODY, OPEN, FAILED };

// The cast matters: std::tolower is undefined for negative values other than EOF, and a plain char
// above 127 can be negative.
std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The values of every header line of that name (names are case-insensitive), without the blanks
// around them.
std::vector<std::string> HeaderValues(const std::string& headers, const char* name) {
    std::vector<std::string> values;
    const std::string wanted = Lower(name);
    size_t at = headers.find("\r\n");
    while (at != std::string::npos) {
        const size_t start = at + 2, end = headers.find("\r\n", start);
        const std::string line = headers.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos && Lower(line.substr(0, colon)) == wanted) {
            // "Upgrade:  websocket " yields "websocket". A value of blanks alone leaves first at
            // npos and is kept as an empty string.
            const size_t first = line.find_first_not_of(" \t", colon + 1);
            const size_t last = line.find_last_not_of(" \t");
            values.push_back(first == std::string::npos ? ""
                                                        : line.substr(first, last - first + 1));
        }
        at = end;
    }
    return values;
}

// Whether a header of that name holds the token, case-insensitively.
bool HeaderHas(const std::string& headers, const char* name, const char* token) {
    // The token may sit anywhere in the value, so "keep-alive, Upgrade" satisfies "upgrade".
    for (const std::string& value : HeaderValues(headers, name))
        if (Lower(value).find(Lower(token)) != std::string::npos) return true;
    return false;
}

// Compares case-sensitively, unlike HeaderHas, because upper and lower case are different digits
// in Base64.
bool HeaderIs(const std::string& headers, const char* name, const std::string& exact) {
    for (const std::string& value : HeaderValues(headers, name))
        if (value == exact) return true;
    return false;
}

class CWebSocketClient final : public WebSocketClient {
  public:
    CWebSocketClient(int32_t socketId, const WebSocketURL& url, const std::string* subprotocol)
        : m_id(socketId), m_url(url) {
        if (subprotocol) m_subprotocol = *subprotocol;
        Start();
    }
    ~CWebSocketClient() override { CloseHandle(); }

    int32_t PollConnectState() override {
        Progress();
        return State();
    }

    int32_t WaitForConnection(int32_t ms) override {
        // The clock counts in microseconds here, so ms is scaled by 1000 and back. The division
        // drops a remainder below one millisecond, which then counts as expired.
        const int64_t deadline = Timing_Time() + int64_t(ms) * 1000;
        for (;;) {
            Progress();
            if (State() != 0) return State();
            const int64_t left = (deadline - Timing_Time()) / 1000;
            // Progress has already run by now, so even ms = 0 advances the connection once.
            if (ms >= 0 && left <= 0) return 0;
            // Waits are cut into slices: 120 ms is spent as at most 50, 50 and 20. A negative ms
            // never expires and keeps waiting 50 at a time.
            Sock_WaitOne(m_handle, WaitsToWrite(), ms < 0 ? 50 : int32_t(left < 50 ? left : 50));
        }
    }

    bool Send(const uint8_t* bytes, int32_t count, bool text) override {
        if (m_closed) {
            DebugConsole->Output("Attempted to send packet on closed WebSocket\n");
            return false;
        }
        if (m_phase != OPEN) return false;
        // The frame joins m_out behind whatever is still unsent, so true means accepted, not
        // delivered. What the socket does not take now goes out from a later Progress.
        QueueFrame(text ? 1 : 2, bytes, size_t(count));
        Flush();
        return m_phase == OPEN;
    }

    bool Receive(const uint8_t** bytes, int32_t* count, bool* text) override {
        Progress();
        if (m_phase != OPEN && m_messages.empty()) return false;
        if (m_messages.empty()) return false;
        // Moving the bytes into m_delivered keeps the returned pointer valid after the queue entry
        // is popped, until another message replaces them.
        m_delivered = std::move(m_messages.front().bytes);
        *text = m_messages.front().text;
        m_messages.pop_front();
        *bytes = m_delivered.data();
        *count = int32_t(m_delivered.size());
        return true;
    }

    // Can be true while messages are still queued; Receive goes on handing those out.
    bool HasClosed() override { return m_closed; }

  private:
    struct Message {
        std::vector<uint8_t> bytes;
        bool text;
    };

    // Stays 1 after a loss, because Lost does not change m_phase.
    int32_t State() const { return m_phase == OPEN ? 1 : m_phase == FAILED ? 2 : 0; }

    // A finished non-blocking connect shows as the socket becoming writable. The TLS handshake may
    // need either direction, so the session is asked.
    bool WaitsToWrite() const {
        if (m_phase == SECURING) return !Tls_WantsRead(m_tls);
        return m_phase == CONNECTING || m_phase == SENDING_REQUEST;
    }

    // Opens the socket and starts the non-blocking connect.
    void Start() {
        NetAddress address;
        if (!Network_ResolveAddress(m_url.host.c_str(), &address))
            return FailWith("Socket(%d): WebSocket connection failed (error code %u)\n",
                            uint32_t(g_networkLastError));
        address.port = m_url.port;
        m_handle = Sock_Open(SOCKET_STREAM);
        if (m_handle == kNoSocket)
            return FailWith("Socket(%d): Error opening WinHTTP session (error code %u)\n",
                            uint32_t(Sock_LastError()));
        Sock_SetV6Only(m_handle, false);
        Sock_SetNoDelay(m_handle, true);
        // Has to come before Sock_Connect, or the connect itself could stall the frame.
        Sock_SetNonBlocking(m_handle, true);
        const int32_t rc = Sock_Connect(m_handle, address);
        // In progress and would block are the normal start of a non-blocking connect. Progress
        // finds out later how it ended, also when it succeeded at once.
        if (rc != 0 && rc != kSockInProgress && rc != kSockWouldBlock)
            return FailWith("Socket(%d): WebSocket connection failed (error code %u)\n",
                            uint32_t(rc));
        m_phase = CONNECTING;
    }
    void Fail() {
        m_phase = FAILED;
        CloseHandle();
    }
    void FailWith(const char* format, uint32_t code) {
        DebugConsole->Output(format, m_id, code);
        Fail();
    }
    // The TLS session goes first because it runs over the handle. Both fields are reset because
    // the destructor comes here again after Fail or Abort, and nothing may be closed twice.
    void CloseHandle() {
        Tls_Close(m_tls);
        m_tls = nullptr;
        Sock_Close(m_handle);
        m_handle = kNoSocket;
    }

    // The phases are tested in order by separate ifs, so one call can pass through several of
    // them. Each test reads m_phase afresh because the step before may have failed.
    void Progress() {
        if (m_phase == CONNECTING) {
            const SocketReady ready = Sock_WaitOne(m_handle, true, 0);
            int32_t error = 0;
            if (ready == SOCKET_NONE) return;
            // Being ready does not mean being connected: a refused connect also ends the wait, so
            // the pending socket error has to be read.
            if (ready == SOCKET_FAILED || !Sock_PendingError(m_handle, &error) || error)
                return FailWith("Socket(%d): WebSocket connection failed (error code %u)\n",
                                uint32_t(error));
            if (!m_url.secure) {
                StartRequest();
            } else if (!StartTls()) {
                return;
            }
        }
        if (m_phase == SECURING) Secure();
        if (m_phase == SENDING_REQUEST) {
            Flush();
            // Flush may have failed the connection, so the phase is tested again. A partly written
            // request stays in this phase until m_out is empty.
            if (m_phase == SENDING_REQUEST && m_out.empty()) m_phase = READING_RESPONSE;
        }
        if (m_phase == READING_RESPONSE || m_phase == READING_BODY) ReadResponse();
        if (m_phase == OPEN) {
            Flush();
            ReadFrames();
        }
    }

    bool StartTls() {
        std::string reason;
        m_tls = Tls_Open(m_handle, m_url.host.c_str(), &reason);
        if (!m_tls) {
            FailSecure(reason);
            return false;
        }
        m_phase = SECURING;
        return true;
    }

    void Secure() {
        std::string reason;
        const TlsStatus status = Tls_Handshake(m_tls, &reason);
        if (status == TLS_DONE) return StartRequest();
        // With neither result the phase stays SECURING, and the next Progress continues the
        // handshake.
        if (status == TLS_FAILED) FailSecure(reason);
    }

    void FailSecure(const std::string& reason) {
        DebugConsole->Output("Socket(%d): WebSocket connection failed (error code %u)\n", m_id,
                             kSecureFailure);
        DebugConsole->Output("Socket(%d): %s\n", m_id, reason.c_str());
        Fail();
    }

    // Brings TLS and plain reads to one convention. kWait is no error: the caller keeps its state
    // and tries again on a later poll.
    int32_t ReadSome(uint8_t* bytes, int32_t size) {
        if (m_tls) {
            const int32_t n = Tls_Receive(m_tls, bytes, size);
            return n == kTlsWait ? kWait : n == kTlsBroken ? kBroken : n;
        }
        const int32_t n = Sock_Receive(m_handle, bytes, size, 0);
        if (n >= 0) return n;
        return Sock_LastError() == kSockWouldBlock ? kWait : kBroken;
    }

    int32_t WriteSome(const uint8_t* bytes, int32_t length) {
        if (m_tls) {
            const int32_t n = Tls_Send(m_tls, bytes, length);
            return n == kTlsWait ? kWait : n <= 0 ? kBroken : n;
        }
        const int32_t n = Sock_Send(m_handle, bytes, length, 0);
        if (n >= 0) return n;
        return Sock_LastError() == kSockWouldBlock ? kWait : kBroken;
    }

    void StartRequest() {
        static std::mt19937 random{std::random_device{}()};
        // 16 bytes become 24 Base64 characters, which fit key with the terminator. m_key keeps
        // them because ReadResponse checks the server's accept value against them.
        uint8_t nonce[16];
        for (uint8_t& b : nonce)
            b = uint8_t(random());
        char key[32];
        Base64_Encode(nonce, 16, key, sizeof key);
        m_key = key;
        std::string request = "GET " + m_url.path + " HTTP/1.1\r\nHost: " + m_url.host + ":" +
                              std::to_string(m_url.port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: " +
                              m_key + "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: Ludoforge\r\n";
        if (!m_subprotocol.empty()) request += "Sec-WebSocket-Protocol: " + m_subprotocol + "\r\n";
        request += "\r\n";
        m_out.assign(request.begin(), request.end());
        m_phase = SENDING_REQUEST;
    }

    // Reads what is waiting into m_in; false when the server closed or the read failed.
    bool ReadAvailable(size_t bound) {
        uint8_t chunk[4096];
        for (;;) {
            const int32_t n = ReadSome(chunk, sizeof chunk);
            if (n == kWait) return true;
            if (n <= 0) return false;
            m_in.insert(m_in.end(), chunk, chunk + n);
            // Tested after the append, so a call can take a chunk even when m_in is already past
            // the bound. The rest stays unread until the next call.
            if (m_in.size() > bound) return true;
        }
    }

    void PrintBody() {
        std::string body(m_in.begin() + long(m_bodyStart), m_in.end());
        size_t at = 0;
        while (at < body.size()) {
            size_t end = body.find('\n', at);
            if (end == std::string::npos) end = body.size();
            DebugConsole->Output("Socket(%d): %s\n", m_id, body.substr(at, end - at).c_str());
            at = end + 1;
        }
    }

    // Looks at the whole of m_in each time, since the answer may arrive in pieces over several
    // polls.
    void ReadResponse() {
        const bool open = ReadAvailable(kMaxResponse);
        if (m_phase == READING_BODY) {
            // Waits while the server stays connected, the expected length is not there and the
            // limit is not passed. Whatever has come by then is printed before the client fails.
            if (open && m_in.size() < m_bodyStart + m_bodyLength && m_in.size() <= kMaxResponse)
                return;
            PrintBody();
            return Fail();
        }
        const std::string text(m_in.begin(), m_in.end());
        const size_t end = text.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (!open || m_in.size() > kMaxResponse)
                FailWith("Socket(%d): Bad response (error code %u)\n", 0);
            return;
        }
        // Keeps the break that ends the last header and drops the blank line.
        const std::string headers = text.substr(0, end + 2);
        // Stays 0 when the status line does not parse, which is then handled as a refusal.
        unsigned status = 0;
        std::sscanf(headers.c_str(), "HTTP/%*u.%*u %u", &status);
        m_bodyStart = end + 4;
        if (status != 101) {
            DebugConsole->Output("Socket(%d): Bad HTTP response code from server (%u)\n", m_id,
                                 status);
            unsigned length = 0;
            const std::string lower = [&] {
                std::string s = headers;
                for (char& c : s)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                return s;
            }();
            // The leading break ties the match to the start of a line. The 17 characters skipped
            // are the break, the name and its colon.
            const size_t at = lower.find("\r\ncontent-length:");
            if (at != std::string::npos) std::sscanf(lower.c_str() + at + 17, "%u", &length);
            // Without a length, the body runs until the server closes or m_in passes kMaxResponse.
            m_bodyLength = at != std::string::npos ? length : kMaxResponse;
            m_phase = READING_BODY;
            // The body may already be complete, so it is finished now instead of at the next poll.
            // The call nests only once, because the phase is now READING_BODY.
            if (!open || m_in.size() >= m_bodyStart + m_bodyLength) ReadResponse();
            return;
        }
        if (!HeaderHas(headers, "Upgrade", "websocket") ||
            !HeaderHas(headers, "Connection", "upgrade") ||
            !HeaderIs(headers, "Sec-WebSocket-Accept", WebSocket_AcceptKey(m_key)))
            return FailWith("Socket(%d): WebSocket upgrade failed (error code %u)\n", 0);
        DebugConsole->Output("Socket(%d): WebSocket connection established\n", m_id);
        // Bytes after the blank line already belong to frames. They stay in m_in, and Progress
        // goes on to ReadFrames in the same call.
        m_in.erase(m_in.begin(), m_in.begin() + long(m_bodyStart));
        m_phase = OPEN;
        if (!open) Lost();
    }

    void Lost() {
        // Several paths can report the same loss; only the first is logged.
        if (m_closed) return;
        DebugConsole->Output("Socket(%d) - Lost connection to %s\n", m_id, m_url.host.c_str());
        m_closed = true;
    }

    void QueueFrame(int opcode, const uint8_t* bytes, size_t count) {
        static std::mt19937 random{std::random_device{}()};
        // The longest header has 2 fixed bytes, 8 of length and 4 of mask.
        uint8_t header[14];
        size_t h = 0;
        // The high bit marks the frame as final: messages go out unfragmented.
        header[h++] = uint8_t(0x80 | opcode);
        // The length takes the shortest form that fits: 125 goes into the second byte, 300 becomes
        // 126 followed by 0x01 0x2C, and 65536 needs the eight-byte form.
        if (count <= 125) {
            header[h++] = uint8_t(0x80 | count);
        } else if (count < 65536) {
            header[h++] = 0x80 | 126;
            header[h++] = uint8_t(count >> 8);
            header[h++] = uint8_t(count);
        } else {
            header[h++] = 0x80 | 127;
            for (int i = 7; i >= 0; --i)
                header[h++] = uint8_t(uint64_t(count) >> (8 * i));
        }
        const uint32_t mask = uint32_t(random());
        for (int i = 0; i < 4; ++i)
            header[h++] = uint8_t(mask >> (8 * i));
        // The protocol requires a client to mask its frames. This points at the four mask bytes
        // just written, which the server uses to undo the XOR.
        const uint8_t* key = header + h - 4;
        m_out.insert(m_out.end(), header, header + h);
        for (size_t i = 0; i < count; ++i)
            m_out.push_back(bytes[i] ^ key[i % 4]);
    }

    void Flush() {
        while (!m_out.empty() && m_handle != kNoSocket) {
            const int32_t n = WriteSome(m_out.data(), int32_t(m_out.size()));
            if (n == kWait) return;
            if (n <= 0) {
                // Once open, a write error is a lost connection; before that it fails the
                // connection attempt.
                if (m_phase == OPEN) return Lost();
                return FailWith("Socket(%d): WebSocket connection failed (error code %u)\n",
                                m_tls ? kSecureFailure : uint32_t(Sock_LastError()));
            }
            // A partial write removes only what went out, so the rest follows in order at the next
            // Flush.
            m_out.erase(m_out.begin(), m_out.begin() + n);
        }
    }

    void ReadFrames() {
        if (m_closed) return;
        // The result is acted on only after the loop, so frames that came just before the server
        // closed are still parsed.
        const bool open = ReadAvailable(WEBSOCKET_MAX_MESSAGE);
        size_t at = 0;
        // A break leaves the incomplete frame in m_in, to be parsed again from its first byte when
        // more has arrived. The condition stops the loop if answering a ping finds the connection
        // lost.
        while (!m_closed) {
            const size_t left = m_in.size() - at;
            if (left < 2) break;
            const uint8_t* p = m_in.data() + at;
            const bool fin = p[0] & 0x80, masked = p[1] & 0x80;
            const int opcode = p[0] & 0x0F;
            uint64_t length = p[1] & 0x7F;
            size_t h = 2;
            if (length == 126) {
                if (left < 4) break;
                length = uint64_t(p[2]) << 8 | p[3];
                h = 4;
            } else if (length == 127) {
                if (left < 10) break;
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = length << 8 | p[2 + i];
                h = 10;
            }
            // Judged from the header, before the payload is waited for. Fragments count together:
            // with 10 MiB assembled, another 10 MiB is refused against the 16 MiB limit. Past this
            // test h + length cannot overflow.
            if (length > WEBSOCKET_MAX_MESSAGE ||
                m_assembling.size() + length > WEBSOCKET_MAX_MESSAGE) {
                DebugConsole->Output("Socket(%d): WebSocket frame of %llu bytes refused\n", m_id,
                                     static_cast<unsigned long long>(length));
                return Abort();
            }
            const size_t maskAt = h;
            if (masked) h += 4;
            if (left < h + length) break;
            std::vector<uint8_t> payload(p + h, p + h + length);
            if (masked)
                for (size_t i = 0; i < payload.size(); ++i)
                    payload[i] ^= p[maskAt + i % 4];
            at += h + size_t(length);
            if (opcode == 0 || opcode == 1 || opcode == 2) {
                // A continuation needs a message to continue; a new message must wait until the
                // fragmented one has ended.
                if ((opcode == 0) != m_assemblingOpen) {
                    DebugConsole->Output("Socket(%d): WebSocket %s, closing the connection\n", m_id,
                                         opcode == 0 ? "continuation frame without a message"
                                                     : "new message inside a fragmented one");
                    // Close code 1002, high byte first: 3 * 256 + 234.
                    static const uint8_t kProtocolError[2] = {0x03, 0xEA};
                    QueueFrame(8, kProtocolError, 2);
                    Flush();
                    return Abort();
                }
                if (opcode != 0) {
                    // Only the first frame tells text from binary, so the flag is kept for the
                    // continuations.
                    m_assembling.clear();
                    m_assemblingText = opcode == 1;
                }
                m_assembling.insert(m_assembling.end(), payload.begin(), payload.end());
                m_assemblingOpen = !fin;
                if (fin) {
                    m_messages.push_back({std::move(m_assembling), m_assemblingText});
                    // A moved-from vector has no guaranteed content, and the size test above
                    // counts on it being empty.
                    m_assembling.clear();
                }
            } else if (opcode == 8) {
                // The close is answered with the server's code and the connection ends here.
                QueueFrame(8, payload.data(), payload.size() < 2 ? payload.size() : 2);
                Flush();
                Lost();
                m_in.clear();
                CloseHandle();
                return;
            } else if (opcode == 9) {
                // A pong carries the ping's payload back. Control frames may arrive between
                // fragments, so m_assembling is left alone.
                QueueFrame(10, payload.data(), payload.size());
                Flush();
            } else if (opcode != 10) {
                DebugConsole->Output("Socket(%d): Unknown WebSocket opcode %d\n", m_id, opcode);
                return Abort();
            }
        }
        // Parsed frames are removed only here because p points into m_in during the loop.
        m_in.erase(m_in.begin(), m_in.begin() + long(at));
        if (!open) Lost();
    }

    // A server that broke the protocol: the connection is dropped as if it had closed.
    void Abort() {
        m_in.clear();
        Lost();
        CloseHandle();
    }

    int32_t m_id;
    WebSocketURL m_url;
    std::string m_subprotocol;
    SocketHandle m_handle = kNoSocket;
    TlsSession* m_tls = nullptr;
    Phase m_phase = FAILED;
    std::string m_key;
    // Bytes not yet written: first the request, then frames in the order they were queued.
    std::vector<uint8_t> m_out;
    std::vector<uint8_t> m_in;
    size_t m_bodyStart = 0;
    size_t m_bodyLength = 0;
    std::vector<uint8_t> m_assembling;
    bool m_assemblingText = false;
    bool m_assemblingOpen = false;
    std::deque<Message> m_messages;
    std::vector<uint8_t> m_delivered;
    // Set by Lost and never cleared.
    bool m_closed = false;
};

} // namespace

WebSocketClient* WebSocketClient_Create(int32_t socketId, const WebSocketURL& url,
                                        const std::string* subprotocol) {
    // The constructor already starts connecting. The caller owns the object, and deleting it
    // closes the connection.
    return new CWebSocketClient(socketId, url, subprotocol);
}
