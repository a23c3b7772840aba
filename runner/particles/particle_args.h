// Argument readers of the particle built-ins: handles checked against their tables, and layers
// by name or id.
#pragma once

#include <cstdint>

#include "runner/particles/particle_records.h"

struct RValue;

// A system handle; the index even after a reported error.
int32_t ParticleArg_System(RValue* args, int32_t position);
// An emitter handle of the system's list.
int32_t ParticleArg_Emitter(RValue* args, int32_t position, int32_t system);
// A type handle; null after a reported error.
ParticleType* ParticleArg_Type(RValue* args, int32_t position, int32_t* index = nullptr);
// An asset handle; -1 after a reported error.
int32_t ParticleArg_Asset(RValue* args, int32_t position);
// A layer by name or id in the target room; -1 after a reported error.
int32_t ParticleArg_Layer(RValue* args, int32_t position);
// The particle system info struct of a system or an asset into the result.
void Particles_GetInfo(RValue* result, int32_t system, int32_t asset);
void ParticleTypeBuiltins_Register();
void ParticleSystemBuiltins_Register();
