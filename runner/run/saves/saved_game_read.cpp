// Reading a saved game's snapshot whole into a SavedGame, without touching the running game.
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/run/saves/saved_game_snapshot.h"

// Parses a snapshot from the buffer into a SavedGame, strictly in stored order. The header is
// separate so that the caller can refuse another version before the body is parsed. A false return
// leaves a partly filled record for the caller to drop.
bool Snapshot_ReadHeader(IBuffer* buffer, SavedGameHeader* header) {
    BufferRecordReader in(buffer);
    SavedGameHeader& h = *header;
    h.version = in.S32();
    h.gameId = in.S32();
    h.roomIndex = in.S32();
    h.pendingRoom = in.S32();
    h.transitionKind = in.S32();
    h.score = in.S32();
    h.showScore = in.Bool();
    h.captionRedraw = in.Bool();
    h.captionScore = in.String();
    h.lives = in.S32();
    h.showLives = in.Bool();
    h.captionLives = in.String();
    h.health = in.F64();
    h.showHealth = in.Bool();
    h.captionHealth = in.String();
    h.cursorSprite = in.S32();
    h.drawnFrames = in.S32();
    h.drawEventEnabled = in.Bool();
    return in.Whole();
}

bool Snapshot_ReadBody(IBuffer* buffer, SavedGame* game) {
    if (!Variable_Global_Read(buffer, &game->globals)) return false;
    if (!CameraManager::Read(buffer, &game->cameras)) return false;
    BufferRecordReader in(buffer);
    // Every slot takes at least its present flag.
    const int32_t slots = in.Count(4);
    // Both counters lie between the slot count and the first room, so they are read before the
    // loop.
    game->instanceIdCounter = in.S32();
    game->lastTileId = in.S32();
    if (!in.Whole()) return false;
    game->rooms.resize(static_cast<size_t>(slots));
    for (auto& room : game->rooms) {
        // Room_ReadState reads the same buffer through its own readers, so each flag gets a fresh
        // one.
        BufferRecordReader present(buffer);
        const bool live = present.Bool();
        if (!present.Whole()) return false;
        // The slot stays null, keeping position equal to room index: flags 1, 0, 1 fill slots 0
        // and 2.
        if (!live) continue;
        room = std::make_unique<RoomSaveRecord>();
        if (!Room_ReadState(buffer, room.get())) return false;
    }
    return IO_ReadVirtualKeys(buffer, &game->virtualKeys);
}
