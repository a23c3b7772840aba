// Servers: opening, admitting and refusing connections, reading them, and routing their
// packets through the handshake to scripts.
#include "runner/net/vv_server.h"

#include <algorithm>
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/timing.h"
#include "runner/net/debugger_peer.h"
#include "runner/net/net_address.h"
#include "runner/net/network_errors.h"
#include "runner/net/packet_framing.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_socket.h"

// Runs a listening endpoint step by step: Update reads datagrams through the listener itself or,
// for stream types, walks the watched sockets, admits new connections and reads those that are
// ready. ProcessData takes a connection through its handshake and then passes its packets to
// DeliverData or the debugger peer. Refuse ends a connection before it is counted, Leave after a
// failed read or send, and Drop after a failed handshake. Drop only queues the object, because its
// own read may still be on the call stack; the end of ServiceStream releases it. Admit and
// RemoveClient change clientCount and the socket set together.
bool SocketSet::Add(vvSocket* socket) {
    if (m_members.size() >= size_t(SOCKET_TABLE_SIZE)) return false;
    m_members.push_back(socket);
    return true;
}

// Fills the gap with the last member instead of shifting, so the order is not kept; the listener
// stays first because RemoveClient refuses to take it out.
bool SocketSet::Remove(vvSocket* socket) {
    auto it = std::find(m_members.begin(), m_members.end(), socket);
    if (it == m_members.end()) return false;
    *it = m_members.back();
    m_members.pop_back();
    return true;
}

bool SocketSet::Contains(const vvSocket* socket) const {
    return std::find(m_members.begin(), m_members.end(), socket) != m_members.end();
}

vvServer::vvServer(bool isRaw) : receiveBuffer(0x10000), raw(isRaw) {
    if (!g_networkStarted) Network_Startup();
}

vvServer::~vvServer() {
    delete listener;
}

// The type is tested before the current listener is deleted, so a type refused here leaves the old
// one in place. Types 3, 4 and 5 pass this test but fail in CreateOSSocket. After a later failure
// listener stays null and Update does nothing.
int32_t vvServer::Open(int32_t socketType, int32_t listenPort, int32_t limit, bool debuggerLink) {
    clientLimit = limit;
    type = socketType;
    if (socketType >= 8 || socketType == eSocketType_bluetooth) return -1;
    delete listener;
    listener = nullptr;
    auto* socket = new vvSocket(socketType);
    socket->debuggerLink = debuggerLink;
    if (socket->CreateOSSocket() < 0 || socket->handle == kNoSocket) {
        DebugConsole->Output("Error: Can't open main server socket\n");
        delete socket;
        return -1;
    }
    if (int32_t rc = socket->Bind(uint16_t(listenPort))) {
        DebugConsole->Output("cannot bind port ");
        delete socket;
        return rc;
    }
    if (SocketType_IsStream(socketType)) {
        if (int32_t rc = socket->Listen(5)) {
            DebugConsole->Output("cannot listen on selected port");
            delete socket;
            return rc;
        }
    }
    listener = socket;
    listener->port = listenPort;
    sockets = SocketSet{};
    sockets.Add(listener);
    return 0;
}

void vvServer::SetId(int32_t serverId) {
    id = serverId;
    if (listener) listener->id = serverId;
}

// False for the listener and for sockets not in the set, so the count falls once per connection
// even when Leave and then FreeSocketByIndex both ask.
bool vvServer::RemoveClient(vvSocket* socket) {
    if (socket == listener || !sockets.Remove(socket)) return false;
    --clientCount;
    return true;
}

void vvServer::Update() {
    if (!listener) return;
    if (SocketType_IsStream(type))
        ServiceStream();
    else
        ServiceDatagrams();
}

void vvServer::ServiceDatagrams() {
    for (;;) {
        const int32_t available = listener->BytesAvailable();
        if (available > int32_t(receiveBuffer.size()))
            receiveBuffer.resize(receiveBuffer.size() + 32768);
        // An empty datagram shows no available bytes yet makes the socket readable, so a wait of
        // zero milliseconds decides whether there is nothing left to read.
        if (available <= 0 && Sock_WaitOne(listener->handle, false, 0) != SOCKET_READY) return;
        std::string sender;
        int32_t senderPort = 0;
        const int32_t n = listener->ReadFrom(receiveBuffer.data(), int32_t(receiveBuffer.size()), 0,
                                             &sender, &senderPort);
        if (n < 0) return;
        listener->addressText = sender;
        listener->port = listener->otherPort = senderPort;
        ProcessData(listener, receiveBuffer.data(), n, -1);
    }
}

void vvServer::ServiceStream() {
    LockGuard lock(SocketMutex_Get());
    ExpireHandshakes();
    // Queued sends go on; a connection whose send failed has been closed and has left.
    const int64_t now = Timing_Time();
    // With the current time as the deadline, each queue sends what the peer takes at once and does
    // not wait. The walk uses a copy because Leave changes the set. The handle test finds
    // connections closed by a failed Write, whose queue was emptied and would otherwise count as
    // flushed.
    for (vvSocket* member : std::vector<vvSocket*>(sockets.Members()))
        if (member != listener && (!member->FlushSendQueue(now) || member->handle == kNoSocket))
            Leave(member);
    std::vector<SocketHandle> handles;
    const std::vector<vvSocket*> members = sockets.Members();
    for (vvSocket* member : members)
        handles.push_back(member->handle);
    std::vector<uint8_t> ready;
    const int32_t count = Sock_PollReadable(handles, &ready);
    if (count < 0) Network_LogWSAError();
    // ready[i] belongs to members[i]; the copied list keeps the two in step while the set changes
    // during the walk.
    for (size_t i = 0; i < members.size() && count != 0; ++i) {
        if (!ready[i]) continue;
        vvSocket* member = members[i];
        // Contains comes first because an earlier read in this walk may have removed the member.
        // It is asked again afterwards because ProcessStream may have dropped the connection
        // itself, and Leave would then release an object that is still queued in m_dropped.
        if (member == listener)
            Admit();
        else if (sockets.Contains(member) && !member->ProcessStream(this) &&
                 sockets.Contains(member))
            Leave(member);
    }
    // Debugger connections hold no table slot, so FreeSocket returns -1 for them and they are
    // deleted here.
    for (vvSocket* dropped : m_dropped)
        if (FreeSocket(dropped) < 0) delete dropped;
    m_dropped.clear();
}

void vvServer::Admit() {
    const SocketHandle accepted = listener->Accept();
    if (accepted == kNoSocket) return;
    auto* connection = new vvSocket(accepted, type, true);
    connection->server = this;
    connection->raw = raw;
    connection->admittedAt = Timing_Time();
    Sock_SetNonBlocking(accepted, true);
    // Each refusal comes before the count and the set are touched, so Refuse has nothing to undo
    // and can delete the connection at once.
    if (clientCount >= clientLimit) return Refuse(connection);
    int32_t slot = -1;
    // A debugger connection takes no slot and keeps the id -1, so no socket id leads to it.
    if (!listener->debuggerLink) {
        slot = SocketTable_AllocSlot();
        if (slot < 0) return Refuse(connection);
        g_SocketTable[slot].client = true;
        g_SocketTable[slot].socket = connection;
    } else {
        connection->debuggerLink = true;
        if (!Net_DebuggerPeer().accepts(connection)) return Refuse(connection);
    }
    ++clientCount;
    sockets.Add(connection);
    connection->ReadPeerAddress();
    DebugConsole->Output("Client(%d) Connected: %s\n", slot, connection->addressText.c_str());
    connection->port = listener->port;
    connection->id = slot;
    if (!raw && type != eSocketType_ws) {
        connection->state = SOCKET_STATE_HANDSHAKE;
        const auto* greeting = reinterpret_cast<const uint8_t*>(HANDSHAKE_GREETING);
        if (connection->Write(greeting, HANDSHAKE_GREETING_SIZE) != HANDSHAKE_GREETING_SIZE) {
            DebugConsole->Output("send error");
            Drop(connection);
        }
        return;
    }
    // A WebSocket client speaks first, with its HTTP request, so no greeting is sent; raw mode
    // does not skip the upgrade.
    if (type == eSocketType_ws) {
        connection->state = SOCKET_STATE_UPGRADE;
        return;
    }
    connection->state = SOCKET_STATE_CONNECTED;
    Network_PostConnectEvent(id, slot, connection->port, connection->otherPort,
                             connection->addressText.c_str(), true);
}

void vvServer::Refuse(vvSocket* connection) {
    connection->ReadPeerAddress();
    DebugConsole->Output("Client Refused: %s\n", connection->addressText.c_str());
    if (connection->Write(reinterpret_cast<const uint8_t*>("LF:BYE"), 6) != 6)
        DebugConsole->Output("send error");
    delete connection;
}

void vvServer::Leave(vvSocket* connection) {
    const int32_t state = connection->state;
    DebugConsole->Output("Client(%d) Disconnected: %s\n", connection->id,
                         connection->addressText.c_str());
    // FreeSocket deletes the connection, so what the event needs is copied first.
    const int32_t clientId = connection->id, clientPort = connection->port,
                  clientOther = connection->otherPort;
    const std::string address = connection->addressText.substr(0, 64);
    RemoveClient(connection);
    connection->Close();
    connection->state = SOCKET_STATE_CLOSED;
    if (connection->debuggerLink) {
        Net_DebuggerPeer().left(connection);
        delete connection;
        return;
    }
    FreeSocket(connection);
    if (state > SOCKET_STATE_HANDSHAKE)
        Network_PostConnectEvent(id, clientId, clientPort, clientOther, address.c_str(), false);
}

void vvServer::Drop(vvSocket* connection) {
    RemoveClient(connection);
    connection->state = SOCKET_STATE_CLOSED;
    m_dropped.push_back(connection);
}

void vvServer::ExpireHandshakes() {
    const int64_t now = Timing_Time();
    const std::vector<vvSocket*> members = sockets.Members();
    for (vvSocket* member : members) {
        if (member == listener ||
            (member->state != SOCKET_STATE_HANDSHAKE && member->state != SOCKET_STATE_UPGRADE))
            continue;
        // admittedAt is in microseconds and the timeout in milliseconds: the default of 50000
        // becomes 50,000,000, which is 50 seconds.
        if (now - member->admittedAt <= int64_t(g_networkConnectTimeout) * 1000) continue;
        DebugConsole->Output("Socket(%d): Handshake timed out, dropping the connection.\n",
                             member->id);
        Drop(member);
    }
}

void vvServer::ProcessData(vvSocket* connection, const uint8_t* packet, int32_t length,
                           int32_t messageType) {
    const bool datagram = !SocketType_IsStream(type);
    if (!datagram && connection->state == SOCKET_STATE_UPGRADE)
        return HandleWebSocketUpgrade(connection, packet, length);
    if (!datagram && connection->state == SOCKET_STATE_HANDSHAKE) {
        if (!HandshakeAnswer_Valid(packet, length)) {
            DebugConsole->Output("ERROR: login failed\n");
            return Drop(connection);
        }
        uint8_t confirm[HANDSHAKE_CONFIRM_SIZE];
        HandshakeConfirm_Write(confirm);
        if (type == eSocketType_ws)
            connection->SendWebSocket(confirm, HANDSHAKE_CONFIRM_SIZE, false, false);
        else
            connection->Write(confirm, HANDSHAKE_CONFIRM_SIZE);
        connection->state = SOCKET_STATE_CONNECTED;
        if (connection->debuggerLink) return Net_DebuggerPeer().connected(connection);
        Network_PostConnectEvent(id, connection->id, connection->port, connection->otherPort,
                                 connection->addressText.c_str(), true);
        return;
    }
    // Drop leaves the state at CLOSED, so packets still handed over for a dropped connection stop
    // here.
    if (!datagram && connection->state != SOCKET_STATE_CONNECTED) return;
    if (connection->debuggerLink) {
        // A debugger connection carries debugger frames only; anything else is ignored.
        if (length >= 16 && ReadU32(packet) == DEBUG_MAGIC && ReadU32(packet + 4) == DEBUG_MARKER)
            Net_DebuggerPeer().frame(connection, packet, length);
        return;
    }
    // A datagram may come with a packet header or bare. The length test covers the three four-byte
    // reads, and the header is cut off only when the announced payload fits: 100 bytes need a
    // datagram of at least 100 + PACKET_HEADER_SIZE. The sum is 64-bit so that a size near the
    // 32-bit limit cannot wrap round and pass. Otherwise the datagram is delivered whole.
    if (datagram && length > 11 && ReadU32(packet) == PACKET_MAGIC &&
        ReadU32(packet + 4) == uint32_t(PACKET_HEADER_SIZE) &&
        uint64_t(ReadU32(packet + 8)) + PACKET_HEADER_SIZE <= uint64_t(length)) {
        length = int32_t(ReadU32(packet + 8));
        packet += PACKET_HEADER_SIZE;
    }
    connection->DeliverData(length, packet, messageType);
}
