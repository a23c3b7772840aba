// The front end's side of audio groups: reading group files, parsing them into the group's
// sounds, and reporting finished loads.
#include "runner/audio/sounds/audio_group_files.h"

#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/files/load_save.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Brings a group's file from disk into the group and passes the results back to the game.
// Audio_GroupLoad reads the whole file into a pending record, and Audio_GroupProcessLoaded parses
// it and offers the memory to VVAL_GroupStartLoad. From then on the group holds the block, until
// it comes back through VVAL_GroupPopDataToFree and Audio_GroupFrameStep frees it.
constexpr int32_t kFileRead = 2;
// Smallest file accepted: the chunk's data starts at byte 16, and at least four bytes of it must
// be there.
constexpr uint32_t kHeaderSize = 20;

struct AudioGroupLoad {
    std::string fileName;
    int32_t state = 0;
    // Owned by the record only until Audio_GroupProcessLoaded hands it to the group or frees it;
    // the record has no destructor to do so.
    uint8_t* bytes = nullptr;
    int32_t size = 0;
    int32_t group = 0;
};

// Newest first.
std::vector<AudioGroupLoad>& Pending() {
    static std::vector<AudioGroupLoad> pending;
    return pending;
}

uint32_t ReadU32(const uint8_t* bytes, int32_t size, uint32_t at) {
    // The sum is made in 64 bits so that a large offset cannot wrap. With size 14 and offset 12,
    // 16 exceeds 14 and the result is 0.
    if (uint64_t(at) + 4 > uint64_t(size)) return 0;
    uint32_t v;
    std::memcpy(&v, bytes + at, 4);
    return v;
}

// Hands the file's blocks to the group's sounds; false when the header or a block lies.
bool ParseGroupFile(const AudioGroupLoad& load) {
    uint32_t tag = ReadU32(load.bytes, load.size, 8),
             chunkSize = ReadU32(load.bytes, load.size, 12);
    // The size test comes first: it keeps memcmp inside the file and the subtraction of 16 from
    // wrapping. A file of 100 bytes may declare a chunk of at most 84.
    if (uint32_t(load.size) < kHeaderSize || std::memcmp(load.bytes + 8, "AUDO", 4) != 0 ||
        chunkSize == 0 || uint64_t(chunkSize) > uint64_t(load.size) - 16) {
        std::printf("Format error loading %s, id=%08x, size=%08x\n", load.fileName.c_str(), tag,
                    chunkSize);
        return false;
    }
    if (!Audio_LoadAudioChunk(load.bytes + 16, chunkSize, load.bytes, uint32_t(load.size),
                              load.group)) {
        std::printf("Format error loading %s, id=%08x, size=%08x\n", load.fileName.c_str(), tag,
                    chunkSize);
        return false;
    }
    return true;
}

} // namespace

bool Audio_GroupLoad(int32_t group) {
    if (g_RunnerSettings.noAudio) return false;
    if (group == 0 || group >= VVAL_GroupGetCount() || group < 0) return false;
    if (!VVAL_GroupIsUnloaded(group)) {
        RunnerConsole->Output("audio_group_load() -> Group '%s' is not unloaded\n",
                              VVAL_GroupGetName(group).c_str());
        return false;
    }
    char name[128];
    std::snprintf(name, sizeof name, "audiogroup%d.dat", group);
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) {
        std::printf("Failed to load %s\n", name);
        return false;
    }
    // Queued and processed in the same call, so loading does not wait for the next frame.
    Pending().insert(Pending().begin(), AudioGroupLoad{name, kFileRead, bytes, size, group});
    Audio_GroupProcessLoaded();
    return true;
}

void Audio_GroupProcessLoaded() {
    auto& pending = Pending();
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->state != kFileRead) {
            ++it;
            continue;
        }
        // A group that does not take the file (no sounds) leaves it to be freed here.
        if (!ParseGroupFile(*it) || !VVAL_GroupStartLoad(it->group, it->bytes)) MM_FREE(it->bytes);
        // The record goes whether the group took the block or it was freed; erase already yields
        // the next one, so the iterator is not advanced.
        it = pending.erase(it);
    }
}

void Audio_GroupFrameStep() {
    if (g_RunnerSettings.noAudio) return;
    Audio_GroupProcessLoaded();
    // One event per finished group, oldest first.
    for (int32_t id; (id = VVAL_GroupPopLoaded()) != -1;)
        Async_PostEvent(
            DsMap_Create(2, "type", 0.0, "audiogroup_load", "group_id", double(id), nullptr),
            ASYNC_EVENT_SAVE_LOAD);
    while (uint8_t* block = VVAL_GroupPopDataToFree())
        MM_FREE(block);
}
