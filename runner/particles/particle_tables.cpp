// The type and system tables, the emitter lists of systems and the asset tables. Tables hand out
// the lowest free slot and otherwise grow by one.
#include <cstring>

#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"

// This is the shared state of the particle engine, and the functions below are its bookkeeping.
// Types, systems and assets are reached by index through bounds-checked getters that give null for
// a bad index or an empty slot, and the other functions build on that. Destroying a type or system
// leaves a null slot, which the next creation fills, so an index can later name a different
// record. Emitters work differently: their records stay in the system's list and flags say whether
// they are live. The count of existing emitters must change together with those flags.
ParticleTables g_Particles;

namespace {} // namespace

void ParticleType_SetDefaults(ParticleType* t, bool keepAdditive) {
    // Blending, the effect mark and the last three colour words are read first because the memset
    // below wipes them.
    const bool additive = t->additive;
    const bool effect = t->effect;
    int32_t words[3] = {t->colour[3], t->colour[4], t->colour[5]};
    // The whole record is overwritten byte by byte, so ParticleType must stay a plain record; a
    // member such as a std::string would be corrupted. Fields not set below end up as zero.
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    // Zero would be a valid sprite index, so no sprite has to be written as -1.
    t->sprite = -1;
    t->animate = true;
    t->sizeXMin = t->sizeXMax = t->sizeYMin = t->sizeYMax = 1;
    t->xscale = t->yscale = 1;
    t->lifeMin = t->lifeMax = 100;
    t->gravDir = 270;
    t->colour[0] = t->colour[1] = t->colour[2] = 0xFFFFFF;
    t->colour[3] = words[0];
    t->colour[4] = words[1];
    t->colour[5] = words[2];
    t->alpha1 = t->alpha2 = t->alpha3 = 1;
    t->additive = keepAdditive && additive;
    t->effect = effect;
}

namespace {

// The slot is returned while still null, so the caller must store its record before the next call,
// or the same slot is handed out twice. For {A, null, B} it returns 1; for {A, B} the table grows
// and it returns 2.
template <typename T> int32_t LowestFree(std::vector<T*>& table) {
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) return int32_t(i);
    table.push_back(nullptr);
    return int32_t(table.size() - 1);
}

// For {A, null, B, null} this returns 2, with highest index 2 and length 4. An empty table gives
// 0, -1 and 0. Either output pointer may be null.
template <typename T>
int32_t CountLive(const std::vector<T*>& table, int32_t* maxIndex, int32_t* length) {
    int32_t live = 0, highest = -1;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i]) {
            ++live;
            highest = int32_t(i);
        }
    if (maxIndex) *maxIndex = highest;
    if (length) *length = int32_t(table.size());
    return live;
}

// Only settings are touched. The exists and dying flags are left to the caller, which lets
// ParticleEmitter_Clear reset a live emitter without ending it.
void EmitterSettingsDefaults(ParticleEmitter& e) {
    e.name = nullptr;
    e.enabled = true;
    e.mode = -1;
    e.number = 0;
    e.relative = false;
    e.delayMin = e.delayMax = e.delayLeft = 0;
    e.delayUnit = 1;
    e.intervalMin = e.intervalMax = e.intervalLeft = 0;
    e.intervalUnit = 1;
    e.xmin = e.xmax = e.ymin = e.ymax = 0;
    e.distribution = 0;
    e.shape = 0;
    e.type = 0;
}

} // namespace

int32_t ParticleType_Create() {
    const int32_t slot = LowestFree(g_Particles.types);
    auto* t = new ParticleType;
    // ParticleType_SetDefaults reads some fields before it clears the record, so a new one must be
    // zeroed first or stray memory would be carried over.
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    ParticleType_SetDefaults(t, false);
    g_Particles.types[size_t(slot)] = t;
    return slot;
}

ParticleType* ParticleType_Get(int32_t type) {
    if (type < 0 || type >= int32_t(g_Particles.types.size())) return nullptr;
    return g_Particles.types[size_t(type)];
}

void ParticleType_Clear(int32_t type) {
    // Passing true keeps the additive flag of a cleared type.
    if (ParticleType* t = ParticleType_Get(type)) ParticleType_SetDefaults(t, true);
}

void ParticleType_Destroy(int32_t type) {
    ParticleType* t = ParticleType_Get(type);
    if (!t) return;
    delete t;
    g_Particles.types[size_t(type)] = nullptr;
}

bool ParticleType_Exists(int32_t type) {
    return ParticleType_Get(type) != nullptr;
}

int32_t ParticleType_Count() {
    // This is the table's length, empty slots included, so it serves as a loop bound;
    // ParticleType_CountLive gives the number of live types.
    return int32_t(g_Particles.types.size());
}

void ParticleType_DestroyAll() {
    for (ParticleType* t : g_Particles.types)
        delete t;
    // With the table emptied, indices handed out earlier name nothing, and the next type made gets
    // index 0 again.
    g_Particles.types.clear();
    g_Particles.types.shrink_to_fit();
    Effect_ForgetTypes();
}

int32_t ParticleType_CountLive(int32_t* maxIndex, int32_t* length) {
    return CountLive(g_Particles.types, maxIndex, length);
}

ParticleSystemInstance* ParticleSystem_Get(int32_t system) {
    if (system < 0 || system >= int32_t(g_Particles.systems.size())) return nullptr;
    return g_Particles.systems[size_t(system)];
}

bool ParticleSystem_Exists(int32_t system) {
    return ParticleSystem_Get(system) != nullptr;
}

int32_t ParticleSystem_Count() {
    return int32_t(g_Particles.systems.size());
}

int32_t ParticleSystem_CountLive(int32_t* maxIndex, int32_t* length) {
    return CountLive(g_Particles.systems, maxIndex, length);
}

int32_t ParticleSystem_NewSlot() {
    const int32_t slot = LowestFree(g_Particles.systems);
    auto* s = new ParticleSystemInstance;
    // These two are set here because ParticleSystem_SetDefaults leaves them alone, so that an
    // existing system keeps them when it is reset.
    s->element = -1;
    s->notPersistent = false;
    ParticleSystem_SetDefaults(s);
    g_Particles.systems[size_t(slot)] = s;
    return slot;
}

void ParticleSystem_SetDefaults(ParticleSystemInstance* s) {
    // The emitters are released through the helper and not merely cleared, which keeps the global
    // count right.
    ParticleSystem_FreeEmitters(s);
    s->asset = -1;
    s->oldtonew = true;
    s->depth = 0;
    s->x = s->y = 0;
    s->automaticUpdate = true;
    s->automaticDraw = true;
    s->colour = 0xFFFFFF;
    s->alpha = 1;
    s->angle = 0;
    s->globalSpace = false;
    std::memset(s->matrix, 0, sizeof s->matrix);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this makes the identity.
    s->matrix[0] = s->matrix[5] = s->matrix[10] = s->matrix[15] = 1;
}

void ParticleSystem_FreeEmitters(ParticleSystemInstance* s) {
    for (ParticleEmitter* e : s->emitters) {
        // A destroyed emitter was already taken off the count by ParticleEmitter_Destroy, so only
        // those that still exist are subtracted.
        if (e->exists) --g_Particles.existingEmitters;
        delete e;
    }
    s->emitters.clear();
    s->emitters.shrink_to_fit();
}

void ParticleSystem_FreeSlot(int32_t system) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    ParticleSystem_FreeEmitters(s);
    delete s;
    g_Particles.systems[size_t(system)] = nullptr;
}

int32_t ParticleEmitter_CountExisting() {
    return g_Particles.existingEmitters;
}

int32_t ParticleEmitter_Create(int32_t system) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return -1;
    int32_t slot = -1;
    // A slot is reused only when its emitter neither exists nor is dying. With emitter 0 live, 1
    // dying and 2 neither, the new emitter gets index 2.
    for (size_t i = 0; i < s->emitters.size() && slot < 0; ++i)
        if (!s->emitters[i]->exists && !s->emitters[i]->dying) slot = int32_t(i);
    if (slot < 0) {
        s->emitters.push_back(new ParticleEmitter);
        slot = int32_t(s->emitters.size() - 1);
    }
    ParticleEmitter& e = *s->emitters[size_t(slot)];
    EmitterSettingsDefaults(e);
    e.exists = true;
    e.dying = false;
    ++g_Particles.existingEmitters;
    return slot;
}

ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s || emitter < 0 || emitter >= int32_t(s->emitters.size())) return nullptr;
    return s->emitters[size_t(emitter)];
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) {
    const ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    return e && e->exists;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (e && e->exists) EmitterSettingsDefaults(*e);
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!e || !e->exists) return;
    e->exists = false;
    // The record stays in place marked as dying, which keeps ParticleEmitter_Create from reusing
    // the slot while that mark is set.
    e->dying = true;
    --g_Particles.existingEmitters;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system))
        for (size_t i = 0; i < s->emitters.size(); ++i)
            ParticleEmitter_Destroy(system, int32_t(i));
}

void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, float number) {
    // Unlike the delay and interval setters, this one asks only for a record and does not test the
    // exists flag.
    if (ParticleEmitter* e = ParticleEmitter_Get(system, emitter)) {
        e->type = type;
        e->number = number;
    }
}

void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, float min, float max, int32_t unit) {
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!e || !e->exists) return;
    e->delayMin = min;
    e->delayMax = max;
    e->delayUnit = unit;
    // The countdown is reset after the new range and unit are stored, so that it can draw on them.
    ParticleEmitter_ResetDelay(*e);
}

void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, float min, float max,
                                 int32_t unit) {
    ParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (!e || !e->exists) return;
    e->intervalMin = min;
    e->intervalMax = max;
    e->intervalUnit = unit;
    ParticleEmitter_ResetInterval(*e);
}

bool ParticleSystemAsset_Exists(int32_t asset) {
    return ParticleSystemAsset_Get(asset) != nullptr;
}

int32_t ParticleSystemAsset_Count() {
    return int32_t(g_Particles.assets.size());
}

const ParticleSystemAsset* ParticleSystemAsset_Get(int32_t asset) {
    if (asset < 0 || asset >= int32_t(g_Particles.assets.size())) return nullptr;
    return g_Particles.assets[size_t(asset)];
}

const ParticleEmitter* ParticleEmitterAsset_Get(int32_t index) {
    if (index < 0 || index >= int32_t(g_Particles.emitterAssets.size())) return nullptr;
    return g_Particles.emitterAssets[size_t(index)];
}

void Particles_FreeAssets() {
    for (ParticleSystemAsset* a : g_Particles.assets)
        delete a;
    g_Particles.assets.clear();
    for (ParticleEmitter* e : g_Particles.emitterAssets) {
        // The table owns both the records and their names. Some slots are null, so the pointer is
        // tested before its name is read; deleting a null pointer is harmless.
        if (e) delete[] e->name;
        delete e;
    }
    g_Particles.emitterAssets.clear();
}

// Systems, types and assets are emptied, but the built-in shapes and the saved layer names are
// kept; only Particles_Shutdown drops those too.
void Particles_Init() {
    ParticleSystem_DestroyAll();
    ParticleType_DestroyAll();
    Particles_FreeAssets();
}

void Particles_Shutdown() {
    ParticleSystem_DestroyAll();
    ParticleType_DestroyAll();
    Particles_FreeAssets();
    Particles_FreeShapes();
    g_Particles.savedLayerNames.clear();
}
