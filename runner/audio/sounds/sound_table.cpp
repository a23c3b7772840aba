// The sound-asset table: handles to sounds, entries of the data file, and their data.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/sounds/audio_decode.h"
#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/audio/streams/audio_buffer_sound.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Storage kinds of the data file: streamed, compressed, decompressed on load.
void SetKindFlags(SoundAsset* sound, int32_t kind) {
    // Kind 50 is both streamed and compressed, 102 is compressed but not streamed, and 103 sets
    // only decompressOnLoad. A kind outside these, such as 0, sets no flag, and
    // Audio_SoundPrepareData then reads the data as WAV.
    bool streamedKind = kind >= 1 && kind <= 100;
    sound->streamed = streamedKind;
    sound->compressed = streamedKind || kind == 102;
    sound->decompressOnLoad = kind == 103;
}

uint32_t StoredLength(const uint8_t* image) {
    // The length is little-endian: bytes 16, 39, 0, 0 give 16 + 39 * 256 = 10000. Each byte is
    // widened before its shift, so a high top byte cannot overflow a signed int.
    return uint32_t(image[0]) | uint32_t(image[1]) << 8 | uint32_t(image[2]) << 16 |
           uint32_t(image[3]) << 24;
}

} // namespace

SoundTables& Audio_Tables() {
    // Built on the first call and shared by every caller from then on.
    static SoundTables tables;
    return tables;
}

int32_t Audio_CheckALError(const char* label) {
    int32_t code = Audio_GetALError();
    if (code == AL_NO_ERROR) return code;
    if (label)
        std::printf("OpenAL error: %d (%s)\n", code, label);
    else
        std::printf("OpenAL error: %d\n", code);
    return code;
}

// Freed slots are used again, so a handle can later name a different sound. With slots 0 and 2
// taken, the result is 1. The caller has to fill the slot, or the next call returns the same one.
size_t Audio_TakeSlot(SoundTable& table) {
    size_t slot = 0;
    while (slot < table.size() && table[slot])
        ++slot;
    if (slot == table.size()) table.emplace_back();
    return slot;
}

SoundAsset* Audio_GetSound(int32_t handle) {
    if (handle < 0) return nullptr;
    SoundTables& t = Audio_Tables();
    // Handle 200005 splits into table 2 and slot 5, the sixth play queue. Voice ids must be sorted
    // out before this call: 400001 would be looked up as asset slot 1.
    size_t i = size_t(handle % 100000);
    if (handle / 100000 == 3) {
        // A stream marked for destruction already reads as null, though its slot is still filled.
        if (i >= t.streams.size() || !t.streams[i] || t.streams[i]->destroyPending) return nullptr;
        return t.streams[i].get();
    }
    SoundTable& table = handle / 100000 == 1   ? t.bufferSounds
                        : handle / 100000 == 2 ? t.queues
                                               : t.assets;
    // Only a slot past the end prints the message; an empty slot inside the table returns null
    // quietly.
    if (i >= table.size()) {
        std::printf("invalid vector subscript\n");
        return nullptr;
    }
    return table[i].get();
}

int32_t Audio_SoundCreateFromEntry(const SoundEntry& entry) {
    auto sound = std::make_unique<SoundAsset>();
    sound->name = entry.name;
    if (!entry.filePath.empty()) sound->filePath = entry.filePath;
    sound->gain.Set(entry.gain, 0);
    sound->indexInGroup = entry.indexInGroup;
    sound->alBuffer = 0;
    sound->length = entry.length;
    sound->groupId = entry.groupId;
    SetKindFlags(sound.get(), entry.kind);
    SoundTables& t = Audio_Tables();
    size_t slot = Audio_TakeSlot(t.assets);
    // The name list grows with the asset table, so one slot number serves both.
    if (t.names.size() < t.assets.size()) t.names.resize(t.assets.size());
    t.names[slot] = entry.name;
    t.nameIndex.emplace(entry.name, int32_t(slot));
    // The raw pointer is taken before the move empties the unique_ptr; the asset itself stays at
    // the same address.
    SoundAsset* added = sound.get();
    t.assets[slot] = std::move(sound);
    if (AudioGroup* group = Audio_FindGroup(entry.groupId)) group->AddSound(added);
    return int32_t(slot);
}

void Audio_SetSoundData(int32_t groupId, int32_t indexInGroup, const uint8_t* data) {
    for (auto& sound : Audio_Tables().assets) {
        if (!sound || sound->groupId != groupId || sound->indexInGroup != indexInGroup) continue;
        // The old buffer was made from the old data, so it goes first. The new pointer is kept
        // without a copy, so the data must stay alive as long as the asset uses it. No new buffer
        // exists until Audio_SoundPrepareData runs.
        Audio_SoundReleaseBuffer(sound.get());
        sound->encodedData = data;
        return;
    }
}

void Audio_SoundReleaseBuffer(SoundAsset* sound) {
    if (sound->alBuffer > 0 && vvalIsBuffer(uint32_t(sound->alBuffer))) {
        uint32_t id = uint32_t(sound->alBuffer);
        vvalDeleteBuffers(1, &id);
    }
    // With -1 here a second release does nothing, and VVAL_SoundPlay refuses to play the asset
    // from a buffer.
    sound->alBuffer = -1;
}

void Audio_SoundPrepareData(SoundAsset* sound) {
    if (!sound->encodedData || sound->streamed) return;
    uint32_t length = StoredLength(sound->encodedData);
    // The sound's bytes start right after the four-byte length.
    const uint8_t* bytes = sound->encodedData + 4;
    if (sound->decompressOnLoad) {
        sound->oggData = bytes;
        sound->oggLength = length;
        int32_t id = DecompressOgg(sound);
        sound->alBuffer = id;
        if (id > 0) vvalBufferOwnData(uint32_t(id));
        return;
    }
    if (sound->compressed) {
        // Compressed sounds get no buffer here; they only keep a pointer into the encoded data,
        // which therefore has to outlive them.
        sound->oggData = bytes;
        sound->oggLength = length;
        return;
    }
    int32_t id = Audio_BufferFromWAV(bytes, length);
    // On failure alBuffer keeps its value, which is 0 for a new asset and -1 after a release.
    if (Audio_GetALError() != AL_NO_ERROR || id == 0) {
        std::printf("Error: Failed to create AL buffer from file image\n");
        return;
    }
    sound->alBuffer = id;
}

int32_t VVAL_SoundFind(const char* name) {
    auto& index = Audio_Tables().nameIndex;
    // The lookup builds a std::string from the name, so it must not be null.
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

void VVAL_SoundListAll(std::vector<int32_t>* out) {
    // Handles are appended and the vector is not cleared first. A stream marked for destruction is
    // still listed, although Audio_GetSound returns null for it.
    SoundTables& t = Audio_Tables();
    const std::pair<const SoundTable*, int32_t> tables[] = {
        {&t.assets, 0},
        {&t.bufferSounds, BUFFER_SOUND_BASE},
        {&t.queues, QUEUE_BASE},
        {&t.streams, STREAM_BASE},
    };
    for (const auto& [table, base] : tables)
        for (size_t slot = 0; slot < table->size(); ++slot)
            if ((*table)[slot]) out->push_back(base + int32_t(slot));
}

float VVAL_SoundGetLength(int32_t handle) {
    SoundAsset* sound = nullptr;
    if (handle >= VOICE_ID_BASE) {
        // A voice that is stopping is not found, so its length reads as -1.
        if (SoundVoice* v = Audio_FindVoice(handle)) sound = Audio_GetSound(int32_t(v->soundId));
    } else {
        sound = Audio_GetSound(handle);
    }
    return sound ? sound->length : -1.0f;
}
