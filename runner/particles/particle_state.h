// The particle engine's tables and the helpers its files share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runner/particles/particle_records.h"

struct EmbeddedImage;

struct ParticleTables {
    std::vector<ParticleType*> types;
    std::vector<ParticleSystemInstance*> systems;
    std::vector<ParticleSystemAsset*> assets;
    std::vector<ParticleEmitter*> emitterAssets; // a null slot for an entry without an offset
    int32_t existingEmitters = 0;
    // Layer names kept at room end for persistent systems, by system index.
    std::vector<std::optional<std::string>> savedLayerNames;
    // The built-in shapes: the embedded image found by name, and the fallback texture row.
    const EmbeddedImage* shapeImages[PARTICLE_SHAPE_COUNT] = {};
    int32_t shapeTextures[PARTICLE_SHAPE_COUNT] = {-1, -1, -1, -1, -1, -1, -1,
                                                   -1, -1, -1, -1, -1, -1, -1};
};

extern ParticleTables g_Particles;

// The defaults of a new type; a cleared type keeps its blending.
void ParticleType_SetDefaults(ParticleType* type, bool keepAdditive);
// A new zero-filled system in the lowest free slot, with its defaults; its index.
int32_t ParticleSystem_NewSlot();
// Frees the emitters and sets the fields of a new system (element and persistence kept).
void ParticleSystem_SetDefaults(ParticleSystemInstance* system);
void ParticleSystem_FreeEmitters(ParticleSystemInstance* system);
// Frees the record and nulls its slot; the element is not touched.
void ParticleSystem_FreeSlot(int32_t system);
void Particles_FreeAssets();
void Particles_FreeShapes();
// The triangle wave of period `period` over [-1, 1].
inline float Particle_Wiggle(int32_t n, int32_t period) {
    float value = float(n % period) / float(period / 4);
    if (value > 2) value = 4 - value;
    return value - 1;
}
