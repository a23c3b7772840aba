// Rooms made while the game runs (room_add, room_duplicate, room_assign) and the release of
// every room at shut-down.
#include <cstdio>
#include <string>

#include "runner/code/compiled/code_unit.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/rooms/room_table_state.h"

namespace {

// Adds definitions at the end of the room table, replaces one in place, and takes the whole table
// down. A new room is named and filled before Append enters it, so its number in the name is also
// its index. Creation code is freed apart from its room, guided by ownsCode, because live rooms
// may still use it after the definition is gone.
std::string NewRoomName(int32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "__newroom%d", n);
    return name;
}

// The three lists grow together to keep their indices matched. The name is copied from the room,
// so it must be set beforehand.
void Append(CRoom* room) {
    g_RoomTable.rooms.push_back(room);
    g_RoomTable.names.push_back(room->name);
    g_RoomTable.named.push_back(true);
}

} // namespace

int32_t Room_Add() {
    const int32_t n = int32_t(g_RoomTable.names.size());
    auto* room = new CRoom;
    room->name = NewRoomName(n);
    room->MakeOwnEntry(30);
    Append(room);
    return n;
}

int32_t Room_Duplicate(int32_t index) {
    CRoom* source = Room_Data(index);
    if (!source) return -1;
    // Taken before Append: with 12 rooms in the table, the copy becomes __newroom12 at index 12.
    const int32_t n = int32_t(g_RoomTable.rooms.size());
    auto* room = new CRoom;
    room->name = NewRoomName(n);
    room->ownsRecords = true;
    room->CopyFrom(source, false, false);
    Append(room);
    return n;
}

bool Room_Assign(int32_t target, int32_t source) {
    if (!Room_Exists(target) || !Room_Exists(source)) return false;
    // The replacement is finished before the old definition is deleted, so a room can be assigned
    // to itself. It keeps the target's name, and the names list needs no change.
    auto* room = new CRoom;
    room->name = g_RoomTable.rooms[target]->name;
    room->CopyFrom(g_RoomTable.rooms[source], false, true);
    // Live copies of the old definition may still run its creation code.
    if (g_RoomTable.rooms[target]->ownsCode)
        g_RoomTable.retiredCodes.push_back(g_RoomTable.rooms[target]->creationCode);
    delete g_RoomTable.rooms[target];
    g_RoomTable.rooms[target] = room;
    return true;
}

void Room_FreeAll() {
    // Live rooms go first, while the definitions and codes they may use still exist.
    Run_FreeLiveRooms();
    for (CRoom* room : g_RoomTable.rooms) {
        if (!room) continue;
        if (room->ownsCode) delete room->creationCode;
        delete room;
    }
    for (CCode* code : g_RoomTable.retiredCodes)
        delete code;
    g_RoomTable.retiredCodes.clear();
    g_RoomTable.rooms.clear();
    g_RoomTable.names.clear();
    g_RoomTable.named.clear();
    g_RoomTable.order.clear();
    Run_SetCurrentRoom(nullptr);
    g_CurrentRoomIndex = -1;
}
