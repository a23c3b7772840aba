// The room table's state, shared by the files of the room table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCode;
class CRoom;

struct RoomTableState {
    std::vector<CRoom*> rooms; // definitions by index; null for an empty slot
    std::vector<std::string> names;
    std::vector<bool> named;
    std::vector<int32_t> order;
    // Creation codes of definitions replaced by room_assign, freed at shut-down.
    std::vector<CCode*> retiredCodes;
};

extern RoomTableState g_RoomTable;
