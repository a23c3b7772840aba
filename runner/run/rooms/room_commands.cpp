// The room-change and game-end requests scripts post in PendingRoom.
#include "runner/run/rooms/run_commands.h"

#include <utility>
#include <vector>

#include "runner/code/compiled/code_unit.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/debug/debugger_link.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/rooms/room_table.h"

namespace {

constexpr int32_t kCodeKind = 1;
constexpr int32_t kDebugMessageKind = 2;

bool Exiting() {
    return PendingRoom == PENDING_ROOM_QUIT || PendingRoom == PENDING_ROOM_END_GAME;
}

// An impossible move is a script error; when the report returns the game quits instead.
void ReportImpossibleMove(const char* text) {
    Error_ReportText(text);
    PendingRoom = PENDING_ROOM_QUIT;
}

} // namespace

void Command_GotoRoom(int32_t index) {
    if (Exiting()) {
        RunnerConsole->Output("Unable to change room when exiting the game\n");
        return;
    }
    g_RunState.transitionKind = 0;
    // A room that does not exist is never left as the request: a caught error would otherwise
    // switch to it at the end of the frame.
    if (!Room_Exists(index)) {
        Error_Report("Unexisting room number: %d", index);
        PendingRoom = PENDING_ROOM_QUIT;
        return;
    }
    PendingRoom = index;
}

void Command_GotoNextRoom() {
    if (g_CurrentRoomIndex == Room_Last()) {
        ReportImpossibleMove("Moving to next room after the last room.");
        return;
    }
    Command_GotoRoom(Room_Next(g_CurrentRoomIndex));
}

void Command_GotoPreviousRoom() {
    if (g_CurrentRoomIndex == Room_First()) {
        ReportImpossibleMove("Moving to previous room before the first room.");
        return;
    }
    Command_GotoRoom(Room_Previous(g_CurrentRoomIndex));
}

void Command_RestartGame() {
    PendingRoom = PENDING_ROOM_RESTART;
    if (!g_GameHeader.debug) Debug_QueueMessage(kDebugMessageKind, "Game restarted");
}

void Command_EndGame() {
    if (Debug_RestartInProgress) return;
    g_RunState.inGameEnd = true;
    // The list is taken first, so the scripts run once even when one of them ends the game.
    std::vector<uint32_t> scripts = std::move(g_Loader.gameEnd);
    g_Loader.gameEnd.clear();
    for (uint32_t id : scripts) {
        CCode code(static_cast<int32_t>(id), kCodeKind);
        RValue result{};
        result.kind = VALUE_UNDEFINED;
        Code_ExecuteReportingErrors(g_GlobalObject, g_GlobalObject, &code, &result, 0);
        RValue_Free(&result);
    }
    g_RunState.inGameEnd = false;
    PendingRoom = PENDING_ROOM_END_GAME;
}
