// The sequence and sequence-instance tables.
#include "runner/sequence/sequence_manager.h"

#include <cstring>

#include "runner/core/objects/object_container.h"
#include "runner/particles/particles.h"
#include "runner/sequence/sequence_audio.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"

namespace {

// Keeps sequences and running instances in slot tables whose slot numbers serve as handles.
// Creation picks a free slot, stores the new object there and registers it with the object
// container, which keeps it alive; removal undoes both. Destroying an instance first releases what
// it drives in the game, while clearing the tables only unregisters.
template <class T> struct Table {
    int32_t count = 0;
    std::vector<T*> slots;

    // The first free slot, the slots doubled (0 becoming 1) when full.
    int32_t FreeSlot() {
        // Freed slots are reused, so an old handle can come to name a newer object. The slot is
        // not reserved: the caller must fill it before asking again.
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i]) return int32_t(i);
        const size_t old = slots.size();
        // Sizes run 1, 2, 4, 8; a full table of 4 grows to 8 and hands out slot 4.
        slots.resize(old == 0 ? 1 : 2 * old, nullptr);
        return int32_t(old);
    }

    T* Get(int32_t index) const {
        if (index < 0 || size_t(index) >= slots.size()) return nullptr;
        return slots[size_t(index)];
    }

    bool Remove(T* object) {
        for (T*& slot : slots) {
            if (slot != object) continue;
            // The slot is emptied, not erased, because erasing would shift the handles of later
            // entries.
            slot = nullptr;
            --count;
            ObjectContainer_Remove(object);
            return true;
        }
        return false;
    }

    void Clear() {
        for (T* object : slots)
            if (object) ObjectContainer_Remove(object);
        slots.clear();
        count = 0;
    }
};

Table<CSequence> g_sequences;
Table<CSequenceInstance> g_instances;

} // namespace

CSequence* SequenceManager_CreateSequence() {
    const int32_t slot = g_sequences.FreeSlot();
    auto* sequence = new CSequence();
    g_sequences.slots[size_t(slot)] = sequence;
    sequence->index = slot;
    ++g_sequences.count;
    ObjectContainer_Add(sequence);
    return sequence;
}

CSequenceInstance* SequenceManager_CreateInstance() {
    const int32_t slot = g_instances.FreeSlot();
    auto* instance = new CSequenceInstance();
    g_instances.slots[size_t(slot)] = instance;
    instance->id = slot;
    ++g_instances.count;
    ObjectContainer_Add(instance);
    return instance;
}

CSequence* SequenceManager_GetSequence(int32_t index) {
    return g_sequences.Get(index);
}

CSequenceInstance* SequenceManager_GetInstance(int32_t id) {
    return g_instances.Get(id);
}

bool SequenceManager_ContainsSequence(const CSequence* sequence) {
    // Compares addresses without reading through the argument, so a pointer to a sequence already
    // collected may be tested.
    for (const CSequence* slot : g_sequences.slots)
        if (slot && slot == sequence) return true;
    return false;
}

int32_t SequenceManager_SequenceCapacity() {
    // Counts empty slots too: a bound for walking the handles, not the number of sequences.
    return int32_t(g_sequences.slots.size());
}

void SequenceManager_DestroySequence(CSequence* sequence) {
    g_sequences.Remove(sequence);
}

void SequenceManager_DestroyInstance(CSequenceInstance* instance) {
    if (!instance) return;
    // These releases read the instance's own maps, so they come before Remove, after which the
    // collector may take the instance.
    SequenceInstance_ReleaseTrackInstances(instance);
    SequenceInstance_FreeEmitters(instance);
    for (const auto& [track, system] : instance->particleSystems)
        if (system != -1) ParticleSystem_Destroy(system);
    instance->particleSystems.clear();
    instance->particleAssets.clear();
    g_instances.Remove(instance);
}

void SequenceManager_Clear() {
    g_sequences.Clear();
    g_instances.Clear();
}

bool Sequence_Exists(int32_t index) {
    return g_sequences.Get(index) != nullptr;
}

int32_t Sequence_Find(const char* name) {
    if (!name) return -1;
    for (const CSequence* sequence : g_sequences.slots)
        if (sequence && sequence->name && *sequence->name == name) return sequence->index;
    return -1;
}

const char* Sequence_GetName(int32_t index) {
    const CSequence* sequence = g_sequences.Get(index);
    // The text belongs to the sequence and is valid only while the sequence lives and its name is
    // unchanged.
    return sequence && sequence->name ? sequence->name->c_str() : nullptr;
}

void Sequence_GetAllIds(std::vector<int32_t>* ids) {
    // Appends in slot order; what the caller's list already held stays.
    for (size_t i = 0; i < g_sequences.slots.size(); ++i)
        if (g_sequences.slots[i]) ids->push_back(int32_t(i));
}
