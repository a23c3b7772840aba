// The audio group manager: the group table, loading on a loader thread, unloading once the
// group's voices have ended, the group gains, and the lists handed back to the front end.
#include "runner/audio/sounds/audio_group.h"

#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/audio/sounds/sound_tables.h"

#include <cstdio>
#include <deque>
#include <map>
#include <memory>

namespace {

// Keeps the table of audio groups and moves each group through its states. VVAL_GroupStartLoad
// takes the file memory and starts a loader thread, which signals its end through the finished
// flag; Audio_GroupsStep sees the flag, marks the group loaded, joins the thread and queues the
// id. VVAL_GroupUnload only stops the voices; a later step releases the buffers once the group is
// silent and queues the file memory. Both queues are drained by the pop calls, so no load or
// unload completes unless the step keeps running.
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

struct AudioGroupManager {
    std::map<int32_t, std::unique_ptr<AudioGroup>> groups;
    int32_t nextId = 0;
    std::deque<int32_t> loadedIds;
    std::deque<uint8_t*> memoryToFree;
};

AudioGroupManager& Manager() {
    static AudioGroupManager manager;
    return manager;
}

void SetState(AudioGroup* group, int32_t state) {
    group->state = state;
    std::printf("Audio group %d -> %s\n", int32_t(group->id), kStateNames[state]);
}

// Loader thread: prepares the data of every sound of the group, in asset-table order.
void Audio_GroupBuildBuffers(AudioGroup* group) {
    // Walks the asset table by group id, not the group's own list of sounds.
    for (auto& sound : Audio_Tables().assets)
        if (sound && sound->groupId == int32_t(group->id)) Audio_SoundPrepareData(sound.get());
}

void Audio_GroupLoaderThread(void* argument) {
    auto* group = static_cast<AudioGroup*>(argument);
    Audio_GroupBuildBuffers(group);
    // Must stay the last step: once the flag is 1, Audio_GroupsStep may declare the group loaded.
    group->finished.store(1);
}

bool Audio_GroupIsSilent(int32_t id) {
    for (auto& v : Audio_Tables().voices) {
        if (!v->active.load()) continue;
        SoundAsset* sound = Audio_GetSound(int32_t(v->soundId));
        // A voice whose sound can no longer be found does not hold up the unload.
        if (sound && sound->groupId == id) return false;
    }
    return true;
}

void ReleaseBuffers(AudioGroup* group) {
    for (SoundAsset* sound : group->sounds)
        Audio_SoundReleaseBuffer(sound);
    // The block is not freed here but queued for the front end; clearing the pointer keeps
    // Audio_GroupsFree from queueing it a second time.
    Manager().memoryToFree.push_back(group->fileMemory);
    group->fileMemory = nullptr;
}

} // namespace

void AudioGroup::AddSound(SoundAsset* sound) {
    if (state == AUDIO_GROUP_LOADING || state == AUDIO_GROUP_LOADED) Audio_SoundPrepareData(sound);
    sounds.push_back(sound);
}

AudioGroup* Audio_FindGroup(int32_t id) {
    auto& groups = Manager().groups;
    auto it = groups.find(id);
    return it == groups.end() ? nullptr : it->second.get();
}

int32_t VVAL_GroupCreate(const char* name) {
    AudioGroupManager& m = Manager();
    auto group = std::make_unique<AudioGroup>();
    group->name = name;
    group->id = uint32_t(m.nextId);
    int32_t id = m.nextId;
    // Taken before the move below empties the unique_ptr.
    AudioGroup* added = group.get();
    if (!m.groups.emplace(id, std::move(group)).second) return -1;
    // Ids run from 0 without gaps, since groups are only removed all together; Audio_GroupLoad
    // relies on this when it checks an id against the count.
    ++m.nextId;
    // Adopts sounds that entered the asset table before their group existed.
    for (auto& sound : Audio_Tables().assets)
        if (sound && sound->groupId == id) added->AddSound(sound.get());
    return id;
}

int32_t VVAL_GroupGetCount() {
    return int32_t(Manager().groups.size());
}

std::string VVAL_GroupGetName(int32_t id) {
    AudioGroup* group = Audio_FindGroup(id);
    return group ? group->name : std::string();
}

int32_t VVAL_GroupGetSoundCount(int32_t id) {
    AudioGroup* group = Audio_FindGroup(id);
    return group ? int32_t(group->sounds.size()) : 0;
}

void VVAL_GroupGetSounds(int32_t id, std::vector<int32_t>* out) {
    auto& assets = Audio_Tables().assets;
    // Appends to the list without clearing it, and also works for an id that has no group.
    for (size_t i = 0; i < assets.size(); ++i)
        if (assets[i] && assets[i]->groupId == id) out->push_back(int32_t(i));
}

bool VVAL_GroupIsLoaded(int32_t id) {
    if (id == 0) return true;
    AudioGroup* group = Audio_FindGroup(id);
    return group && group->state == AUDIO_GROUP_LOADED;
}

bool VVAL_GroupIsUnloaded(int32_t id) {
    AudioGroup* group = Audio_FindGroup(id);
    // Not the opposite of VVAL_GroupIsLoaded: both are false while a group is loading or
    // unloading, and for an unknown id other than 0.
    return id != 0 && group && group->state == AUDIO_GROUP_UNLOADED;
}

double VVAL_GroupGetLoadProgress(int32_t id) {
    if (id == 0) return 100.0;
    AudioGroup* group = Audio_FindGroup(id);
    if (!group) return 0.0;
    if (group->state == AUDIO_GROUP_LOADED) return 100.0;
    if (group->state == AUDIO_GROUP_LOADING) return double(group->progress.load());
    return 0.0;
}

bool VVAL_GroupStartLoad(int32_t id, uint8_t* fileMemory) {
    AudioGroup* group = Audio_FindGroup(id);
    // On false the caller still owns the file memory.
    if (!group || group->sounds.empty() || group->state != AUDIO_GROUP_UNLOADED) return false;
    SetState(group, AUDIO_GROUP_LOADING);
    group->fileMemory = fileMemory;
    group->progress.store(0);
    group->threadStarted = 0;
    // Reset before the thread starts; a 1 left from an earlier load would make the next step
    // declare this one loaded at once.
    group->finished.store(0);
    if (group->loaderThread) VVAL_ThreadJoin(&group->loaderThread);
    VVAL_ThreadCreate(&group->loaderThread, Audio_GroupLoaderThread, group);
    group->threadStarted = 1;
    return true;
}

bool VVAL_GroupUnload(int32_t id) {
    AudioGroup* group = Audio_FindGroup(id);
    if (id == 0 || !group || group->state != AUDIO_GROUP_LOADED) return false;
    SetState(group, AUDIO_GROUP_UNLOADING);
    VVAL_GroupStopAll(id);
    return true;
}

void VVAL_GroupStopAll(int32_t id) {
    for (auto& v : Audio_Tables().voices) {
        if (!v->active.load()) continue;
        SoundAsset* sound = Audio_GetSound(int32_t(v->soundId));
        if (sound && sound->groupId == id) Audio_VoiceStop(v.get(), false);
    }
}

void VVAL_GroupSetGain(int32_t id, float gain, int32_t milliseconds) {
    AudioGroup* group = Audio_FindGroup(id);
    if (!group) return;
    // A negative time becomes 0, which makes the fader jump: gain -0.5 over -10 ms sets 0 at once.
    group->gain.Set(gain < 0.0f ? 0.0f : gain, milliseconds < 0 ? 0 : milliseconds);
}

float VVAL_GroupGetGain(int32_t id) {
    AudioGroup* group = Audio_FindGroup(id);
    // The gain at this moment of a fade, not its target: halfway from 1 to 0 it is 0.5.
    return group ? group->gain.current : 1.0f;
}

int32_t VVAL_GroupPopLoaded() {
    auto& ids = Manager().loadedIds;
    if (ids.empty()) return -1;
    // Oldest first; -1 cannot be mistaken for a group, as ids start at 0.
    int32_t id = ids.front();
    ids.pop_front();
    return id;
}

uint8_t* VVAL_GroupPopDataToFree() {
    auto& blocks = Manager().memoryToFree;
    if (blocks.empty()) return nullptr;
    uint8_t* block = blocks.front();
    blocks.pop_front();
    return block;
}

void Audio_GroupsStep() {
    int64_t now = VVAL_NowNs();
    for (auto& [id, group] : Manager().groups) {
        group->gain.Step(now);
        // Group 0 has its gain stepped but never loads or unloads.
        if (id == 0) continue;
        if (group->state == AUDIO_GROUP_UNLOADING) {
            if (!Audio_GroupIsSilent(id)) continue;
            ReleaseBuffers(group.get());
            SetState(group.get(), AUDIO_GROUP_UNLOADED);
        } else if (group->state == AUDIO_GROUP_LOADING && group->finished.load()) {
            SetState(group.get(), AUDIO_GROUP_LOADED);
            VVAL_ThreadJoin(&group->loaderThread);
            Manager().loadedIds.push_back(id);
        }
    }
}

void Audio_GroupsFree() {
    AudioGroupManager& m = Manager();
    for (auto& [id, group] : m.groups) {
        // The thread works on the group, so it has to end before the buffers go and the table is
        // cleared.
        if (group->loaderThread) VVAL_ThreadJoin(&group->loaderThread);
        if (group->fileMemory) ReleaseBuffers(group.get());
    }
    m.groups.clear();
    m.nextId = 0;
    m.loadedIds.clear();
}
