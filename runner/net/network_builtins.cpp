// The network_* built-ins: creating sockets and servers, connecting, sending, resolving,
// destroying and configuring.
#include "runner/net/network_builtins.h"

#include <algorithm>
#include <cstring>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/net/net_address.h"
#include "runner/net/reliable_udp.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"

namespace {

using Args = RValue*;

// Reports the error itself, so the caller only has to return. Built-ins with a result store a
// default one first, and that is what a refused call gives back.
bool RefusedInWallpaper(const char* name) {
    if (!g_RunnerSettings.wallpaper) return false;
    Error_Report("Error :: %s invalid in a Live Wallpaper\n", name);
    return true;
}

// Network_Startup sets g_networkStarted even when the interface watch cannot be opened, so a
// failed watch is not tried again by each built-in.
void StartNetwork() {
    if (!g_networkStarted) Network_Startup();
}

// The validator for buffer arguments accepts every index; whether the buffer exists is decided by
// Buffer_Get, whose null the callers test.
bool AnyBuffer(int32_t) {
    return true;
}

// The buffer argument and the byte count to send from it, never past its end.
IBuffer* BufferArg(Args a, int32_t position, int32_t sizePosition, int32_t* size) {
    // With a buffer of 100 bytes a requested 250 becomes 100 and -5 becomes 0. Without a buffer
    // the size is 0, so the caller has to test the pointer to tell that from an empty send.
    IBuffer* buffer =
        Buffer_Get(Arg_GetHandleValidated(a, position, REF_TAG_BUFFER, AnyBuffer, true, true));
    *size = std::clamp(Arg_GetInt32(a, sizePosition), 0, buffer ? buffer->size : 0);
    return buffer;
}

// The socket of an in-use id (a server's listening socket when asked), or null.
vvSocket* SocketOf(int32_t id, bool serverListener) {
    SocketSlot* slot = SocketTable_Slot(id);
    if (!slot) return nullptr;
    // Broadcast passes true and so can send from a server's id; connect, send_packet and send_raw
    // pass false and work on the slot's own socket only.
    return serverListener ? SocketSlot_Endpoint(*slot) : slot->socket;
}

// Takes a slot, stores a new socket in it and returns the slot's id, or -1. With ext the OS socket
// is made at once for every type, without it only for types that are not streams; a plain stream
// socket leaves here without one.
int32_t CreateSocket(int32_t type, bool ext, int32_t port) {
    StartNetwork();
    if (type == eSocketType_bluetooth) {
        Error_Report("Error: Bluetooth not yet implemented");
        return -1;
    }
    const int32_t id = SocketTable_AllocSlot();
    if (id < 0) {
        Error_Report("Cannot allocate any more sockets");
        return -1;
    }
    auto* socket = new vvSocket(type);
    // Stored before anything can fail, so that FreeSocketByIndex can undo the whole creation by
    // id.
    g_SocketTable[id].socket = socket;
    socket->id = id;
    socket->AllocReceiveBuffer(0x10000);
    if (ext) {
        socket->CreateOSSocket();
        // The port matters only to types that are not streams: these must have an OS handle and be
        // bound, or the slot is given back. A stream type keeps its id here without either check.
        if (type != eSocketType_stream &&
            (socket->handle == kNoSocket || socket->Bind(uint16_t(port)) != 0)) {
            FreeSocketByIndex(id);
            return -1;
        }
    } else if (!SocketType_IsStream(type)) {
        socket->CreateOSSocket();
    }
    return id;
}

void F_network_create_socket(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(r, -1);
    if (RefusedInWallpaper("network_create_socket")) return;
    LockGuard lock(SocketMutex_Get());
    RealResult(r, CreateSocket(Arg_GetInt32(a, 0), false, 0));
}

void F_network_create_socket_ext(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(r, -1);
    if (RefusedInWallpaper("network_create_socket")) return;
    RealResult(r, CreateSocket(Arg_GetInt32(a, 0), true, Arg_GetInt32(a, 1)));
}

// Shared by the framed and raw server built-ins. Every check on the arguments comes before the
// slot is taken, so a refusal there has nothing to undo, and r holds -1 until the server is open.
void CreateServer(RValue* r, Args a, bool raw, const char* name) {
    RealResult(r, -1);
    if (RefusedInWallpaper(name)) return;
    LockGuard lock(SocketMutex_Get());
    StartNetwork();
    const int32_t type = Arg_GetInt32(a, 0), port = Arg_GetInt32(a, 1), limit = Arg_GetInt32(a, 2);
    if (limit >= 1015) {
        Error_Report("Maximum number of clients for server must be less than %d on this "
                     "platform",
                     1014);
        return;
    }
    if (limit <= 0) {
        Error_Report("Maximum number of clients for server cannot be less than 1");
        return;
    }
    if (type == eSocketType_bluetooth) {
        Error_Report("Error: Bluetooth not yet implemented");
        return;
    }
    if (type == eSocketType_wss) {
        Error_Report("Error: WSS not yet implemented");
        return;
    }
    const int32_t id = SocketTable_AllocSlot();
    if (id < 0) {
        Error_Report("Cannot allocate anymore sockets");
        return;
    }
    auto* server = new vvServer(raw);
    // The slot gets the server before Open runs, because a failed Open is undone through the
    // slot's id.
    g_SocketTable[id].server = server;
    if (server->Open(type, port, limit, false) != 0) {
        FreeSocketByIndex(id);
        return;
    }
    // Open returns 0 on success; only then does the server learn its id and the script get it.
    server->SetId(id);
    RealResult(r, id);
}

void F_network_create_server(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CreateServer(r, a, false, "network_create_server");
}

void F_network_create_server_raw(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    CreateServer(r, a, true, "network_create_server_raw");
}

// The socket of a connect built-in; null (after the error for a negative id) when there is
// none to connect.
vvSocket* ConnectTarget(Args a) {
    const int32_t id = Arg_GetInt32(a, 0);
    if (id < 0) {
        Error_Report("Illegal socket index");
        return nullptr;
    }
    // An unused id gives null without an error message, unlike a negative one.
    return SocketOf(id, false);
}

// Registered without the Builtin_Fixed wrapper, so it checks the argument count itself. The result
// is 0 after a refusal or a wrong count, -1 when there is no socket to connect, and otherwise
// whatever ConnectWrap returns.
void F_network_connect(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    RealResult(r, 0);
    if (RefusedInWallpaper("network_connect")) return;
    if (argc != 3) return Error_Report("Illegal argument count");
    StartNetwork();
    LockGuard lock(SocketMutex_Get());
    vvSocket* socket = ConnectTarget(a);
    if (!socket) return RealResult(r, -1);
    // Reset on every connect, since an earlier raw connect on the same socket may have left it
    // true.
    socket->raw = false;
    RealResult(r, socket->ConnectWrap(Arg_GetString(a, 1), Arg_GetInt32(a, 2), true));
}

// Connects without blocking whatever the current setting is, by raising g_network_async_connect
// around the call. Both async built-ins come here and differ in raw, which also turns off the last
// argument of ConnectWrap.
void ConnectAsync(RValue* r, Args a, bool raw, const char* name) {
    RealResult(r, -1);
    if (RefusedInWallpaper(name)) return;
    StartNetwork();
    LockGuard lock(SocketMutex_Get());
    vvSocket* socket = ConnectTarget(a);
    if (!socket) return;
    // The flag is the global one that network_set_config changes with key 1. It is saved and
    // restored so that later plain connects keep the script's choice, and the socket mutex, which
    // network_set_config also takes, is held for the whole swap.
    const bool saved = g_network_async_connect;
    g_network_async_connect = true;
    socket->raw = raw;
    const int32_t rc = socket->ConnectWrap(Arg_GetString(a, 1), Arg_GetInt32(a, 2), !raw);
    g_network_async_connect = saved;
    // Success gives the socket's id, not rc; a negative rc leaves the -1 set at the start.
    if (rc >= 0) RealResult(r, socket->id);
}

void F_network_connect_async(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    if (argc != 3) {
        RealResult(r, -1);
        return Error_Report("Illegal argument count");
    }
    ConnectAsync(r, a, false, "network_connect_async");
}

void F_network_connect_raw_async(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    ConnectAsync(r, a, true, "network_connect_raw_async");
}

void F_network_connect_raw(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(r, -1);
    if (RefusedInWallpaper("network_connect_raw")) return;
    StartNetwork();
    LockGuard lock(SocketMutex_Get());
    vvSocket* socket = ConnectTarget(a);
    if (!socket) return;
    // Set before connecting, because UnpackLFS goes by it: a raw stream's bytes are passed on as
    // they come, with no search for packet headers.
    socket->raw = true;
    // WebSocket types still go through ConnectWrap, with its last argument false; other types call
    // Connect directly.
    if (SocketType_IsWebSocket(socket->type))
        RealResult(r, socket->ConnectWrap(Arg_GetString(a, 1), Arg_GetInt32(a, 2), false));
    else
        RealResult(r, socket->Connect(Arg_GetString(a, 1), Arg_GetInt32(a, 2)));
}

// Sends the buffer with a packet header in front, so that the other end can cut the stream back
// into packets. An unknown socket or buffer leaves the result at -1 without a message.
void F_network_send_packet(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(r, -1);
    if (RefusedInWallpaper("network_send_packet")) return;
    LockGuard lock(SocketMutex_Get());
    vvSocket* socket = SocketOf(Arg_GetInt32(a, 0), false);
    int32_t size = 0;
    IBuffer* buffer = BufferArg(a, 1, 2, &size);
    if (!socket) return;
    // Only a warning: the packet is still sent with its header.
    if (SocketType_IsStream(socket->type) && socket->raw)
        DebugConsole->Output("WARNING: network_send_packet() called on RAW socket - you appear "
                             "to be mixing raw/non-raw APIs.\n");
    if (!buffer) return;
    // Both ways add the header, but the results differ: SendWebSocket returns the payload length
    // or -1, WriteFramed returns what Write gives for header and payload together.
    if (SocketType_IsWebSocket(socket->type))
        RealResult(r, socket->SendWebSocket(buffer->data, size, true, false));
    else
        RealResult(r, socket->WriteFramed(buffer->data, size));
}

// Sends the bytes without a packet header. The options are 0 for none, 1 for binary and 2 for
// text; 3 would ask for both and is refused, as is anything outside 0 to 3. These tests come
// before the socket is looked up, so bad options are reported even for an unknown id.
void F_network_send_raw(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    RealResult(r, -1);
    if (RefusedInWallpaper("network_send_raw")) return;
    LockGuard lock(SocketMutex_Get());
    const int32_t options = argc >= 4 ? Arg_GetInt32(a, 3) : 0;
    if (options == 3)
        return Error_Report("network_send_raw() - Invalid combined use of network_send_binary "
                            "and network_send_text");
    if (options > 3 || options < 0)
        return Error_Report("network_send_raw() - Invalid 'options' parameter");
    vvSocket* socket = SocketOf(Arg_GetInt32(a, 0), false);
    int32_t size = 0;
    IBuffer* buffer = BufferArg(a, 1, 2, &size);
    if (!socket) return;
    if (SocketType_IsStream(socket->type) && !socket->raw)
        DebugConsole->Output("WARNING: network_send_raw() called on NON-RAW socket - you appear "
                             "to be mixing raw/non-raw APIs.\n");
    if (!buffer) return;
    // Only bit 2 is passed on, so options 0 and 1 both send a binary message and 2 sends text.
    if (SocketType_IsWebSocket(socket->type))
        return RealResult(r, socket->SendWebSocket(buffer->data, size, false, options & 2));
    // Outside WebSocket there are no message types, so either option is an error here and nothing
    // is sent.
    if (options & 1)
        return Error_Report("network_send_raw() - Invalid use of network_send_binary option "
                            "with non-WebSocket socket");
    if (options & 2)
        return Error_Report("network_send_raw() - Invalid use of network_send_text option "
                            "with non-WebSocket socket");
    RealResult(r, socket->Write(buffer->data, size));
}

void F_network_send_broadcast(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(r, -1);
    if (RefusedInWallpaper("network_send_broadcast")) return;
    LockGuard lock(SocketMutex_Get());
    const int32_t id = Arg_GetInt32(a, 0);
    int32_t size = 0;
    IBuffer* buffer = BufferArg(a, 2, 3, &size);
    // The buffer is tested before the socket, so when both are bad only the buffer is reported.
    if (!buffer) return Error_Report("Illegal Buffer ID");
    vvSocket* socket = SocketOf(id, true);
    if (!socket) {
        DebugConsole->Output("network_send_broadcast - invalid socket ID specified (%d)\n", id);
        return;
    }
    if (SocketType_IsStream(socket->type)) {
        DebugConsole->Output("network_send_broadcast - can only send broadcast on UDP "
                             "sockets\n");
        return;
    }
    const int32_t rc = socket->SendBroadcast(Arg_GetInt32(a, 1), buffer->data, size);
    // A negative code is passed through; any other outcome is reported as the payload size, not as
    // rc.
    RealResult(r, rc < 0 ? rc : size);
}

// Sends one datagram for both UDP built-ins; framed decides whether a packet header goes in front.
// A missing slot, buffer or host ends the call quietly with -1.
void SendUDP(RValue* r, Args a, bool framed, const char* name) {
    RealResult(r, -1);
    if (RefusedInWallpaper(name)) return;
    LockGuard lock(SocketMutex_Get());
    const int32_t id = Arg_GetInt32(a, 0);
    int32_t size = 0;
    IBuffer* buffer = BufferArg(a, 3, 4, &size);
    SocketSlot* slot = SocketTable_Slot(id);
    if (!slot || !buffer) return;
    const char* host = Arg_GetString(a, 1);
    const int32_t port = Arg_GetInt32(a, 2);
    if (!host) return;
    // Reliable delivery applies to framed sends from a slot's own socket. The raw built-in passes
    // framed as false and so bypasses it even when reliable UDP is switched on.
    if (framed && slot->socket && slot->socket->reliableUdp)
        return RealResult(r, Rely_Send(id, host, port, buffer->data, size));
    // The endpoint is used here so that a server's id can send too. The result counts the header:
    // a framed send of 100 bytes returns 100 plus PACKET_HEADER_SIZE.
    vvSocket* socket = SocketSlot_Endpoint(*slot);
    if (socket) RealResult(r, socket->SendUDP(host, port, buffer->data, size, framed));
}

void F_network_send_udp(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    SendUDP(r, a, true, "network_send_udp");
}

void F_network_send_udp_raw(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    SendUDP(r, a, false, "network_send_udp_raw");
}

void F_network_resolve(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    // The empty string is the answer for a refusal, a null host and a failed lookup alike.
    RValue_SetString(r, "");
    if (RefusedInWallpaper("network_resolve")) return;
    {
        // The lock covers the network start alone. The lookup can take long, and the network step
        // needs the same mutex, so it runs after the lock is released.
        LockGuard lock(SocketMutex_Get());
        StartNetwork();
    }
    const char* host = Arg_GetString(a, 0);
    std::string text;
    if (host && Network_ResolveToText(host, &text)) RValue_SetString(r, text.c_str());
}

void F_network_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    if (RefusedInWallpaper("network_destroy")) return;
    FreeSocketByIndex(Arg_GetInt32(a, 0));
}

void F_network_set_timeout(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, Args a) {
    RealResult(r, 0);
    if (RefusedInWallpaper("network_set_timeout")) return;
    SocketSlot* slot = SocketTable_Slot(Arg_GetInt32(a, 0));
    if (!slot) return;
    LockGuard lock(SocketMutex_Get());
    // For a server the timeouts go to its listening socket. An id without an endpoint leaves the
    // result at 0.
    if (vvSocket* socket = SocketSlot_Endpoint(*slot))
        RealResult(r, socket->SetTimeouts(Arg_GetInt32(a, 1), Arg_GetInt32(a, 2)));
}

// Keys 0 and 1 change settings shared by all sockets and take the value as the second argument.
// Keys 2 to 7 take a socket id there and change that one endpoint.
void F_network_set_config(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, Args a) {
    RealResult(r, 0);
    if (RefusedInWallpaper("network_set_config")) return;
    LockGuard lock(SocketMutex_Get());
    // A call without arguments becomes key -1 and so ends in the unknown parameter error.
    const int32_t key = argc > 0 ? Arg_GetInt32(a, 0) : -1;
    if (key < 0 || key > 7) {
        RealResult(r, -1);
        return Error_Report("network_set_config : unknown parameter");
    }
    // A valid key with nothing after it changes nothing and returns 0.
    if (argc < 2) return;
    if (key == 0) {
        g_networkConnectTimeout = Arg_GetInt32(a, 1);
        return;
    }
    if (key == 1) {
        g_network_async_connect = Arg_GetBool(a, 1);
        return;
    }
    SocketSlot* slot = SocketTable_Slot(Arg_GetInt32(a, 1));
    if (!slot) return;
    // Indexed by key - 2: key 2 reads entry 0, key 3 entry 1 and key 5 entry 3. The null fills the
    // place of key 4, which servers accept, and has to stay so that key 5 finds its text.
    static const char* const kServerRefusals[] = {
        "unable to enable reliable UDP on a server it must be a socket",
        "unable to disable reliable UDP on a server it must be a socket",
        nullptr,
        "unable to set WS Protocol on a server it must be a socket",
    };
    // Leaving out key 4 keeps the null entry from being printed, and the bound of 5 keeps keys 6
    // and 7 inside the table by never looking them up.
    if (key <= 5 && key != 4 && slot->server) return Error_Report("%s", kServerRefusals[key - 2]);
    // A server that gets this far is configured through its listening socket, with key 4, 6 or 7.
    vvSocket* socket = SocketSlot_Endpoint(*slot);
    if (!socket) return;
    switch (key) {
    case 2:
    case 3:
        socket->reliableUdp = key == 2;
        break;
    case 4:
        RealResult(r, socket->SetAbortiveClose());
        break;
    case 5: {
        const char* text = argc > 2 ? Arg_GetString(a, 2) : nullptr;
        // A missing or null text removes the subprotocol, while an empty text still counts as one;
        // hasSubprotocol keeps the two apart.
        socket->hasSubprotocol = text != nullptr;
        socket->subprotocol = text ? text : "";
        break;
    }
    // The range test above leaves only 6, which turns multicast on, and 7, which turns it off.
    default:
        socket->SetMulticast(key == 6);
    }
}

// network_connect, network_connect_async and network_set_config stand here without Builtin_Fixed
// because they read argc themselves. A new row that does the same has to check its own argument
// count.
const BuiltinFunction kRows[] = {
    {"network_create_socket", Builtin_Fixed<1, F_network_create_socket>, 1},
    {"network_create_socket_ext", Builtin_Fixed<2, F_network_create_socket_ext>, 2},
    {"network_create_server", Builtin_Fixed<3, F_network_create_server>, 3},
    {"network_create_server_raw", Builtin_Fixed<3, F_network_create_server_raw>, 3},
    {"network_connect", F_network_connect, 3},
    {"network_connect_raw", Builtin_Fixed<3, F_network_connect_raw>, 3},
    {"network_connect_async", F_network_connect_async, 3},
    {"network_connect_raw_async", Builtin_Fixed<3, F_network_connect_raw_async>, 3},
    {"network_send_packet", Builtin_Fixed<3, F_network_send_packet>, 3},
    {"network_send_raw", Builtin_Fixed<3, F_network_send_raw>, 3},
    {"network_send_broadcast", Builtin_Fixed<4, F_network_send_broadcast>, 3},
    {"network_send_udp", Builtin_Fixed<5, F_network_send_udp>, 5},
    {"network_send_udp_raw", Builtin_Fixed<5, F_network_send_udp_raw>, 5},
    {"network_resolve", Builtin_Fixed<1, F_network_resolve>, 1},
    {"network_destroy", Builtin_Fixed<1, F_network_destroy>, 1},
    {"network_set_timeout", Builtin_Fixed<3, F_network_set_timeout>, 3},
    {"network_set_config", F_network_set_config, -1},
};

} // namespace

void Networking_RegisterFunctions() {
    SocketTable_Clear();
    Function_AddRows(kRows);
}
