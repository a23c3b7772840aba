// The sound manager's tables: sound assets with their names, the voices and the source pool.
#pragma once

#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using SoundTable = std::vector<std::unique_ptr<SoundAsset>>;

struct SoundTables {
    SoundTable assets;
    // Handles 100000, 200000 and 300000 + slot.
    SoundTable bufferSounds;
    SoundTable queues;
    SoundTable streams;
    std::vector<std::string> names;
    // Name to asset index; the first of equal names stays.
    std::unordered_map<std::string, int32_t> nameIndex;
    // Voice i plays on source i of the pool.
    std::vector<std::unique_ptr<SoundVoice>> voices;
    std::vector<uint32_t> pool;
    uint32_t nextVoiceId = VOICE_ID_BASE + 1;
};

SoundTables& Audio_Tables();
// The first empty slot of the table, else a new one at its end.
size_t Audio_TakeSlot(SoundTable& table);
