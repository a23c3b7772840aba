// The render and sampler states: their ids, defaults and the names scripts know them by.
#pragma once

#include <cstdint>

constexpr int32_t RENDER_STATE_COUNT = 38;
constexpr int32_t SAMPLER_STATE_COUNT = 10;
constexpr int32_t SAMPLER_STAGE_COUNT = 8;

enum RenderStateId : int32_t {
    RS_ZTESTENABLE = 1,
    RS_FILLMODE = 2,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,
    RS_ZFUNC = 9,
    RS_ALPHAREF = 10,
    RS_ALPHAFUNC = 11,
    RS_BLENDENABLE = 12,
    RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15,
    RS_FOGSTART = 17,
    RS_FOGEND = 18,
    RS_LIGHTING = 21,
    RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILREADMASK = 31,
    RS_STENCILWRITEMASK = 32,
    RS_SEPARATEALPHA = 33,
    RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
    RS_BLENDOP = 36,
    RS_BLENDOPALPHA = 37,
};

enum SamplerStateId : int32_t {
    SS_MAGFILTER = 0,
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2,
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4,
    SS_MINMIP = 5,
    SS_MAXMIP = 6,
    SS_MIPBIAS = 7,
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9,
};

// One row of a script-visible state table.
struct StateName {
    const char* name;
    int32_t id;
    bool isFloat;
};

// The default of every render state (float states hold the bits of their float).
extern const uint32_t g_RenderStateDefaults[RENDER_STATE_COUNT];
extern const uint32_t g_SamplerStateDefaults[SAMPLER_STATE_COUNT];
// The rows the GPU-state built-ins read and write, in table order.
extern const StateName g_RenderStateNames[26];
extern const StateName g_SamplerStateNames[10];
