// The sound, audio group and audio data chunks of the data file.
#include "runner/audio/sounds/audio_chunks.h"

#include "runner/audio/sounds/audio_group.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/path_map.h"

#include <cstring>

namespace {

// Reads three chunk kinds that share one layout, a count followed by image offsets, and passes
// their contents to the sound tables. Each loader wraps its chunk in a ChunkView, checks the table
// first, and then checks each record before reading it. A false answer can come after earlier
// sounds or groups were created, and those stay. Audio_FreeSoundChunks clears the tables again.
constexpr uint32_t kSoundEntrySize = 40;
constexpr int32_t kStreamedFromFile = 100;

// A chunk inside its image: the list at its start and the records its offsets point at must lie
// within the chunk; strings may lie anywhere in the image.
struct ChunkView {
    const uint8_t* body;
    uint32_t size;
    const uint8_t* image;
    uint32_t imageSize;

    // Offsets count from the image, so the chunk's own position is needed to test them against its
    // bounds.
    uint64_t Start() const { return uint64_t(body - image); }

    // Copying the bytes lets a value be read at an address that is not a multiple of 4.
    static uint32_t Read(const uint8_t* at) {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    // The count and the table of offsets after it.
    bool Table(uint32_t* count) const {
        if (size < 4) return false;
        *count = Read(body);
        // The sum is done in 64 bits so that a huge count cannot wrap: 3 entries need 4 + 12 = 16
        // bytes.
        return 4 + 4 * uint64_t(*count) <= size;
    }
    // Does no check of its own; call it after Table has succeeded, with an index below the count.
    uint32_t TableEntry(uint32_t i) const { return Read(body + 4 + 4 * uint64_t(i)); }
    // The record of `length` bytes at an image offset, when it lies inside the chunk.
    const uint8_t* Record(uint32_t offset, uint64_t length) const {
        // The 64-bit length widens the sum, so an offset near the 32-bit limit cannot wrap past
        // the test.
        if (offset < Start() || offset + length > Start() + size) return nullptr;
        return image + offset;
    }
    // The text at an image offset; 0 names none.
    bool Text(uint32_t offset, std::string* out) const {
        out->clear();
        if (offset == 0) return true;
        if (offset >= imageSize) return false;
        // The search stops at the end of the image, and text without a zero byte before that is
        // refused.
        const void* end = std::memchr(image + offset, 0, imageSize - offset);
        if (!end) return false;
        out->assign(reinterpret_cast<const char*>(image + offset),
                    static_cast<const uint8_t*>(end) - (image + offset));
        return true;
    }
};

float ReadF32(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

} // namespace

bool Audio_LoadSoundsChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                           uint32_t imageSize) {
    ChunkView chunk{body, size, image, imageSize};
    uint32_t count = 0;
    if (!chunk.Table(&count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = chunk.TableEntry(i);
        SoundEntry entry;
        // An empty slot still creates an entry, so each table slot leads to one sound, whether
        // used or not.
        if (offset == 0) {
            entry.name = "unused";
            entry.kind = 102;
            entry.gain = 1.0f;
            entry.groupId = -1;
            entry.indexInGroup = -1;
            entry.length = -1.0f;
            Audio_SoundCreateFromEntry(entry);
            continue;
        }
        // The fields read below end at byte 36 + 4 = 40, the size asked for here.
        const uint8_t* e = chunk.Record(offset, kSoundEntrySize);
        if (!e || !chunk.Text(ChunkView::Read(e), &entry.name)) return false;
        entry.kind = int32_t(ChunkView::Read(e + 4));
        // Kind 100 alone takes its file name from the record and has it mapped to a bundle path.
        if (entry.kind == kStreamedFromFile) {
            std::string file;
            if (!chunk.Text(ChunkView::Read(e + 12), &file)) return false;
            char path[1024] = "";
            LoadSave_MapBundlePath(path, sizeof path, file.c_str());
            entry.filePath = path;
        }
        entry.gain = ReadF32(e + 20);
        entry.groupId = int32_t(ChunkView::Read(e + 28));
        entry.indexInGroup = int32_t(ChunkView::Read(e + 32));
        entry.length = ReadF32(e + 36);
        Audio_SoundCreateFromEntry(entry);
    }
    return true;
}

bool Audio_LoadGroupsChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                           uint32_t imageSize) {
    ChunkView chunk{body, size, image, imageSize};
    uint32_t count = 0;
    if (!chunk.Table(&count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = chunk.TableEntry(i);
        // Empty slots create no group here, unlike the placeholder entries made for sounds.
        if (offset == 0) continue;
        const uint8_t* e = chunk.Record(offset, 4);
        std::string name;
        if (!e || !chunk.Text(ChunkView::Read(e), &name)) return false;
        VVAL_GroupCreate(name.c_str());
    }
    return true;
}

bool Audio_LoadAudioChunk(const uint8_t* body, uint32_t size, const uint8_t* image,
                          uint32_t imageSize, int32_t group) {
    ChunkView chunk{body, size, image, imageSize};
    uint32_t count = 0;
    if (!chunk.Table(&count)) return false;
    // Every block is checked before any sound takes one.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = chunk.TableEntry(i);
        if (offset == 0) continue;
        const uint8_t* block = chunk.Record(offset, 4);
        // A block opens with its 4-byte length, so a length of 1000 needs 1004 bytes inside the
        // chunk.
        if (!block || !chunk.Record(offset, 4 + uint64_t(ChunkView::Read(block)))) return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = chunk.TableEntry(i);
        // The pointer given is to the length word, not to the samples after it; an empty slot
        // passes null.
        Audio_SetSoundData(group, int32_t(i), offset ? image + offset : nullptr);
    }
    return true;
}

void Audio_FreeSoundChunks() {
    SoundTables& t = Audio_Tables();
    // Voices stop first, while the sounds and data they play still exist.
    if (!t.voices.empty()) VVAL_SoundStopAll(true);
    Audio_GroupsFree();
    while (uint8_t* block = VVAL_GroupPopDataToFree())
        MM_FREE(block);
    for (auto& sound : t.assets)
        if (sound) Audio_SoundReleaseBuffer(sound.get());
    t.assets.clear();
    t.names.clear();
    t.nameIndex.clear();
}
