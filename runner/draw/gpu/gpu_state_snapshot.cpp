// gpu_get_state and gpu_set_state: every keyed render state and every stage's sampler states
// as a ds_map, and back.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/code/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/gfx/state/render_state_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct StateName {
    const char* key;
    int32_t id;
    bool isFloat;
};

const StateName kRenderStates[] = {
    {"blendenable", RS_BLENDENABLE, false},
    {"ztestenable", RS_ZTESTENABLE, false},
    {"zfunc", RS_ZFUNC, false},
    {"zwriteenable", RS_ZWRITEENABLE, false},
    {"fogenable", RS_FOGENABLE, false},
    {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},
    {"fogend", RS_FOGEND, true},
    {"cullmode", RS_CULLMODE, false},
    {"srcblend", RS_SRCBLEND, false},
    {"destblend", RS_DESTBLEND, false},
    {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false},
    {"sepalphaenable", RS_SEPARATEALPHA, false},
    {"colorwriteenable", RS_COLORWRITEENABLE, false},
    {"alphatestenable", RS_ALPHATESTENABLE, false},
    {"alphatestref", RS_ALPHAREF, false},
    {"alphatestfunc", RS_ALPHAFUNC, false},
    {"stencilenable", RS_STENCILENABLE, false},
    {"stencilfunc", RS_STENCILFUNC, false},
    {"stencilref", RS_STENCILREF, false},
    {"stencilreadmask", RS_STENCILREADMASK, false},
    {"stencilwritemask", RS_STENCILWRITEMASK, false},
    {"stencilfail", RS_STENCILFAIL, false},
    {"stencilzfail", RS_STENCILZFAIL, false},
    {"stencilpass", RS_STENCILPASS, false},
};

const StateName kSamplerStates[] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false},
    {"mipfilter", SS_MIPFILTER, false}, {"addressu", SS_ADDRESSU, false},
    {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MINMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},
    {"maxaniso", SS_MAXANISO, false},   {"mipenable", SS_MIPENABLE, false},
};

double ValueOf(uint32_t bits, bool isFloat) {
    if (!isFloat) return bits;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t BitsOf(RValue* value, bool isFloat) {
    if (!isFloat) return uint32_t(Arg_GetInt32(value, 0));
    const float f = Arg_GetFloat(value, 0);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

void Add(CDS_Map* map, const char* key, double number) {
    RValue k{};
    RValue_InitString(&k, key);
    RValue v{};
    v.val = number;
    v.kind = VALUE_REAL;
    map->Add(&k, &v);
    RValue_FreeIfRefcounted(&k);
}

void F_GetState(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    DsLock lock;
    const int32_t index = DsMap_Create(0);
    CDS_Map* map = DsMap_Get(index);
    for (const StateName& s : kRenderStates)
        Add(map, s.key, ValueOf(RenderStateManager::GetRenderState(s.id), s.isFloat));
    char key[32];
    for (const StateName& s : kSamplerStates)
        for (int32_t stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage) {
            std::snprintf(key, sizeof key, "%s%d", s.key, stage);
            Add(map, key, ValueOf(RenderStateManager::GetSamplerState(stage, s.id), s.isFloat));
        }
    RealResult(result, index);
}

void Apply(const char* key, RValue* value) {
    for (const StateName& s : kRenderStates)
        if (!std::strcmp(key, s.key)) {
            RenderStateManager::SetRenderState(s.id, BitsOf(value, s.isFloat));
            return;
        }
    for (const StateName& s : kSamplerStates) {
        const size_t length = std::strlen(s.key);
        if (std::strncmp(key, s.key, length) != 0) continue;
        const auto stage = int32_t(std::strtol(key + length, nullptr, 10));
        RenderStateManager::SetSamplerState(stage, s.id, BitsOf(value, s.isFloat));
        return;
    }
}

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
