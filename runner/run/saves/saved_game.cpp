// Saved games: the save entry points, the load queue and applying the queued load.
#include "runner/run/saves/saved_game.h"

#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"
#include "runner/debug/debugger_link.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/saves/saved_game_snapshot.h"

std::string Game_PendingLoadName;

namespace {

constexpr int32_t kSaveBufferSize = 131072;
constexpr int32_t kDebugMessageKind = 2;
constexpr size_t kPathCapacity = 2048;

// The buffer index of the queued load (-1 none), and the buffer to delete once it is applied.
int32_t g_queuedLoad = -1;
int32_t g_deleteAfterLoad = -1;

void NoteForDebugger(const char* text) {
    if (!g_GameHeader.debug) Debug_QueueMessage(kDebugMessageKind, "%s", text);
}

bool Enqueue(int32_t buffer) {
    if (g_queuedLoad >= 0) {
        RunnerConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    g_queuedLoad = buffer;
    NoteForDebugger("Load game");
    return true;
}

// The whole file in a new buffer of its size, or -1 with the warning.
int32_t ReadIntoBuffer(const char* name) {
    char path[kPathCapacity];
    path[0] = 0;
    if (LoadSave_SaveFileExists(name))
        LoadSave_MapSavePath(path, sizeof path, name);
    else
        LoadSave_MapBundlePath(path, sizeof path, name);
    int32_t size = 0;
    uint8_t* bytes = path[0] ? LoadSave_ReadWholeFile(path, &size) : nullptr;
    if (!bytes) {
        RunnerConsole->Output("WARNING: Game load failed, %s not found\n", path[0] ? path : name);
        return -1;
    }
    const int32_t index = Buffer_Create(size, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        RunnerConsole->Output("WARNING: No buffer available for %d\n", index);
    } else {
        buffer->WriteBytes(bytes, 1, size);
    }
    MM_FREE(bytes);
    return buffer ? index : -1;
}

// Reads the whole snapshot, then applies it; false with nothing changed when it cannot be read.
bool ApplySnapshot(IBuffer* buffer) {
    if (buffer->usedSize > 0) buffer->Seek(0, 0);
    SavedGame game;
    if (!Snapshot_ReadHeader(buffer, &game.header) || game.header.version != SAVED_GAME_VERSION)
        return false;
    if (!Snapshot_ReadBody(buffer, &game)) {
        RunnerConsole->Output("WARNING: Game load failed, the saved game is incomplete\n");
        return false;
    }
    if (!Snapshot_Check(game)) return false;
    Snapshot_Apply(&game);
    return true;
}

} // namespace

bool Game_SaveToFile(const char* name) {
    Buffer_Standard buffer(kSaveBufferSize, BUFFER_GROW, 1);
    if (!Snapshot_Write(&buffer)) return false;
    NoteForDebugger("Save game");
    return LoadSave_WriteSaveFile(name, buffer.data, buffer.usedSize);
}

bool Game_SaveToBuffer(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    if (!Snapshot_Write(buffer)) return false;
    NoteForDebugger("Save game");
    return true;
}

bool Game_QueueLoad(const char* name) {
    if (!name) {
        RunnerConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    const int32_t index = ReadIntoBuffer(name);
    if (index < 0) return false;
    if (!Enqueue(index)) {
        // The load already queued keeps its own buffer; this one is not needed.
        Buffer_Delete(index);
        return false;
    }
    g_deleteAfterLoad = index;
    return true;
}

bool Game_QueueLoadBuffer(int32_t index) {
    if (!Buffer_Get(index)) return false;
    return Enqueue(index);
}

bool Game_ApplyQueuedLoad() {
    if (g_queuedLoad < 0) return false;
    const int32_t index = g_queuedLoad;
    g_queuedLoad = -1;
    // A script may have deleted a queued buffer of its own in the meantime.
    IBuffer* buffer = Buffer_Get(index);
    bool applied = false;
    try {
        applied = buffer && ApplySnapshot(buffer);
    } catch (VVLFCException& e) {
        // No script runs at the frame start to catch a refused snapshot's error.
        Exception_HandleUnhandled(&e.value);
    }
    if (g_deleteAfterLoad >= 0) Buffer_Delete(g_deleteAfterLoad);
    g_deleteAfterLoad = -1;
    return applied;
}
