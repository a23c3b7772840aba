// The particle engine: type, system and emitter tables, the data file's particle assets,
// emission and update, drawing, systems on layers and across rooms, and the classic effects.
// Operations take table indices and do nothing for an index that names no live record.
#pragma once

#include <cstdint>

#include "runner/particles/particle_records.h"

class CWadChunk;

// Subsystem start-up and shut-down, the built-in shapes and the chunk readers.
void Particles_Init();
void Particles_Shutdown();
void Particles_FindShapeImages();
void Particles_InitShapes();
void Particles_LoadPSEM(const CWadChunk& chunk);
void Particles_LoadPSYS(const CWadChunk& chunk);
// Registers the particle built-ins (InitLFCFunctions).
void InitParticleFunctions();

// Types.
int32_t ParticleType_Create();
void ParticleType_Clear(int32_t type);
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
int32_t ParticleType_Count();
ParticleType* ParticleType_Get(int32_t type);
void ParticleType_DestroyAll();
// Live entries, with the highest live index (-1 when none) and the table length.
int32_t ParticleType_CountLive(int32_t* maxIndex, int32_t* length);

// Systems and their emitters.
bool ParticleSystem_Exists(int32_t system);
int32_t ParticleSystem_Count();
ParticleSystemInstance* ParticleSystem_Get(int32_t system);
int32_t ParticleSystem_CountLive(int32_t* maxIndex, int32_t* length);
// Emitters that exist, over every system.
int32_t ParticleEmitter_CountExisting();
int32_t ParticleEmitter_Create(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, float min, float max, int32_t unit);
void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, float min, float max,
                                 int32_t unit);

// Assets of the data file.
bool ParticleSystemAsset_Exists(int32_t asset);
int32_t ParticleSystemAsset_Count();
const ParticleSystemAsset* ParticleSystemAsset_Get(int32_t asset);
const ParticleEmitter* ParticleEmitterAsset_Get(int32_t index);

// Emission and update.
float Particle_RandomInRange(float min, float max, int32_t distribution);
void ParticleEmitter_CreateParticles(int32_t system, int32_t emitter, float x, float y,
                                     int32_t type, int32_t n, bool fixedColour, int32_t colour);
void Particle_UpdateColour(Particle& particle);
void ParticleEmitter_EmitInRegion(int32_t system, int32_t emitter, float xmin, float ymin,
                                  float width, float height, int32_t shape, int32_t distribution,
                                  int32_t type, float number);
void ParticleEmitter_Emit(int32_t system, int32_t emitter, int32_t type, float number);
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t n);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type,
                                          int32_t colour, int32_t n);
void ParticleSystem_BurstAsset(int32_t system, float x, float y, int32_t asset);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_CountParticles(int32_t system);
void ParticleEmitter_ResetDelay(ParticleEmitter& emitter);
void ParticleEmitter_ResetInterval(ParticleEmitter& emitter);
void ParticleSystem_Update(int32_t system);
void Particles_UpdateAll();
// The most particles one emitter holds; a creation that would pass it is cut short with a
// console line.
constexpr int32_t PARTICLE_EMITTER_LIMIT = 1000000;

// Drawing.
void ParticleSystem_Draw(int32_t system, int32_t colour, float alpha);
// The particles from slot `first` towards `end` (not included) by `step`.
void ParticleEmitter_DrawParticles(const ParticleSystemInstance& system, ParticleEmitter& emitter,
                                   int32_t first, int32_t end, int32_t step, int32_t colour,
                                   float alpha);
void ParticleSystem_SetMatrix(int32_t system, const float matrix[16]);

// Systems on layers and across rooms.
int32_t ParticleSystem_CreateSlot(int32_t layerId, bool persistent);
int32_t ParticleSystem_Create(int32_t asset, int32_t layerId, bool persistent,
                              struct CLayerParticleElement* element);
void ParticleSystem_Reset(int32_t system, bool clear);
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_DestroyAll();
void ParticleSystem_SetDepth(int32_t system, float depth);
void ParticleSystem_ApplyDepth(int32_t system);
void ParticleSystem_SetLayer(int32_t system, int32_t layerId);
int32_t ParticleSystem_GetLayer(int32_t system);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetAngle(int32_t system, float angle);
void ParticleSystem_SetColour(int32_t system, int32_t colour, float alpha);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldtonew);
void ParticleSystem_SetGlobalSpace(int32_t system, bool global);
void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t system, bool on);
void Particles_RoomEnd();
void Particles_RoomStart();
// Re-places a system whose depth changed (the frame's deferred changes).
void Particles_ApplyDepthChange(int32_t system);
// The layer pass's drawing of a particle element.
void Layer_DrawParticleElement(const struct CLayerParticleElement* element);

// Classic effects.
void Effect_Init();
void Effect_Create(int32_t system, int32_t kind, float x, float y, int32_t size, int32_t colour);
void Effect_ClearAll();
float Effect_FrameRateScale();
int32_t Effect_SystemBelow();
int32_t Effect_SystemAbove();
// Forgets that the effect types were made (all types destroyed).
void Effect_ForgetTypes();
// Forgets the two effect systems (the system table was freed).
void Effect_ForgetSystems();
