// The server side of WebSocket: the upgrade request and the frames of admitted connections.
#include <cctype>
#include <cstring>
#include <string>

#include "runner/core/system/console.h"
#include "runner/net/packet_framing.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"
#include "runner/net/websocket_client.h"
#include "runner/net/websocket_limits.h"

// Speaks WebSocket for connections that a server has accepted: it answers the upgrade request,
// takes incoming bytes apart into messages and builds outgoing frames. The upgrade comes first and
// moves the connection to its next state. ReadWebSocketFrame then gives at most one message per
// call and moves begin past it, so more can follow from the same bytes. An unfinished frame waits
// in partialFrame and the fragments of an unfinished message in message, so both survive from one
// read to the next. Close and ping frames are answered on the way.
bool WebSocket_WriteFrameHeader(uint8_t* buffer, int32_t* size, const uint8_t* payload,
                                int32_t count, bool text) {
    // The payload length picks the header: 125 bytes need 2, 126 need 4 and 65536 need 10.
    const int32_t header = count <= 125 ? 2 : count < 65536 ? 4 : 10;
    // When the buffer is too small, nothing is written and size receives the room needed, so the
    // caller can enlarge the buffer and try again.
    if (*size < header + count) {
        *size = header + count;
        return false;
    }
    buffer[0] = text ? 0x81 : 0x82;
    if (header == 2) {
        buffer[1] = uint8_t(count);
    } else if (header == 4) {
        buffer[1] = 126;
        buffer[2] = uint8_t(count >> 8);
        buffer[3] = uint8_t(count);
    } else {
        buffer[1] = 127;
        // Most significant byte first: 65536 is written as 0 0 0 0 0 1 0 0.
        for (int i = 0; i < 8; ++i)
            buffer[2 + i] = uint8_t(uint64_t(count) >> (56 - 8 * i));
    }
    if (count) std::memcpy(buffer + header, payload, size_t(count));
    *size = header + count;
    return true;
}

namespace {

void KeepFrameBytes(vvSocket* socket, const uint8_t* data, size_t n) {
    std::vector<uint8_t>& partial = socket->partialFrame;
    // The bytes may already lie further along in partialFrame, where source and target can
    // overlap, hence memmove. They fit there without a resize, which could move the storage away
    // from under data.
    if (data >= partial.data() && data < partial.data() + partial.size()) {
        std::memmove(partial.data(), data, n);
    } else {
        if (partial.size() < n) partial.resize(n);
        std::memcpy(partial.data(), data, n);
    }
    // The vector only grows, so this count, not its size, tells how many bytes are valid.
    socket->partialFrameCount = int32_t(n);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A control frame (close, ping, pong) of at most 125 bytes, unmasked.
void WriteControlFrame(vvSocket* socket, int opcode, const uint8_t* payload, int32_t count) {
    uint8_t frame[2 + 125];
    frame[0] = uint8_t(0x80 | opcode);
    frame[1] = uint8_t(count);
    if (count) std::memcpy(frame + 2, payload, size_t(count));
    socket->Write(frame, 2 + count);
}

} // namespace

bool vvSocket::ReadWebSocketFrame(const uint8_t** begin, const uint8_t** end,
                                  const uint8_t** payloadOut, int32_t* lengthOut, bool* text) {
    // The constness is cast away because payloads are unmasked in place, which changes the
    // caller's buffer.
    uint8_t* data = const_cast<uint8_t*>(*begin);
    uint8_t* dataEnd = const_cast<uint8_t*>(*end);
    // The kept start of a frame and the new bytes are joined into one run, as parsing needs the
    // frame contiguous: 3 kept and 10 new bytes are parsed as 13.
    if (partialFrameCount > 0 && data) {
        const size_t k = size_t(partialFrameCount), n = size_t(dataEnd - data);
        if (partialFrame.size() < k + n) partialFrame.resize(k + n);
        std::memcpy(partialFrame.data() + k, data, n);
        data = partialFrame.data();
        dataEnd = data + k + n;
        partialFrameCount = 0;
    }
    // Null positions tell the caller that nothing is left to read here; an incomplete frame has
    // been kept before this.
    auto stop = [&]() {
        *begin = *end = nullptr;
        return false;
    };
    while (data && data < dataEnd) {
        const size_t left = size_t(dataEnd - data);
        if (left < 2) {
            KeepFrameBytes(this, data, left);
            return stop();
        }
        const bool fin = data[0] & 0x80, masked = data[1] & 0x80;
        const int opcode = data[0] & 0x0F;
        uint64_t length = data[1] & 0x7F;
        size_t h = 2;
        if (length == 126) {
            h = 4;
            // If the length bytes are not all there, 0 stands in. It passes the limit test, and
            // the comparison of left with h then keeps the bytes for later.
            length = left >= 4 ? uint64_t(data[2]) << 8 | data[3] : 0;
        } else if (length == 127) {
            h = 10;
            length = 0;
            if (left >= 10)
                for (int i = 0; i < 8; ++i)
                    length = length << 8 | data[2 + i];
        }
        // Refuses the frame by its announced length, before its payload is collected. Only a
        // continuation adds what message holds, since a new message starts it afresh.
        if (length > WEBSOCKET_MAX_MESSAGE ||
            (opcode == 0 && message.size() + length > WEBSOCKET_MAX_MESSAGE)) {
            DebugConsole->Output("Socket(%d): WebSocket frame of %llu bytes refused\n", id,
                                 static_cast<unsigned long long>(length));
            if (server) server->Drop(this);
            return stop();
        }
        const size_t maskAt = h;
        if (masked) h += 4;
        // left < h has to be tested first: the subtraction is unsigned and would wrap around to a
        // huge value.
        if (left < h || left - h < length) {
            KeepFrameBytes(this, data, left);
            return stop();
        }
        uint8_t* payload = data + h;
        if (masked)
            for (size_t i = 0; i < length; ++i)
                payload[i] ^= data[maskAt + i % 4];
        data += h + size_t(length);
        const int32_t count = int32_t(length);
        if (opcode == 1 || opcode == 2 || opcode == 0) {
            // A continuation needs a message to continue, and a new message must wait until the
            // fragmented one has ended.
            if ((opcode == 0) != messageOpen) {
                DebugConsole->Output("Socket(%d): WebSocket %s, closing the connection.\n", id,
                                     opcode == 0 ? "continuation frame without a message"
                                                 : "new message inside a fragmented one");
                static const uint8_t kProtocolError[2] = {0x03, 0xEA};
                WriteControlFrame(this, 8, kProtocolError, 2);
                if (server) server->Drop(this);
                return stop();
            }
            if (opcode != 0) messageText = opcode == 1;
            // A message in a single frame is not copied. The payload pointer leads straight into
            // the input or partialFrame, so it must be used before those bytes are overwritten.
            if (fin && opcode != 0) {
                message.clear();
                *payloadOut = payload;
                *lengthOut = count;
                *text = messageText;
                *begin = data;
                *end = dataEnd;
                return true;
            }
            if (opcode != 0) message.clear();
            message.insert(message.end(), payload, payload + count);
            // Without the final bit the loop goes on to the next frame, and messageOpen makes it
            // accept only continuations or control frames.
            messageOpen = !fin;
            if (fin) {
                // The swap keeps the finished bytes in m_assembled, where the returned pointer
                // stays good while message is emptied for the next one.
                m_assembled.swap(message);
                message.clear();
                *payloadOut = m_assembled.data();
                *lengthOut = int32_t(m_assembled.size());
                *text = messageText;
                *begin = data;
                *end = dataEnd;
                return true;
            }
        } else if (opcode == 8) {
            // The first two payload bytes are the code, high byte first: 0x03 0xE8 gives 3 * 256 +
            // 232 = 1000.
            if (count >= 2)
                DebugConsole->Output("Socket(%d): Connection closed, error code %d.\n", id,
                                     int32_t(payload[0]) << 8 | payload[1]);
            else
                DebugConsole->Output("Socket(%d): Connection closed, no error.\n", id);
            // The close is answered with the same code and the connection ends; its server
            // then sees the client leave.
            WriteControlFrame(this, 8, payload, count >= 2 ? 2 : 0);
            Close();
            return stop();
        } else if (opcode == 9) {
            // A longer ping gets no answer, because the frame buffer of WriteControlFrame holds
            // 125 payload bytes.
            if (count <= 125) WriteControlFrame(this, 10, payload, count);
        } else if (opcode != 10) {
            // data has already moved past this frame, so the header byte and the length are found
            // by stepping back over h and count.
            DebugConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, "
                                 "length is %d)\n",
                                 id, opcode, data[-int64_t(h) - count],
                                 int32_t(dataEnd - data + int64_t(h) + count));
            return stop();
        }
    }
    return stop();
}

void vvServer::HandleWebSocketUpgrade(vvSocket* connection, const uint8_t* request,
                                      int32_t length) {
    auto fail = [&](const char* reason) {
        DebugConsole->Output("Socket(%d): WS handshake failed (%s).\n", connection->id, reason);
        Drop(connection);
    };
    // The length is tested first so that the comparison cannot read past the request.
    if (length < 4 || std::memcmp(request, "GET", 3) != 0) {
        DebugConsole->Output("Socket(%d): WS handshake failed (%s).\n", connection->id,
                             "first packet isn't a HTTP request");
        std::string dump = "Request data:";
        char piece[8];
        for (int32_t i = 0; i < length; ++i) {
            const uint8_t c = request[i];
            // Bytes 32 to 127 appear as characters and the others in hex: 0x47 0x0A becomes " G
            // 0a".
            std::snprintf(piece, sizeof piece, c > 31 && c < 128 ? " %c" : " %02x", c);
            dump += piece;
        }
        DebugConsole->Output("%s\n", dump.c_str());
        Drop(connection);
        return;
    }
    const std::string text(reinterpret_cast<const char*>(request), size_t(length));
    bool upgrade = false, connectionUpgrade = false, haveKey = false;
    std::string key;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // Steps over a CR LF pair or either one alone, so the loop moves on at every line break.
        at = end;
        if (at < text.size() && text[at] == '\r') ++at;
        if (at < text.size() && text[at] == '\n') ++at;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Header names and these tokens are case-insensitive; the value's leading blanks go.
        const std::string name = Lower(line.substr(0, colon));
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        const std::string value = start == std::string::npos ? "" : line.substr(start);
        if (name == "upgrade") {
            // Only the first nine characters count, so a version or further protocols may follow.
            if (Lower(value).compare(0, 9, "websocket") != 0)
                return fail("'Upgrade' is not 'websocket'");
            upgrade = true;
        } else if (name == "connection") {
            if (Lower(value).find("upgrade") == std::string::npos)
                return fail("'Connection' does not contain 'Upgrade'");
            connectionUpgrade = true;
        } else if (name == "sec-websocket-key") {
            // Trailing blanks have to go because the key is hashed, and one more character would
            // change the accept value.
            key = value.substr(0, value.find_last_not_of(" \t") + 1);
            haveKey = true;
        }
    }
    // Checked after the loop because the headers may come in any order.
    if (!haveKey) return fail("'Sec-WebSocket-Key' was not sent");
    if (!connectionUpgrade) return fail("'Connection' was not sent");
    if (!upgrade) return fail("'Upgrade' was not sent");
    const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                               "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                               WebSocket_AcceptKey(key) + "\r\n\r\n";
    // The HTTP answer has to be written before any frame, since the client reads frames only after
    // it.
    connection->Write(reinterpret_cast<const uint8_t*>(answer.data()), int32_t(answer.size()));
    DebugConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n",
                         connection->id);
    // A raw server has no handshake of its own, so the connection counts as connected at once.
    // Otherwise the greeting goes out first, and the state stays at handshake.
    if (raw) {
        connection->state = SOCKET_STATE_CONNECTED;
        Network_PostConnectEvent(id, connection->id, connection->port, connection->otherPort,
                                 connection->addressText.c_str(), true);
        return;
    }
    connection->state = SOCKET_STATE_HANDSHAKE;
    connection->SendWebSocket(reinterpret_cast<const uint8_t*>(HANDSHAKE_GREETING),
                              HANDSHAKE_GREETING_SIZE, false, false);
}
