// Emptying the room table before the chunks are read, and the ROOM chunk reader.
#include <memory>

#include "runner/code/compiled/code_unit.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/rooms/room_table_state.h"

namespace {

// Empties the room table and fills it from the ROOM chunk. Room_Load reads a count and that many
// 4-byte offsets, and each nonzero offset becomes a definition at the same index. A zero offset
// leaves a null room with its named flag false, so indices still match the file.
void FreeDefinitions() {
    for (CRoom* room : g_RoomTable.rooms) {
        if (!room) continue;
        // Deleted before the room, whose destructor leaves the code alone.
        if (room->ownsCode) delete room->creationCode;
        delete room;
    }
    g_RoomTable.rooms.clear();
    g_RoomTable.names.clear();
    g_RoomTable.named.clear();
}

} // namespace

void Room_Init() {
    FreeDefinitions();
    g_RoomTable.order.clear();
}

void Room_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the room list");
    FreeDefinitions();
    g_RoomTable.rooms.assign(count, nullptr);
    g_RoomTable.names.assign(count, std::string());
    g_RoomTable.named.assign(count, false);
    const WadImage& image = chunk.Image();
    for (uint32_t i = 0; i < count; ++i) {
        // The 64-bit product cannot wrap for large indices; index 2 reads at 4 + 8 = 12.
        const uint32_t offset = chunk.U32(4 + 4 * uint64_t(i));
        if (offset == 0) continue;
        // Frees the room if loading throws; release then hands it to the table.
        auto room = std::make_unique<CRoom>();
        room->LoadFromWad(image.start, image.size, offset);
        g_RoomTable.names[i] = room->name;
        g_RoomTable.named[i] = true;
        g_RoomTable.rooms[i] = room.release();
    }
    CameraManager::MarkLoadedCameras();
}
