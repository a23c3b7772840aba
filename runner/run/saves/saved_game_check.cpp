// Checking a snapshot read whole against the running game before it is applied: every room it
// names must be one this game can run, holding instances of objects this game has.
#include <optional>

#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/saves/room_save_state.h"
#include "runner/run/saves/saved_game_snapshot.h"

namespace {

// Whether the room record holds an instance of an object this game does not have.
bool HoldsUnknownObject(const RoomSaveRecord& room) {
    for (const std::vector<CInstance*>* list : {&room.active, &room.deactivated})
        for (const CInstance* instance : *list)
            if (!instance->object) return true;
    return false;
}

// The first room the snapshot names that this game cannot run, if any.
std::optional<int32_t> UnrunnableRoom(const SavedGame& game) {
    const auto slots = static_cast<int32_t>(game.rooms.size());
    // The live-room table never holds more slots than the game has rooms.
    if (slots > Room_Number()) return slots - 1;
    for (int32_t slot = 0; slot < slots; ++slot)
        if (const RoomSaveRecord* room = game.rooms[static_cast<size_t>(slot)].get();
            room && (!Room_Exists(slot) || HoldsUnknownObject(*room)))
            return slot;
    const int32_t current = game.header.roomIndex;
    if (current < 0 || current >= slots || !game.rooms[static_cast<size_t>(current)])
        return current;
    // Negative pending rooms are the frame's codes, or dropped by it; others are entered.
    const int32_t pending = game.header.pendingRoom;
    if (pending >= 0 && !Room_Exists(pending)) return pending;
    return std::nullopt;
}

} // namespace

bool Snapshot_Check(const SavedGame& game) {
    const std::optional<int32_t> room = UnrunnableRoom(game);
    if (!room) return true;
    RunnerConsole->Output("WARNING: Game load failed, room %d of the saved game cannot be run\n",
                          *room);
    return false;
}
