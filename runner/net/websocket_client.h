// The WebSocket client of socket types 6 and 7: its URL, and a client that opens the upgrade
// on a socket of its own and exchanges whole messages, advanced by polling from the frame.
#pragma once

#include <cstdint>
#include <string>

struct WebSocketURL {
    bool secure = false;
    std::string host;
    uint16_t port = 0;
    std::string path;
};

// False for an invalid URL.
bool WebSocketURL_Parse(const char* text, bool secureByDefault, WebSocketURL* url);

class WebSocketClient {
  public:
    virtual ~WebSocketClient() = default;
    // 0 connecting, 1 connected, 2 failed.
    virtual int32_t PollConnectState() = 0;
    // As PollConnectState after waiting up to ms for progress (negative: until it ends).
    virtual int32_t WaitForConnection(int32_t ms) = 0;
    // Queues one message.
    virtual bool Send(const uint8_t* bytes, int32_t count, bool text) = 0;
    // The next whole message; the bytes stay valid until the next call.
    virtual bool Receive(const uint8_t** bytes, int32_t* count, bool* text) = 0;
    virtual bool HasClosed() = 0;
};

// Starts the connection; failures are reported by PollConnectState, never thrown.
WebSocketClient* WebSocketClient_Create(int32_t socketId, const WebSocketURL& url,
                                        const std::string* subprotocol);
// The Sec-WebSocket-Accept value of a key.
std::string WebSocket_AcceptKey(const std::string& key);
