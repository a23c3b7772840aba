// vvSocket: the runner's socket object, one per endpoint the scripts, servers or links use.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/socket/socket.h"

class vvServer;
class WebSocketClient;
struct WebSocketURL;

// The kinds of socket a script asks for.
enum eSocketType : int32_t {
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_stream = 3,
    eSocketType_dgram4 = 4,
    eSocketType_dgram5 = 5,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};

// The state of a connection a server admitted.
enum SocketConnState : int32_t {
    SOCKET_STATE_NONE = 0,
    SOCKET_STATE_HANDSHAKE = 1,
    SOCKET_STATE_CONNECTED = 2,
    SOCKET_STATE_CLOSED = 3,
    SOCKET_STATE_UPGRADE = 4,
};

bool SocketType_IsStream(int32_t type);
bool SocketType_IsWebSocket(int32_t type);

class vvSocket {
  public:
    explicit vvSocket(int32_t type);
    // A connection a server accepted, on its handle; with the flag, a 4096-byte receive buffer.
    vvSocket(SocketHandle handle, int32_t type, bool withReceiveBuffer);
    ~vvSocket();
    vvSocket(const vvSocket&) = delete;
    vvSocket& operator=(const vvSocket&) = delete;

    void AllocReceiveBuffer(int32_t size);
    // The OS socket with the runner's options: 0, or negative when it cannot be made.
    int32_t CreateOSSocket();
    void Close();
    // Binds to the any-address on the port, retrying once with SO_REUSEADDR.
    int32_t Bind(uint16_t port);
    int32_t Listen(int32_t backlog);
    SocketHandle Accept();
    int32_t Connect(const char* host, int32_t port);
    // Connects to a host or WebSocket URL, then runs the handshake when asked.
    int32_t ConnectWrap(const char* url, int32_t port, bool handshake);
    // 1 connected, 0 nothing yet, -1 failed (with its line).
    int32_t PollConnect();
    int32_t BytesAvailable();
    int32_t Read(uint8_t* buffer, int32_t size, int32_t flags);
    // Sends all the bytes, waiting up to the send timeout; what is left then is queued and sent
    // by later writes or frames. The length, or -1 when the connection failed (it is closed).
    int32_t Write(const uint8_t* bytes, int32_t length);
    // Sends queued bytes until the deadline (microseconds); false when the connection failed.
    bool FlushSendQueue(int64_t deadline);
    // recvfrom; the sender's text and port go to the address text and port.
    int32_t ReadFrom(uint8_t* buffer, int32_t size, int32_t flags, std::string* sender,
                     int32_t* senderPort);
    // 0 sent, -1 unresolved host, -2 error, -3 short send.
    int32_t SendTo(const char* host, int32_t port, const uint8_t* bytes, int32_t length);
    int32_t SetTimeouts(int32_t receiveMs, int32_t sendMs);
    int32_t SetAbortiveClose();
    void ReadPeerAddress();
    // Whether the peer of a connected socket is on the loopback interface.
    bool PeerIsLoopback() const;
    // 2 the n bytes were read, 1 not there yet, 0 failure.
    int32_t PeekExact(uint8_t* buffer, int32_t n);
    int32_t SendBroadcast(int32_t port, const uint8_t* bytes, int32_t length);
    void SetMulticast(bool on);
    void UpdateMulticast(const std::set<uint32_t>& target);

    void Service();
    bool ProcessStream(vvServer* server);
    void ProcessUDP();
    void StartWebSocketClient();
    void DestroyWebSocketClient();

    // Framing (packet_framing.cpp).
    int32_t WriteFramed(const uint8_t* payload, int32_t length);
    int32_t SendUDP(const char* host, int32_t port, const uint8_t* payload, int32_t length,
                    bool framed);
    int32_t SendWebSocket(const uint8_t* payload, int32_t length, bool addHeader, bool text);
    // messageType: -1 none, 1 binary, 2 text.
    void DeliverData(int32_t length, const uint8_t* packet, int32_t messageType);
    // The WebSocket frames of a server-side connection (websocket_frames.cpp).
    bool ReadWebSocketFrame(const uint8_t** begin, const uint8_t** end, const uint8_t** payload,
                            int32_t* length, bool* text);

    SocketHandle handle = kNoSocket;
    int32_t type;
    int32_t extraFlags = 0;
    int32_t state = SOCKET_STATE_NONE;
    bool debuggerLink = false;
    bool connecting = false;
    bool webSocketConnecting = false;
    bool handshakeWanted = false;
    bool handshakeWanted2 = false;
    bool handshaking = false;
    bool reliableUdp = false;
    bool raw = false;
    bool multicast = false;
    bool broadcastEnabled = false;
    int32_t clientHandshakeState = 0;
    int64_t handshakeStepStart = 0;
    int64_t connectStart = 0;
    std::vector<uint8_t> receiveBuffer;
    std::vector<uint8_t> sendBuffer;
    std::vector<uint8_t> partialPacket;
    int32_t partialCount = 0;
    std::vector<uint8_t> partialFrame;
    int32_t partialFrameCount = 0;
    int32_t id = -1;
    std::string addressText;
    int32_t port = 0;
    int32_t otherPort = 0;
    int32_t receiveTimeout = 120;
    int32_t sendTimeout = 120;
    std::string subprotocol;
    bool hasSubprotocol = false;
    WebSocketURL* url = nullptr;
    WebSocketClient* webSocketClient = nullptr;
    vvServer* server = nullptr;
    std::vector<uint8_t> message;
    bool messageText = false;
    // A message arrived in fragments so far, without its final one.
    bool messageOpen = false;
    // A message assembled from fragments, handed out until the next frame is read.
    std::vector<uint8_t> m_assembled;
    // When a server-side connection was admitted (microseconds), for the handshake bound.
    int64_t admittedAt = 0;
    std::set<uint32_t> joinedInterfaces;
    // Bytes of earlier writes that the peer has not taken yet.
    std::vector<uint8_t> sendQueue;

  private:
    // Bytes sent before the deadline, or -1 when the connection failed.
    int32_t SendUntil(const uint8_t* bytes, int32_t length, int64_t deadline);
    void CloseAfterSendFailure(const char* reason);
};
