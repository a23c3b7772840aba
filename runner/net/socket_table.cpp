// The socket table and the release of its slots.
#include "runner/net/socket_table.h"

#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"

// Hands out slots of a fixed array, finds the endpoint behind an id and tears a slot down with
// everything that hangs from it. An id is simply the array index, so it is reused after its slot
// is freed. Allocation, release and the server update run under one re-entrant mutex, which lets a
// release start from inside a server's update; the lookups take no lock.
SocketSlot g_SocketTable[SOCKET_TABLE_SIZE];
int32_t g_networkConnectTimeout = 50000;
bool g_network_async_connect = false;
bool g_networkStarted = false;

Mutex* SocketMutex_Get() {
    static Mutex* mutex = new Mutex("SocketMutex");
    return mutex;
}

void SocketTable_Clear() {
    for (SocketSlot& slot : g_SocketTable)
        slot = SocketSlot{};
}

int32_t SocketTable_AllocSlot() {
    LockGuard lock(SocketMutex_Get());
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        if (g_SocketTable[i].inUse) continue;
        g_SocketTable[i] = SocketSlot{};
        g_SocketTable[i].inUse = true;
        return i;
    }
    return -1;
}

SocketSlot* SocketTable_Slot(int32_t id) {
    if (id < 0 || id >= SOCKET_TABLE_SIZE || !g_SocketTable[id].inUse) return nullptr;
    return &g_SocketTable[id];
}

vvSocket* SocketSlot_Endpoint(const SocketSlot& slot) {
    if (slot.socket) return slot.socket;
    return slot.server ? slot.server->listener : nullptr;
}

// For a datagram server this gives the sender of the last datagram read, because ServiceDatagrams
// writes it into the listener.
void SocketTable_EndpointAddress(int32_t id, std::string* ip, int32_t* port) {
    ip->clear();
    *port = 0;
    if (SocketSlot* slot = SocketTable_Slot(id))
        if (vvSocket* endpoint = SocketSlot_Endpoint(*slot)) {
            *ip = endpoint->addressText;
            *port = endpoint->port;
        }
}

void FreeSocketByIndex(int32_t id) {
    if (id < 0 || id >= SOCKET_TABLE_SIZE) {
        DebugConsole->Output("FreeSocket: Specified socket %d invalid\n", id);
        return;
    }
    LockGuard lock(SocketMutex_Get());
    SocketSlot& slot = g_SocketTable[id];
    if (!slot.inUse) return;
    // Marked free before the scans below, which skip slots that are not clients or not in use, so
    // the slot never matches itself.
    slot.inUse = false;
    slot.client = false;
    if (vvServer* server = slot.server) {
        // Connections go before their server, while its socket set can still tell which clients
        // are its own; for the others RemoveClient returns false.
        for (SocketSlot& other : g_SocketTable) {
            if (!other.client || !other.socket || !server->RemoveClient(other.socket)) continue;
            other.client = false;
            delete other.socket;
            other.socket = nullptr;
            other.inUse = false;
        }
        delete server;
    }
    if (vvSocket* socket = slot.socket) {
        // Takes the pointer out of the server that still watches it, since its next walk would
        // otherwise use a deleted socket.
        for (SocketSlot& other : g_SocketTable)
            if (other.inUse && other.server) other.server->RemoveClient(socket);
        socket->Close();
        socket->state = SOCKET_STATE_CLOSED;
        delete socket;
    }
    slot.socket = nullptr;
    slot.server = nullptr;
}

int32_t FreeSocket(vvSocket* socket) {
    LockGuard lock(SocketMutex_Get());
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i) {
        if (!g_SocketTable[i].inUse || g_SocketTable[i].socket != socket) continue;
        FreeSocketByIndex(i);
        return i;
    }
    return -1;
}

void Network_FreeAllSockets() {
    // Freeing a server also frees its clients, so those with higher ids return at the inUse test
    // when their turn comes.
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        FreeSocketByIndex(i);
}

void Network_UpdateServers() {
    LockGuard lock(SocketMutex_Get());
    for (SocketSlot& slot : g_SocketTable)
        if (slot.inUse && slot.server) slot.server->Update();
}
