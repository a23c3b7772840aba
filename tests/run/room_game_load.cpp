// Loading the rooms tests' game: the header, object and room chunks through their readers.
#include "tests/run/room_game.h"

#include "runner/run/game_header.h"
#include "runner/run/loader_state.h"
#include "runner/run/object_table.h"
#include "runner/run/room_table.h"
#include "runner/run/wad_chunk.h"

// Hands the image's header, object and room chunks to their loaders; the header must be listed
// before the objects, whose loader takes its bytecode version.
void RoomGame_Load(std::vector<uint8_t>& bytes) {
    static WadImage image;
    const uint32_t size = uint32_t(bytes.size());
    // The size is taken before this zero, so the image excludes it; the append may reallocate, so
    // data() is read afterwards.
    bytes.push_back(0);
    image = {bytes.data(), size};
    g_Loader.hasCode = true;
    Room_Init();
    for (const CWadChunk& chunk : Wad_ListChunks(&image)) {
        if (chunk.Tag() == Wad_Tag("GEN8")) GEN8_Load(chunk);
        if (chunk.Tag() == Wad_Tag("OBJT"))
            Object_Load(chunk.Data(), chunk.Size(), image.start, image.size,
                        g_GameHeader.bytecodeVersion);
        if (chunk.Tag() == Wad_Tag("ROOM")) Room_Load(chunk);
    }
}
