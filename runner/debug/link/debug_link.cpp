// The debugger link's server, per-frame service, pause loop and connection state.
#include "runner/debug/link/debug_link.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/main_thread.h"
#include "runner/core/threads/timing.h"
#include "runner/debug/debug_output.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_commands.h"
#include "runner/debug/link/debug_evaluate.h"
#include "runner/debug/link/line_info.h"
#include "runner/gfx/window/window_display.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/message_pump.h"

// Runs a socket server for one debugging tool and connects it to the interpreter through the hooks
// in g_VMDebug. The link's state is kept here and shared with the ping, the mouse pick and the
// record writers; stopping the server resets it to defaults. While the game runs, Debug_Update
// reads the tool; when a frame stops in the interpreter, Debug_WaitWhilePaused reads it instead
// until a resume, a step, a quit or the tool's loss. Debug_ToolConnected and Debug_ToolLeft
// enclose a session, and the second lets the game run on alone.
DebugLinkState g_DebugLink;

namespace {

// The pause loop waits this long between reads of the tool.
constexpr auto kPauseWait = std::chrono::milliseconds(2);

// The source line of an instruction of a running unit, for the interpreter's stepping.
int32_t LineOfFrame(const VMContext* ctx, int32_t offset) {
    return LineInfo_LineOfFrame(ctx, offset);
}

void PauseInInterpreter(VMContext* ctx) {
    Debug_WaitWhilePaused(ctx);
}

} // namespace

void Debug_InitRemoteInterface() {
    // A port of 0 or less means no link was asked for.
    if (g_RunnerSettings.debugLinkPort <= 0) return;
    DebugLinkOptions options;
    options.port = g_RunnerSettings.debugLinkPort;
    options.anyAddress = g_RunnerSettings.debugLinkAnyAddress;
    if (!Debug_StartServer(options))
        DebugConsole->Output("Debugger link: cannot listen on port %d\n", options.port);
}

bool Debug_StartServer(const DebugLinkOptions& options) {
    // Stopping resets g_DebugLink, so it has to come before the new server and options are stored.
    Debug_StopServer();
    auto* server = new vvServer(false);
    // One tool at a time: a second connection is refused.
    if (server->Open(eSocketType_tcp, options.port, 1, true) != 0) {
        // The hooks are not installed yet, so a failed start leaves the link idle.
        delete server;
        return false;
    }
    g_DebugLink.server = server;
    g_DebugLink.anyAddress = options.anyAddress;
    g_VMDebug.service = Debug_Update;
    g_VMDebug.periodicService = true;
    g_VMDebug.lineOf = LineOfFrame;
    g_VMDebug.pause = PauseInInterpreter;
    g_VMDebug.evaluate = Debug_EvaluateCondition;
    Debug_StartPing();
    return true;
}

void Debug_StopServer() {
    // The tool and the ping are let go while g_DebugLink still names them; after the reset below
    // neither could be found.
    if (g_DebugLink.tool) Debug_ToolLeft(g_DebugLink.tool);
    DebuggerDestroyIPSocket();
    if (vvServer* server = g_DebugLink.server) {
        // Goes through a copy of the member list, so deleting sockets cannot disturb the loop. The
        // listener is passed over.
        for (vvSocket* member : std::vector<vvSocket*>(server->sockets.Members()))
            if (member != server->listener) delete member;
        delete server;
    }
    g_DebugLink = DebugLinkState{};
    g_VMDebug.periodicService = false;
    g_VMDebug.service = nullptr;
    g_VMDebug.pause = nullptr;
    g_VMDebug.evaluate = nullptr;
    Debug_ForgetEvaluationInstance();
}

void Debug_Update() {
    if (!g_DebugLink.server) return;
    g_VMDebug.lastUpdate = Timing_Time();
    // Takes the breakpoint words out of the code before the tool's packets are handled; they
    // return after the read.
    VM_RestoreBreakpointWords();
    g_DebugLink.server->Update();
    // Handling a packet can stop the server, so the pointer is tested again before anything else
    // uses the link.
    if (!g_DebugLink.server) return;
    VM_ApplyBreakpoints();
    Debug_SendPing();
    if (g_DebugLink.paused) Debug_PickInstanceUnderMouse();
    if (!g_DebugLink.paused && int32_t(g_DebugLink.fpsSamples.size()) < DEBUG_LINK_FPS_SAMPLES)
        g_DebugLink.fpsSamples.push_back(float(DebugOverlay_FpsReal));
    // A requested quit waits until the tool has disconnected.
    if (!Debug_IsConnected() && g_DebugLink.quitRequested) {
        DebugConsole->Output("Killing debug server\n");
        Debug_StopServer();
    }
}

void Debug_SetPaused(bool paused) {
    Profiler_SetPaused(paused);
    g_DebugLink.paused = paused;
    Run_DebuggerPaused = paused;
    g_VMDebug.lastLine = -1;
    g_VMDebug.lastSource = nullptr;
    // The window is the main thread's: a resume on the debugger thread leaves it where it is.
    if (!paused && Runner_IsMainThread() && !Window_GetFullscreen()) Window_BringToFront();
}

bool Debug_WaitWhilePaused(VMContext* frame) {
    // A stop overtakes a step request that is still armed: the game is stopped either way.
    g_VMDebug.stepMode = -1;
    g_DebugLink.paused = true;
    g_DebugLink.pausedFrame = frame;
    bool stepped = false;
    // The loop blocks the interpreter, so it has to read the server and pump window messages
    // itself. A step command ends it by setting stepMode, which was set to -1 on entry, to 0 or
    // more.
    while (g_DebugLink.paused && !g_QuitRequested && g_DebugLink.server && g_DebugLink.tool) {
        Debug_PickInstanceUnderMouse();
        g_VMDebug.lastUpdate = Timing_Time();
        Runner_PumpMessages();
        g_DebugLink.server->Update();
        if (g_VMDebug.stepMode >= 0) {
            stepped = true;
            break;
        }
        std::this_thread::sleep_for(kPauseWait);
    }
    // Cleared on every way out, since the frame is only known to stand still inside the loop.
    g_DebugLink.pausedFrame = nullptr;
    return stepped;
}

void Debug_SyncBreakpoints() {
    // Acts once per restart: the flag is lowered here, and later calls return at once.
    if (!g_DebugLink.server || !Debug_RestartInProgress) return;
    Debug_RestartInProgress = false;
    g_VMDebug.removingBreakpoints = false;
    VM_ApplyBreakpoints();
}

void Debug_ClearBreakpoints() {
    // The original words go back into the code before the list of breakpoints is dropped.
    VM_RestoreBreakpointWords();
    VM_ClearBreakpoints();
    Debug_ForgetConditions();
}

bool Debug_AcceptsPeer(const vvSocket* connection) {
    return g_DebugLink.anyAddress || connection->PeerIsLoopback();
}

void Debug_ToolConnected(vvSocket* connection) {
    g_DebugLink.tool = connection;
    // A tool has arrived, so there is nothing left to announce.
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
    g_VMDebug.connected = true;
    DebugConsole->Output("Debugger connected\n");
}

void Debug_ToolLeft(vvSocket* connection) {
    // Any other connection that closes leaves the session alone.
    if (connection != g_DebugLink.tool) return;
    g_DebugLink.tool = nullptr;
    // Without a tool nobody could resume the game, so breakpoints, the armed step and the pause
    // are all lifted.
    Debug_ClearBreakpoints();
    g_VMDebug.stepMode = -1;
    if (g_DebugLink.paused) Debug_SetPaused(false);
    g_DebugLink.paused = false;
    Debug_SetConnected(false);
    g_VMDebug.connected = false;
    g_FrameSleepEnabled = true;
    Profiler_SetEnabled(false);
    DebugConsole->Output("Debugger disconnected\n");
}

// The reply must hold at least 8 bytes, the magic and the length. The length counts the whole
// packet, header included.
void Debug_SendReply(vvSocket* connection, std::vector<uint8_t>& reply) {
    const auto size = uint32_t(reply.size());
    std::memcpy(reply.data() + 4, &size, 4);
    connection->Write(reply.data(), int32_t(reply.size()));
}
