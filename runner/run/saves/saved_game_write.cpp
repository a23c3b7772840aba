// Writing the snapshot of a saved game: header, globals, cameras, the live rooms, virtual keys.
#include "runner/run/saves/saved_game_snapshot.h"

#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"

namespace {

// Writes the snapshot of a running game into one buffer, where the order of the calls is the
// layout. Snapshot_Write first looks through the live rooms and refuses if one has a physics
// world; then it puts out the header, global variables, cameras, room count, id counters, the room
// slots and last the virtual keys. A caption without text goes out as an empty string, so its
// place in the sequence is never missing.
const char* CaptionText(const CountedString* caption) {
    return caption && caption->text ? caption->text : "";
}

// A reader has to take these fields in the same order and with the same types, so a change here
// calls for a new SAVED_GAME_VERSION, which goes first.
void WriteHeader(BufferRecordWriter& out) {
    const RunState& s = g_RunState;
    out.S32(SAVED_GAME_VERSION);
    out.S32(static_cast<int32_t>(g_GameHeader.gameId));
    out.S32(g_CurrentRoomIndex);
    out.S32(PendingRoom);
    out.S32(s.transitionKind);
    out.S32(s.score);
    out.Bool(s.showScore);
    out.Bool(s.captionRedraw);
    out.String(CaptionText(s.captionScore));
    out.S32(s.lives);
    out.Bool(s.showLives);
    out.String(CaptionText(s.captionLives));
    out.F64(s.health);
    out.Bool(s.showHealth);
    out.String(CaptionText(s.captionHealth));
    out.S32(s.cursorSprite);
    out.S32(Run_DrawnFrames);
    out.Bool(g_DrawEnableDrawEvent);
}

} // namespace

bool Snapshot_Write(IBuffer* buffer) {
    // Checked first, so a refused save leaves no partial snapshot behind.
    for (int32_t slot = 0; slot < Run_LiveRoomCount(); ++slot) {
        const CRoom* room = Run_LiveRoom(slot);
        if (room && room->physicsWorld) {
            Error_Report("ERROR: game_save unavailable for rooms using physics");
            return false;
        }
    }
    BufferRecordWriter out(buffer);
    WriteHeader(out);
    Variable_Global_Save(buffer);
    CameraManager::Save(buffer);
    out.S32(Run_LiveRoomCount());
    out.S32(InstanceIdCounter);
    out.S32(g_LastTileId);
    for (int32_t slot = 0; slot < Run_LiveRoomCount(); ++slot) {
        CRoom* room = Run_LiveRoom(slot);
        // The flag tells whether a room's state follows: three slots with the middle one empty
        // give true, state, false, true, state.
        out.Bool(room != nullptr);
        if (room) room->SaveState(buffer);
    }
    IO_SaveVirtualKeys(buffer);
    return true;
}
