// ProcessDebugPacket: the command table, execution control and breakpoints.
#include "runner/debug/link/debug_commands.h"

#include <map>
#include <vector>

#include "runner/code/compiled/code_unit.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/core/system/console.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_link.h"
#include "runner/debug/link/line_info.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/run_commands.h"

namespace {

// Checks the header of a frame from the tool and acts on its command: execution control,
// breakpoints and the picked instance are handled here, while read requests go to
// Debug_HandleRequest. Execution control works through the shared state in g_DebugLink and
// g_VMDebug. Breakpoint conditions are held in a map keyed by instruction address, which has to
// change together with the interpreter's breakpoints. A malformed frame closes the link, whereas a
// refused breakpoint address only prints a line.
constexpr uint32_t kFrameHeader = 16;
// A condition longer than this is refused: the tool compiles one expression.
constexpr uint32_t kConditionLimit = 1u << 20;

// The condition bytes of each breakpoint, kept while it is set.
std::map<uint64_t, std::vector<uint8_t>> g_conditions;

void Step(int32_t kind) {
    // The game runs on with the request; the line it stepped from is kept.
    g_DebugLink.paused = false;
    Run_DebuggerPaused = false;
    VMContext* frame = g_DebugLink.pausedFrame;
    if (frame) {
        g_VMDebug.lastLine = LineInfo_LineOfFrame(frame, frame->pc);
        g_VMDebug.lastSource = frame->source;
        int32_t depth = 0;
        // Each run counts its nested calls plus itself: a paused run with 2 calls inside an outer
        // run with none gives 3 + 1 = 4.
        for (const VMContext* c = frame; c; c = c->outer)
            depth += c->callDepth + 1;
        g_VMDebug.stepDepth = depth;
    } else {
        // Without a paused frame there is no starting point, so the one left by an earlier step is
        // wiped.
        g_VMDebug.lastLine = -1;
        g_VMDebug.lastSource = nullptr;
        g_VMDebug.stepDepth = 0;
    }
    g_VMDebug.stepMode = kind;
}

void Restart() {
    Debug_RestartInProgress = true;
    g_VMDebug.removingBreakpoints = true;
    // The breakpoint words leave the bytecode before the restart is requested, and a paused game
    // is released only after that.
    VM_RestoreBreakpointWords();
    Command_RestartGame();
    if (g_DebugLink.paused) Debug_SetPaused(false);
}

void SendPicked(vvSocket* connection) {
    CDebugWriter reply;
    reply.U32(DEBUG_LINK_MAGIC);
    reply.U32(0);
    // The reply carries the number of the command it answers.
    reply.U32(15);
    reply.S32(g_DebugLink.pickedInstance);
    std::vector<uint8_t> bytes = reply.Bytes();
    Debug_SendReply(connection, bytes);
}

} // namespace

void Debug_ForgetConditions() {
    g_conditions.clear();
}

bool Debug_IsInstructionAddress(uint64_t address) {
    for (CCode* unit = g_CodeList; unit; unit = unit->next) {
        const VMBuffer* buffer = unit->buffer;
        if (!buffer || !buffer->code) continue;
        const auto base = reinterpret_cast<uint64_t>(buffer->code);
        if (address < base || address >= base + uint64_t(buffer->length)) continue;
        // Walk the unit's instructions: the address must start one.
        uint64_t at = 0;
        const uint64_t target = address - base;
        // Instructions differ in size, so a start can only be found by walking from the first one.
        // With sizes 4, 8 and 4 the starts are 0, 4 and 12; a target of 8 fails because the walk
        // goes from 4 to 12.
        while (at < target && at + 4 <= uint64_t(buffer->length))
            at += VM_InstructionSize(VM_CodeWord(buffer->code + at));
        if (at == target && at + 4 <= uint64_t(buffer->length)) return true;
    }
    return false;
}

bool Debug_SetBreakpoints(CDebugReader& request) {
    const uint32_t count = request.U32();
    // An entry takes at least 16 bytes (address 8, set flag 4, condition length 4), so a count the
    // frame cannot hold is refused before the loop.
    if (!request.Fits(count, 16)) return false;
    g_DebugLink.breakpointsReceived = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t address = request.U64();
        const uint32_t set = request.U32();
        const uint32_t length = request.U32();
        const uint8_t* condition = length <= kConditionLimit ? request.Bytes(length) : nullptr;
        // An overlong condition arrives here as null and counts as malformed. Entries handled
        // before this one stay in force.
        if (!request.Ok() || (length && !condition)) return false;
        // The address becomes a pointer below, so it is checked for clearing as well as for
        // setting.
        if (!Debug_IsInstructionAddress(address)) {
            DebugConsole->Output("Debugger breakpoint at 0x%llx refused: not an instruction\n",
                                 static_cast<unsigned long long>(address));
            continue;
        }
        auto* at = reinterpret_cast<uint8_t*>(address);
        if (!set) {
            // The breakpoint goes before its condition bytes, so it is never left set with its
            // bytes freed.
            VM_ClearBreakpoint(at);
            g_conditions.erase(address);
            continue;
        }
        // An address set twice keeps its first condition.
        if (g_conditions.count(address)) continue;
        // A std::map does not move its elements, so these bytes stay where they are while other
        // addresses come and go.
        std::vector<uint8_t>& kept = g_conditions[address];
        kept.assign(condition, condition + length);
        // With no condition the entry is empty and null is passed, but the entry still marks the
        // address as set. After a failure it must be erased, or the duplicate check above would
        // skip a later attempt.
        if (!VM_SetBreakpoint(at, kept.empty() ? nullptr : kept.data(), length))
            g_conditions.erase(address);
    }
    return true;
}

void ProcessDebugPacket(vvSocket* connection, const uint8_t* frame, int32_t length) {
    // A negative length becomes an empty request, whose header reads then fail the check below.
    CDebugReader request(frame, length > 0 ? size_t(length) : 0);
    const uint32_t magic = request.U32(), marker = request.U32(), total = request.U32();
    const uint32_t command = request.U32();
    bool ok = request.Ok() && magic == DEBUG_LINK_MAGIC && marker == 44 &&
              total == uint32_t(length) && total >= kFrameHeader;
    if (ok) {
        switch (command) {
        case 1:
        case 7:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 16:
        case 17:
        case 18:
        case 19:
            ok = Debug_HandleRequest(command, connection, request);
            break;
        case 2:
            Debug_SendGameData(connection);
            break;
        case 3:
            Debug_SetPaused(true);
            break;
        case 4:
            Debug_SetPaused(false);
            break;
        case 6: {
            const int32_t kind = request.S32();
            // A kind outside -1 to 2 is rejected before Step has changed any state.
            ok = request.Ok() && kind >= -1 && kind <= 2;
            if (ok) Step(kind);
            break;
        }
        case 9:
            ok = Debug_SetBreakpoints(request);
            break;
        case 14:
            Restart();
            break;
        case 15:
            SendPicked(connection);
            break;
        case 20:
            g_DebugLink.quitRequested = true;
            DebugConsole->Output("Got Debugger quit command\n");
            break;
        case 21:
            Debug_SendVVDebug(connection);
            break;
        default:
            DebugConsole->Output("ProcessDebugPacket called with unknown command %d\n",
                                 int32_t(command));
        }
    }
    // An unknown command leaves ok true and so keeps the link open. Debug_ToolLeft comes first
    // because Drop gives up the connection it is passed.
    if (!ok && connection->server) {
        DebugConsole->Output("Debugger frame malformed (command %d): closing the link\n",
                             int32_t(command));
        Debug_ToolLeft(connection);
        connection->server->Drop(connection);
    }
}
