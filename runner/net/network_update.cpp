// The network step of the update pass: every socket and server serviced once per frame.
#include "runner/net/network_update.h"

#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/timing.h"
#include "runner/net/net_address.h"
#include "runner/net/reliable_udp.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"

// Runs one network step: under the socket mutex it updates each server, services and flushes each
// other socket, reads those that are ready, and ends with the reliable UDP step. Multicast sockets
// hear of an interface change before they are serviced.
void Network_Update() {
    // Asked once, ahead of the loop, because the call clears the change; asking per socket would
    // tell only the first.
    const bool interfacesChanged = g_networkStarted && Network_CheckInterfaces();
    LockGuard lock(SocketMutex_Get());
    for (SocketSlot& slot : g_SocketTable) {
        if (!slot.inUse) continue;
        if (vvServer* server = slot.server) {
            if (interfacesChanged && server->listener && server->listener->multicast)
                server->listener->UpdateMulticast(Network_GetInterfaces());
            server->Update();
            continue;
        }
        vvSocket* socket = slot.socket;
        if (!socket) continue;
        if (interfacesChanged && socket->multicast)
            socket->UpdateMulticast(Network_GetInterfaces());
        socket->Service();
        socket->FlushSendQueue(Timing_Time());
        // A slot with client set is serviced but not read here, and reading waits until connecting
        // and handshaking are over.
        if (socket->receiveBuffer.empty() || slot.client || socket->connecting ||
            socket->webSocketConnecting || socket->handshaking)
            continue;
        if (SocketType_IsStream(socket->type))
            socket->ProcessStream(nullptr);
        else if (socket->handle != kNoSocket)
            socket->ProcessUDP();
    }
    Rely_Update();
}
