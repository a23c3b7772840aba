// gpu_get_state and gpu_set_state: every keyed render state and every stage's sampler states
// as a ds_map, and back.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/render_state_tables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// For a float state the 32 bits are reinterpreted, not converted: bits 0x3F000000 come back as
// 0.5, where a plain conversion would give 1056964608. Integer states widen to double without
// loss.
double ValueOf(uint32_t bits, bool isFloat) {
    if (!isFloat) return bits;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The inverse of ValueOf: the same isFloat flag must be used both ways, or a float state would be
// stored as a truncated integer instead of its bit pattern.
uint32_t BitsOf(RValue* value, bool isFloat) {
    if (!isFloat) return uint32_t(Arg_GetInt32(value, 0));
    const float f = Arg_GetFloat(value, 0);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The key string made here belongs to this function, so its reference is released after the add.
// The value is a plain real and needs no release.
void Add(CDS_Map* map, const char* key, double number) {
    RValue k{};
    RValue_InitString(&k, key);
    RValue v{};
    v.val = number;
    v.kind = VALUE_REAL;
    map->Add(&k, &v);
    RValue_FreeIfRefcounted(&k);
}

// The lock spans both the creation and the filling of the map. Nothing here destroys the map; its
// index goes back to the script.
void F_GetState(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    DsLock lock;
    const int32_t index = DsMap_Create(0);
    CDS_Map* map = DsMap_Get(index);
    for (const StateName& s : g_RenderStateNames)
        Add(map, s.name, ValueOf(RenderStateManager::GetRenderState(s.id), s.isFloat));
    char key[32];
    for (const StateName& s : g_SamplerStateNames)
        for (int32_t stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage) {
            // A sampler key is the state name with the stage number appended directly, the form
            // Apply splits again. The buffer holds 31 characters plus the terminator, and a longer
            // key would be cut.
            std::snprintf(key, sizeof key, "%s%d", s.name, stage);
            Add(map, key, ValueOf(RenderStateManager::GetSamplerState(stage, s.id), s.isFloat));
        }
    RealResult(result, index);
}

// Render state names must match the whole key and are tried first. A sampler name only has to
// begin the key, and the digits after it give the stage, so a name followed by 3 addresses stage
// 3. The first matching sampler name wins, so a name that begins another must stand after it in
// the table. A key that matches nothing is ignored.
void Apply(const char* key, RValue* value) {
    for (const StateName& s : g_RenderStateNames)
        if (!std::strcmp(key, s.name)) {
            RenderStateManager::SetRenderState(s.id, BitsOf(value, s.isFloat));
            return;
        }
    for (const StateName& s : g_SamplerStateNames) {
        const size_t length = std::strlen(s.name);
        if (std::strncmp(key, s.name, length) != 0) continue;
        const auto stage = int32_t(std::strtol(key + length, nullptr, 10));
        RenderStateManager::SetSamplerState(stage, s.id, BitsOf(value, s.isFloat));
        return;
    }
}

// Only states whose keys are in the map are written; the others keep their current values, so a
// partial map works as an overlay. Entries with non-string keys are skipped.
void F_SetState(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        Error_Report("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    DsLock lock;
    CDS_Map* map = DsMap_Get(Arg_GetInt32(args, 0));
    if (!map) {
        Error_Report("gpu_set_state() - ds_map index is invalid");
        return;
    }
    for (CDS_MapEntry* e = map->FindFirst(); e; e = map->FindNext(&e->key)) {
        if (e->key.Kind() != VALUE_STRING || !e->key.pRefString) continue;
        Apply(e->key.pRefString->text, &e->value);
    }
    RealResult(result, -1);
}

const BuiltinFunction kRows[] = {
    {"gpu_get_state", F_GetState, 0},
    {"gpu_set_state", F_SetState, 1},
};

} // namespace

void GpuStateSnapshot_AddRows() {
    Function_AddRows(kRows);
}
