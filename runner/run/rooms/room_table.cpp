// The room table's queries and the room order.
#include "runner/run/rooms/room_table.h"

#include "runner/run/loader/wad_chunk.h"
#include "runner/run/rooms/room_table_state.h"

// Answers questions about room definitions by index or name, and about neighbours in the play
// order. Both live in g_RoomTable: rooms, names and named run in parallel by room index, while
// order is a separate list whose values are room indices. Room_LoadOrder must have filled that
// list before the order queries give anything but -1. Lookups treat a null slot as a room that
// does not exist, though it still counts in Room_Number.
int32_t g_CurrentRoomIndex = -1;
int32_t g_LastTileId = 0;

RoomTableState& g_RoomTable = *new RoomTableState();

namespace {

// Where the room order's count lies in the header, by bytecode version.
uint32_t OrderCountAt(int32_t version) {
    // Version 9 gives 100, version 10 gives 104, and 14 or later gives 128.
    if (version < 8) return 44;
    if (version < 10) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

} // namespace

void Room_LoadOrder(const CWadChunk& header, int32_t bytecodeVersion) {
    const uint32_t at = OrderCountAt(bytecodeVersion);
    const uint32_t count = header.U32(at);
    // Checked before the resize, so a count too large for the chunk does not size the list. For
    // version 10 the count lies at 104 and the entries start at 108.
    header.NeedTable(at + 4, count, 4, "the room order");
    g_RoomTable.order.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        g_RoomTable.order[i] = header.I32(at + 4 + 4 * uint64_t(i));
}

bool Room_Prepare() {
    return true;
}

CRoom* Room_Data(int32_t index) {
    return index >= 0 && index < int32_t(g_RoomTable.rooms.size()) ? g_RoomTable.rooms[index]
                                                                   : nullptr;
}

bool Room_Exists(int32_t index) {
    return Room_Data(index) != nullptr;
}

int32_t Room_Number() {
    return int32_t(g_RoomTable.rooms.size());
}

const char* Room_GetName(int32_t index) {
    // The names may be fewer than the rooms, so the index is tested against both. The returned
    // pointer belongs to the table and lasts only until that name changes or the names list grows
    // or is cleared.
    if (!Room_Exists(index) || index >= int32_t(g_RoomTable.names.size()) ||
        !g_RoomTable.named[index])
        return "<undefined>";
    return g_RoomTable.names[index].c_str();
}

int32_t Room_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < int32_t(g_RoomTable.rooms.size()); ++i)
        if (g_RoomTable.rooms[i] && i < int32_t(g_RoomTable.names.size()) &&
            g_RoomTable.names[i] == name)
            return i;
    return -1;
}

std::vector<int32_t> Room_GetAllIds() {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < int32_t(g_RoomTable.rooms.size()); ++i)
        if (g_RoomTable.rooms[i]) ids.push_back(i);
    return ids;
}

const std::vector<int32_t>& Room_Order() {
    return g_RoomTable.order;
}

int32_t Room_First() {
    return g_RoomTable.order.empty() ? -1 : g_RoomTable.order.front();
}

int32_t Room_Last() {
    return g_RoomTable.order.empty() ? -1 : g_RoomTable.order.back();
}

int32_t Room_Next(int32_t room) {
    const int32_t n = int32_t(g_RoomTable.order.size());
    if (n < 2) return -1;
    // Starts at the last entry that has a successor, so i + 1 stays in range. With the order 3, 5,
    // 7, room 5 is found at position 1 and gives 7.
    int32_t i = n - 2;
    while (i > 0 && g_RoomTable.order[i] != room)
        --i;
    return g_RoomTable.order[i + 1];
}

int32_t Room_Previous(int32_t room) {
    const int32_t n = int32_t(g_RoomTable.order.size());
    if (n < 2) return -1;
    // Starts at the first entry that has a predecessor, so i - 1 stays in range. With the order 3,
    // 5, 7, room 7 is found at position 2 and gives 5.
    int32_t i = 1;
    while (i < n - 1 && g_RoomTable.order[i] != room)
        ++i;
    return g_RoomTable.order[i - 1];
}
