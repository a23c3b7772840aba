// vvServer: a listening socket that admits connections (or receives datagrams) and turns them
// into runner sockets, with the handshake and the WebSocket upgrade.
#pragma once

#include <cstdint>
#include <vector>

class vvSocket;

// The sockets a server watches: its listening socket first, then its connections.
class SocketSet {
  public:
    bool Add(vvSocket* socket);
    bool Remove(vvSocket* socket);
    bool Contains(const vvSocket* socket) const;
    const std::vector<vvSocket*>& Members() const { return m_members; }

  private:
    std::vector<vvSocket*> m_members;
};

class vvServer {
  public:
    explicit vvServer(bool raw);
    ~vvServer();
    vvServer(const vvServer&) = delete;
    vvServer& operator=(const vvServer&) = delete;

    int32_t Open(int32_t type, int32_t port, int32_t clientLimit, bool debuggerLink);
    void Update();
    void ServiceStream();
    // messageType: -1 none, 1 binary, 2 text.
    void ProcessData(vvSocket* connection, const uint8_t* packet, int32_t length,
                     int32_t messageType);
    void HandleWebSocketUpgrade(vvSocket* connection, const uint8_t* request, int32_t length);
    bool RemoveClient(vvSocket* socket);
    void SetId(int32_t id);
    // Drops a connection that failed its handshake or upgrade or broke the protocol, without
    // an event; it is released once the current walk is done.
    void Drop(vvSocket* connection);

    vvSocket* listener = nullptr;
    SocketSet sockets;
    std::vector<uint8_t> receiveBuffer;
    int32_t id = -1;
    bool raw;
    int32_t type = 0;
    int32_t clientLimit = 1014;
    int32_t clientCount = 0;

  private:
    void Admit();
    void Refuse(vvSocket* connection);
    void Leave(vvSocket* connection);
    void ExpireHandshakes();
    void ServiceDatagrams();

    // Connections dropped while being read, released once the walk is done.
    std::vector<vvSocket*> m_dropped;
};

// Posts event type 1 (connected) or 2 (left).
void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* address, bool connected);
// Writes one unmasked final frame; false with the size it needs when the buffer is too small.
bool WebSocket_WriteFrameHeader(uint8_t* buffer, int32_t* size, const uint8_t* payload,
                                int32_t count, bool text);
