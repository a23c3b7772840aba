// The render and sampler state tables.
#include "runner/gfx/state/render_state_tables.h"

namespace {

// Constant tables that give each render and sampler state its starting value and the script-facing
// names their ids. The default arrays are indexed by state id, while the name arrays are in their
// own order and carry the id in each row. All values are 32-bit words, so a float state holds its
// bit pattern, such as 0x3F800000 for 1.0.
constexpr uint32_t kFloatOne = 0x3F800000;
constexpr uint32_t kFloatSixteen = 0x41800000;

} // namespace

// Position is the id, so inserting or dropping a value shifts every later state: entry 18
// (RS_FOGEND) is 1.0 and entry 24 (RS_COLORWRITEENABLE) is 15, the low four bits set.
const uint32_t g_RenderStateDefaults[RENDER_STATE_COUNT] = {
    0, 0, 3, 2, 1, 0,  5, 6, 0, 4, 0, 5, 1,          0,          0, 0, 1, 0, kFloatOne,
    0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 5, 6, 0, 0,
};

// SS_MAXMIP holds 16 as float bits, SS_MAXANISO as a plain integer; swapping the two forms would
// change the value read.
const uint32_t g_SamplerStateDefaults[SAMPLER_STATE_COUNT] = {1, 1,  1, 1, 1, 0, kFloatSixteen,
                                                              0, 16, 2};

// RS_FILLMODE, RS_LIGHTING, RS_BLENDOP and RS_BLENDOPALPHA have no row here.
const StateName g_RenderStateNames[26] = {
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

// Row and id differ: row 2 is SS_MIPFILTER, whose id is 4.
const StateName g_SamplerStateNames[10] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false},
    {"mipfilter", SS_MIPFILTER, false}, {"addressu", SS_ADDRESSU, false},
    {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MINMIP, true},
    {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},
    {"maxaniso", SS_MAXANISO, false},   {"mipenable", SS_MIPENABLE, false},
};
