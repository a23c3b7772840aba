// Audio groups: the sounds of each group, its state from unloaded to loaded and back, the loader
// thread that prepares its sounds' data, its gain, and the finished loads and file memory handed
// back to the front end.
#pragma once

#include "runner/audio/sounds/gain_fader.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct SoundAsset;

enum : int32_t {
    AUDIO_GROUP_UNLOADED = 0,
    AUDIO_GROUP_LOADING = 1,
    AUDIO_GROUP_LOADED = 2,
    AUDIO_GROUP_UNLOADING = 3,
};

struct AudioGroup {
    int32_t state = AUDIO_GROUP_UNLOADED;
    uint32_t id = 0;
    std::atomic<int32_t> progress{0};
    uint8_t threadStarted = 0;
    std::atomic<uint8_t> finished{0};
    // The group file's block (memory manager) while the group holds it.
    uint8_t* fileMemory = nullptr;
    std::string name;
    void* loaderThread = nullptr;
    std::vector<SoundAsset*> sounds;
    GainFader gain{1.0f};

    // Prepares the sound's data at once when the group is loading or loaded.
    void AddSound(SoundAsset* sound);
};

// The group of an id, or null.
AudioGroup* Audio_FindGroup(int32_t id);

int32_t VVAL_GroupCreate(const char* name);
int32_t VVAL_GroupGetCount();
std::string VVAL_GroupGetName(int32_t id);
int32_t VVAL_GroupGetSoundCount(int32_t id);
// The asset index of every sound of the group, in asset-table order.
void VVAL_GroupGetSounds(int32_t id, std::vector<int32_t>* out);
bool VVAL_GroupIsLoaded(int32_t id);
bool VVAL_GroupIsUnloaded(int32_t id);
double VVAL_GroupGetLoadProgress(int32_t id);
// Hands the group its file's memory and starts the loader thread; true when loading started.
bool VVAL_GroupStartLoad(int32_t id, uint8_t* fileMemory);
bool VVAL_GroupUnload(int32_t id);
void VVAL_GroupStopAll(int32_t id);
void VVAL_GroupSetGain(int32_t id, float gain, int32_t milliseconds);
float VVAL_GroupGetGain(int32_t id);
// The oldest group that finished loading, or -1.
int32_t VVAL_GroupPopLoaded();
// The oldest group-file block to free, or null.
uint8_t* VVAL_GroupPopDataToFree();

// Once per frame: faders, finished loads and unloads whose voices have ended.
void Audio_GroupsStep();
// Destroys every group; the file memory they held waits in the list to free.
void Audio_GroupsFree();
