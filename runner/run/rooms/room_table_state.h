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

// Never destroyed: shut-down frees the rooms it owns, and a fatal exit leaves them owned to the
// end instead of dropping the table's lists under them.
extern RoomTableState& g_RoomTable;
