// The socket table: the 1024 slots that socket ids name, "SocketMutex" and the network-wide
// settings.
#pragma once

#include <cstdint>
#include <string>

class Mutex;
class vvSocket;
class vvServer;

constexpr int32_t SOCKET_TABLE_SIZE = 1024;

struct SocketSlot {
    bool inUse = false;
    bool client = false;
    vvSocket* socket = nullptr;
    vvServer* server = nullptr;
};

extern SocketSlot g_SocketTable[SOCKET_TABLE_SIZE];
// Milliseconds a connect, a WebSocket connection and each handshake step may take.
extern int32_t g_networkConnectTimeout;
extern bool g_network_async_connect;
extern bool g_networkStarted;

// "SocketMutex", made on first use; re-entrant.
Mutex* SocketMutex_Get();
// Clears every slot (registration and tests).
void SocketTable_Clear();
// The lowest free slot taken, or -1.
int32_t SocketTable_AllocSlot();
// The slot of the socket object released; its id, or -1 when no slot holds it.
int32_t FreeSocket(vvSocket* socket);
void FreeSocketByIndex(int32_t id);
void Network_FreeAllSockets();
// vvServer::Update of every server in the table.
void Network_UpdateServers();
// The slot of an in-use id, or null.
SocketSlot* SocketTable_Slot(int32_t id);
// The socket of a slot: its own, or the listening socket of its server.
vvSocket* SocketSlot_Endpoint(const SocketSlot& slot);
// The address and port of an in-use id's endpoint; empty and 0 when there is none.
void SocketTable_EndpointAddress(int32_t id, std::string* ip, int32_t* port);
