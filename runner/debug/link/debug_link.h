// The debugger link: the server a debugging tool connects to, the per-frame service, the pause
// loop and the state the tool's commands set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class vvServer;
class vvSocket;
struct VMContext;

// A tool may connect from the loopback interface only, unless the link is opened for any address.
struct DebugLinkOptions {
    int32_t port = 0;
    bool anyAddress = false;
};

struct DebugLinkState {
    vvServer* server = nullptr;
    bool anyAddress = false;
    vvSocket* tool = nullptr;
    bool paused = false;
    bool breakpointsReceived = false;
    bool quitRequested = false;
    // The interpreter frame stopped in the pause loop; null while none is.
    VMContext* pausedFrame = nullptr;
    int32_t pickedInstance = -1;
    uint8_t lastButtons = 0;
    std::vector<float> fpsSamples;
    std::string pendingError;
    bool hasPendingError = false;
    // 100000 plus the user variable names the game-data packet sent.
    int32_t userVariableLimit = 100000;
    // The ping's datagram socket (a socket-table slot) and when it last sent.
    bool pingEnabled = false;
    int32_t pingSocket = -1;
    vvSocket* pingEndpoint = nullptr;
    int64_t lastPing = 0;
};

extern DebugLinkState g_DebugLink;

constexpr uint32_t DEBUG_LINK_MAGIC = 0xBE11C0DE;
constexpr int32_t DEBUG_LINK_FPS_SAMPLES = 128;

// The start-up hook: opens the debug server when the command line asked for one.
void Debug_InitRemoteInterface();
// Opens the debug server on the port; false when it cannot listen.
bool Debug_StartServer(const DebugLinkOptions& options);
// Closes the server and any tool connection; the link is idle again.
void Debug_StopServer();
// The per-frame service: breakpoint words off, the server read, breakpoint words on.
void Debug_Update();
void Debug_SetPaused(bool paused);
// The pause loop of a frame stopped in the interpreter; true when it ends for a step.
bool Debug_WaitWhilePaused(VMContext* frame);
// After a restart's room change: the held breakpoints are written again.
void Debug_SyncBreakpoints();
void Debug_ClearBreakpoints();
// While paused: a new click picks the first live instance under the mouse (-1 for none).
void Debug_PickInstanceUnderMouse();
// The tool's connection finished its handshake, or left.
void Debug_ToolConnected(vvSocket* connection);
void Debug_ToolLeft(vvSocket* connection);
// Whether the link takes a connection from that peer.
bool Debug_AcceptsPeer(const vvSocket* connection);
// Where the ping goes once the link starts (the command line sets it).
void Debug_SetPingTarget(const std::string& address, int32_t port);
// Opens the ping's socket when a target is set; the ping then runs until a tool connects.
void Debug_StartPing();
// Every half second while on: "LFS:Ping" to the target.
void Debug_SendPing();
// Frees the ping's socket and switches the ping off.
void DebuggerDestroyIPSocket();
// Sends a finished reply: its length is patched at offset 4 first.
void Debug_SendReply(vvSocket* connection, std::vector<uint8_t>& reply);
// Dispatches one frame of the tool (whole, header included).
void ProcessDebugPacket(vvSocket* connection, const uint8_t* frame, int32_t length);
