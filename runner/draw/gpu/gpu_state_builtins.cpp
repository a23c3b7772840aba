// The gpu_ built-ins: single render and sampler states read and written through the render
// state manager, blend modes and equations, fog, depth, sprite culling and the flushes.
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/debug/debugger_link.h"
#include "runner/draw/gpu/array_from_reals.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/loader/game_header.h"

#include <cstring>

namespace {

using RSM = RenderStateManager;

// Render and sampler states are 32-bit words, and the float ones hold the float's bit pattern.
// Copying the bytes gives the number back: 0x3F800000 becomes 1.0, where a plain conversion would
// give 1065353216.
float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The inverse of AsFloat, for storing: 0.5 becomes 0x3F000000, where a conversion to an integer
// would lose it as 0.
uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Reports the error itself, so a handler only has to return on false. The text goes through "%s"
// so that a percent sign in it would not be read as a format.
bool CountIs(int32_t argc, int32_t wanted, const char* error) {
    if (argc == wanted) return true;
    Error_Report("%s", error);
    return false;
}

// ---- Render-state getters -------------------------------------------------------------------

enum GetKind { GET_FLAG, GET_VALUE, GET_FLOAT };

// One row serves one built-in. The row's position in the table is the template argument of its
// handler, so a new row also needs a new index in GpuStateBuiltins_AddRows.
struct StateGetter {
    const char* name;
    int32_t id;
    // GET_FLAG turns any non-zero state into 1; for the other kinds the stored word is returned as
    // a number.
    GetKind kind;
    const char* error;
};

// These built-ins differ only in the state they read and their error text. Getters that return an
// array or work a value out have handlers of their own, listed in kOtherRows.
const StateGetter kStateGetters[] = {
    {"gpu_get_alphatestenable", RS_ALPHATESTENABLE, GET_FLAG,
     "gpu_get_alphatestenable() - shouldn't take any arguments"},
    {"gpu_get_alphatestref", RS_ALPHAREF, GET_VALUE,
     "gpu_get_alphatestref() - shouldn't take any arguments"},
    {"gpu_get_blendenable", RS_BLENDENABLE, GET_FLAG,
     "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_blendequation", RS_BLENDOP, GET_VALUE,
     "gpu_get_blendequation() - shouldn't take any arguments"},
    {"gpu_get_blendmode_src", RS_SRCBLEND, GET_VALUE,
     "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {"gpu_get_blendmode_dest", RS_DESTBLEND, GET_VALUE,
     "gpu_get_blendmode_dest() - shouldn't take any arguments"},
    {"gpu_get_blendmode_srcalpha", RS_SRCBLENDALPHA, GET_VALUE,
     "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
    {"gpu_get_blendmode_destalpha", RS_DESTBLENDALPHA, GET_VALUE,
     "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
    {"gpu_get_cullmode", RS_CULLMODE, GET_VALUE,
     "gpu_get_cullmode() - shouldn't take any arguments"},
    {"gpu_get_stencil_enable", RS_STENCILENABLE, GET_FLAG,
     "gpu_get_stencil_enable() - shouldn't take any arguments"},
    {"gpu_get_stencil_func", RS_STENCILFUNC, GET_VALUE,
     "gpu_get_stencil_func() - shouldn't take any arguments"},
    {"gpu_get_stencil_ref", RS_STENCILREF, GET_VALUE,
     "gpu_get_stencil_ref() - shouldn't take any arguments"},
    {"gpu_get_stencil_read_mask", RS_STENCILREADMASK, GET_VALUE,
     "gpu_get_stencil_read_mask() - shouldn't take any arguments"},
    {"gpu_get_stencil_write_mask", RS_STENCILWRITEMASK, GET_VALUE,
     "gpu_get_stencil_write_mask() - shouldn't take any arguments"},
    {"gpu_get_stencil_fail", RS_STENCILFAIL, GET_VALUE,
     "gpu_get_stencil_fail() - shouldn't take any arguments"},
    {"gpu_get_stencil_depth_fail", RS_STENCILZFAIL, GET_VALUE,
     "gpu_get_stencil_depth_fail() - shouldn't take any arguments"},
    {"gpu_get_stencil_pass", RS_STENCILPASS, GET_VALUE,
     "gpu_get_stencil_pass() - shouldn't take any arguments"},
    {"gpu_get_zfunc", RS_ZFUNC, GET_VALUE, "gpu_get_zfunc() - shouldn't take any arguments"},
    {"gpu_get_ztestenable", RS_ZTESTENABLE, GET_FLAG,
     "gpu_get_ztestenable() - shouldn't take any arguments"},
    {"gpu_get_zwriteenable", RS_ZWRITEENABLE, GET_FLAG,
     "gpu_get_zwriteenable() - shouldn't take any arguments"},
};

// A handler receives no data about which built-in was called, so the row number is compiled into
// it and each row gets its own instance.
template <int32_t I>
void F_GetState(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    const StateGetter& g = kStateGetters[I];
    if (!CountIs(argc, 0, g.error)) return;
    const uint32_t value = RSM::GetRenderState(g.id);
    // The word is unsigned and a double holds it exactly, so a mask of 0xFFFFFFFF is returned as
    // 4294967295, not -1.
    RealResult(result, g.kind == GET_FLAG ? (value != 0 ? 1 : 0) : double(value));
}

// ---- Sampler-state getters ------------------------------------------------------------------

enum SamplerGet { SG_FILTER, SG_REPEAT, SG_VALUE, SG_FLOAT };

// A row for F_GetSampler, found by its index in the same way as a StateGetter.
struct SamplerGetter {
    const char* name;
    // A second script name for the same handler, or null when there is only one.
    const char* alias;
    // For filter and repeat one state speaks for two: F_SetSampler writes the same value to the
    // magnifying and minifying filters and to both address directions, so reading one is enough.
    int32_t id;
    SamplerGet kind;
    // True when the script names the sampler stage as its argument; otherwise stage 0 is read.
    bool ext;
    int32_t argc; // what the handler wants
    // The count given to Function_Add when the name is registered; F_GetSampler itself checks
    // argc.
    int32_t registered;
    const char* error;
};

const SamplerGetter kSamplerGetters[] = {
    {"gpu_get_texfilter", "gpu_get_tex_filter", SS_MAGFILTER, SG_FILTER, false, 0, 0,
     "gpu_get_texfilter() - shouldn't take any arguments"},
    {"gpu_get_texfilter_ext", "gpu_get_tex_filter_ext", SS_MAGFILTER, SG_FILTER, true, 1, 1,
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
    {"gpu_get_texrepeat", "gpu_get_tex_repeat", SS_ADDRESSU, SG_REPEAT, false, 0, 0,
     "gpu_get_texrepeat() - shouldn't take any arguments"},
    {"gpu_get_texrepeat_ext", "gpu_get_tex_repeat_ext", SS_ADDRESSU, SG_REPEAT, true, 1, 1,
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
    {"gpu_get_tex_mip_filter", nullptr, SS_MIPFILTER, SG_VALUE, false, 0, 0,
     "gpu_get_texmipfilter() - shouldn't take any arguments"},
    {"gpu_get_tex_mip_filter_ext", nullptr, SS_MIPFILTER, SG_VALUE, true, 1, 1,
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_get_tex_mip_bias", nullptr, SS_MIPBIAS, SG_FLOAT, false, 0, 0,
     "gpu_get_texmipbias() - shouldn't take any parameters"},
    {"gpu_get_tex_mip_bias_ext", nullptr, SS_MIPBIAS, SG_FLOAT, true, 1, 1,
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_get_tex_min_mip", nullptr, SS_MINMIP, SG_FLOAT, false, 0, 0,
     "gpu_get_texminmip() - shouldn't take any parameters"},
    {"gpu_get_tex_min_mip_ext", nullptr, SS_MINMIP, SG_FLOAT, true, 1, 1,
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
    {"gpu_get_tex_max_mip", nullptr, SS_MAXMIP, SG_FLOAT, false, 0, 0,
     "gpu_get_texmaxmip() - shouldn't take any parameters"},
    {"gpu_get_tex_max_mip_ext", nullptr, SS_MAXMIP, SG_FLOAT, true, 1, 1,
     "gpu_get_texmaxmip_ext() - should take stage index"},
    {"gpu_get_tex_max_aniso", nullptr, SS_MAXANISO, SG_VALUE, false, 0, 1,
     "gpu_get_texmaxaniso() - shouldn't take any parameters"},
    {"gpu_get_tex_max_aniso_ext", nullptr, SS_MAXANISO, SG_VALUE, true, 1, 2,
     "gpu_get_texmaxaniso_ext() - should take stage index"},
    {"gpu_get_tex_mip_enable", nullptr, SS_MIPENABLE, SG_VALUE, false, 0, 0,
     "gpu_get_texmipenable() - shouldn't take any parameters"},
    {"gpu_get_tex_mip_enable_ext", nullptr, SS_MIPENABLE, SG_VALUE, true, 1, 1,
     "gpu_get_texmipenable_ext() - should take stage index"},
};

// The result is set to a default first, then replaced once the argument count and the stage have
// passed their checks.
template <int32_t I>
void F_GetSampler(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const SamplerGetter& g = kSamplerGetters[I];
    const bool boolean = g.kind == SG_FILTER || g.kind == SG_REPEAT;
    // What a script gets after a wrong count or a stage out of range: 0 (false) for filter and
    // repeat, -1 for the others.
    RealResult(result, boolean ? 0 : -1);
    if (!CountIs(argc, g.argc, g.error)) return;
    // The setters without a stage write every stage, so stage 0 shows their value unless an _ext
    // setter has since changed that stage.
    const int32_t stage = g.ext ? Arg_GetInt32(args, 0) : 0;
    // The stage comes from the script, so it is checked before it is used to look up a state. No
    // error is reported; the default result stands.
    if (stage < 0 || stage >= SAMPLER_STAGE_COUNT) return;
    const uint32_t value = RSM::GetSamplerState(stage, g.id);
    switch (g.kind) {
    case SG_FILTER:
        RealResult(result, value == 1 ? 1 : 0);
        break;
    case SG_REPEAT:
        // The address state is 0 for repeat, the reverse of the script's true, and F_SetSampler
        // turns it round in the same way.
        RealResult(result, value == 0 ? 1 : 0);
        break;
    case SG_VALUE:
        RealResult(result, value);
        break;
    case SG_FLOAT:
        // Bias and mip limits are stored as float bits: 0xBF000000 comes back as -0.5.
        RealResult(result, AsFloat(value));
        break;
    }
}

// ---- Composite getters ----------------------------------------------------------------------

void ReturnReals(RValue* result, std::initializer_list<double> values) {
    // The list's storage lasts until the caller's full expression ends, and the values are copied
    // into the script array before that.
    CreateArrayFromReals(result, values.begin(), int32_t(values.size()));
}

void F_GetBlendEquationSepAlpha(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue*) {
    if (!CountIs(argc, 0, "gpu_get_blendequation_sepalpha() - shouldn't take any arguments"))
        return;
    // Both are the codes held by the state manager, as MapEquation produced them, colour first and
    // alpha second.
    ReturnReals(result, {double(RSM::GetRenderState(RS_BLENDOP)),
                         double(RSM::GetRenderState(RS_BLENDOPALPHA))});
}

// The mode is not stored anywhere, so it is worked out from the blend factors. The result is -1
// when colour and alpha use different factors or the pair is not one of those below.
void F_GetBlendMode(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    if (!CountIs(argc, 0, "gpu_get_blendmode() - shouldn't take any arguments")) return;
    const uint32_t src = RSM::GetRenderState(RS_SRCBLEND);
    const uint32_t dest = RSM::GetRenderState(RS_DESTBLEND);
    int32_t mode = -1;
    if (src == RSM::GetRenderState(RS_SRCBLENDALPHA) &&
        dest == RSM::GetRenderState(RS_DESTBLENDALPHA)) {
        // The pairs are those written by F_SetBlendMode: after gpu_set_blendmode(2) the factors
        // are 5 and 4, which gives 2 again. No two tests share a pair, so at most one of them sets
        // the mode.
        if (src == 5 && dest == 6) mode = 0;
        if (src == 5 && dest == 2) mode = 1;
        if (src == 5 && dest == 4) mode = 2;
        if (src == 1 && dest == 4) mode = 3;
    }
    RealResult(result, mode);
}

void F_GetBlendModeExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    if (!CountIs(argc, 0, "gpu_get_blendmode_ext() - shouldn't take any arguments")) return;
    // Only the colour factors are returned; when alpha has factors of its own,
    // gpu_get_blendmode_ext_sepalpha shows them.
    ReturnReals(result, {double(RSM::GetRenderState(RS_SRCBLEND)),
                         double(RSM::GetRenderState(RS_DESTBLEND))});
}

void F_GetBlendModeExtSepAlpha(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue*) {
    if (!CountIs(argc, 0, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"))
        return;
    // The order is that of gpu_set_blendmode_ext_sepalpha, which also takes a single array, so a
    // script can save this result and pass it back whole.
    ReturnReals(result, {double(RSM::GetRenderState(RS_SRCBLEND)),
                         double(RSM::GetRenderState(RS_DESTBLEND)),
                         double(RSM::GetRenderState(RS_SRCBLENDALPHA)),
                         double(RSM::GetRenderState(RS_DESTBLENDALPHA))});
}

void F_GetColourWriteEnable(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    if (!CountIs(argc, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    const uint32_t mask = RSM::GetRenderState(RS_COLORWRITEENABLE);
    // Bits 0 to 3 become four numbers of 0 or 1: a mask of 5 gives 1, 0, 1, 0.
    // F_SetColourWriteEnable packs them in the same order.
    ReturnReals(result, {double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1),
                         double((mask >> 3) & 1)});
}

void F_GetDepth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    if (!CountIs(argc, 0, "gpu_get_depth() - shouldn't take any arguments")) return;
    // The depth is kept by the drawing code, not by the render state manager, so it is read from
    // there.
    RealResult(result, Draw_GetDepth());
}

void F_GetFog(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The order is enable, colour, start, end, as gpu_set_fog takes them. Start and end are stored
    // as float bits and have to be turned back, while the colour is returned as the stored word,
    // including the top byte that F_SetFog fills.
    ReturnReals(result, {RSM::GetRenderState(RS_FOGENABLE) != 0 ? 1.0 : 0.0,
                         double(RSM::GetRenderState(RS_FOGCOLOR)),
                         AsFloat(RSM::GetRenderState(RS_FOGSTART)),
                         AsFloat(RSM::GetRenderState(RS_FOGEND))});
}

void F_GetSpriteCull(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    if (!CountIs(argc, 0, "gpu_get_sprite_cull() - shouldn't take any arguments")) return;
    // The global says that culling is off, so it is inverted for the script; F_SetSpriteCull
    // inverts it on the way in.
    RealResult(result, g_SpriteCullingOff ? 0 : 1);
}

// ---- Render-state setters -------------------------------------------------------------------

enum SetKind { SET_BOOL, SET_INT, SET_CMPFUNC, SET_STENCILOP };

// A row for F_SetState, tied to its handler by position like the getters' rows.
struct StateSetter {
    const char* name;
    int32_t id;
    // Chooses how the argument is read and which range check it gets before it is stored.
    SetKind kind;
    const char* error;
};

// Each of these built-ins takes one argument and writes one state. Setters that have to keep
// several states in step, such as the blend modes, are separate functions below.
const StateSetter kStateSetters[] = {
    {"gpu_set_alphatestenable", RS_ALPHATESTENABLE, SET_BOOL,
     "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false "
     "parameter)"},
    {"gpu_set_alphatestref", RS_ALPHAREF, SET_INT,
     "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) "
     "parameter)"},
    {"gpu_set_blendenable", RS_BLENDENABLE, SET_INT,
     "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
    {"gpu_set_cullmode", RS_CULLMODE, SET_INT,
     "gpu_set_cullmode() - should be passed a single parameter"},
    {"gpu_set_stencil_enable", RS_STENCILENABLE, SET_BOOL,
     "gpu_set_stencil_enable() - should be passed a single parameter"},
    {"gpu_set_stencil_func", RS_STENCILFUNC, SET_CMPFUNC,
     "gpu_set_stencil_func() - should be given a single parameter"},
    {"gpu_set_stencil_ref", RS_STENCILREF, SET_INT,
     "gpu_set_stencil_ref() - should be given a single parameter"},
    {"gpu_set_stencil_read_mask", RS_STENCILREADMASK, SET_INT,
     "gpu_set_stencil_read_mask() - should be given a single parameter"},
    {"gpu_set_stencil_write_mask", RS_STENCILWRITEMASK, SET_INT,
     "gpu_set_stencil_write_mask() - should be given a single parameter"},
    {"gpu_set_stencil_fail", RS_STENCILFAIL, SET_STENCILOP,
     "gpu_set_stencil_fail() - should be passed a single parameter"},
    {"gpu_set_stencil_depth_fail", RS_STENCILZFAIL, SET_STENCILOP,
     "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
    {"gpu_set_stencil_pass", RS_STENCILPASS, SET_STENCILOP,
     "gpu_set_stencil_pass() - should be passed a single parameter"},
    {"gpu_set_zfunc", RS_ZFUNC, SET_INT, "gpu_set_zfunc() - should be passed a single parameter"},
    {"gpu_set_ztestenable", RS_ZTESTENABLE, SET_INT,
     "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
    {"gpu_set_zwriteenable", RS_ZWRITEENABLE, SET_BOOL,
     "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
};

// The result is -1 whether or not the state was set, so a script cannot tell a refused value by
// it; the error report is the only sign.
template <int32_t I>
void F_SetState(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const StateSetter& s = kStateSetters[I];
    RealResult(result, -1);
    if (!CountIs(argc, 1, s.error)) return;
    uint32_t value;
    if (s.kind == SET_BOOL) {
        // Read as a boolean, so the state receives exactly 0 or 1.
        value = Arg_GetBool(args, 0) ? 1 : 0;
    } else {
        const int32_t v = Arg_GetInt32(args, 0);
        // Comparison functions run from 1 to 8. For 0 or 9 the error is reported and the state
        // keeps its old value.
        if (s.kind == SET_CMPFUNC && (v < 1 || v > 8)) {
            Error_Report("Invalid argument cmp_func - should be one of the cmpfunc_* constants");
            return;
        }
        // Stencil operations have the same bounds, but their own message.
        if (s.kind == SET_STENCILOP && (v < 1 || v > 8)) {
            Error_Report("Invalid argument stencil_op - should be one of the stencilop_* "
                         "constants");
            return;
        }
        // A SET_INT value is stored without a range check. A negative one wraps, so -1 given as a
        // stencil mask sets all 32 bits.
        value = uint32_t(v);
    }
    RSM::SetRenderState(s.id, value);
}

// ---- Sampler-state setters ------------------------------------------------------------------

enum SamplerSet { SS_SET_FILTER, SS_SET_REPEAT, SS_SET_INT, SS_SET_FLOAT, SS_SET_ANISO };

// A row for F_SetSampler. The rows come in pairs, one that writes all stages and one that writes a
// single stage.
struct SamplerSetter {
    const char* name;
    const char* alias;
    // When true the script passes the stage first and the value second; when false it passes the
    // value alone.
    bool ext;
    // The conversion from script value to state word; for filter and repeat it also makes
    // F_SetSampler write a second state.
    SamplerSet kind;
    // The state to write; for filter and repeat it is the first of the two.
    int32_t id;
    const char* error;
};

const SamplerSetter kSamplerSetters[] = {
    {"gpu_set_texfilter", "gpu_set_tex_filter", false, SS_SET_FILTER, SS_MAGFILTER,
     "gpu_set_texfilter() - should be passed a single parameter"},
    {"gpu_set_texfilter_ext", "gpu_set_tex_filter_ext", true, SS_SET_FILTER, SS_MAGFILTER,
     "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
    {"gpu_set_texrepeat", "gpu_set_tex_repeat", false, SS_SET_REPEAT, SS_ADDRESSU,
     "gpu_set_texrepeat() - should be passed a single parameter"},
    {"gpu_set_texrepeat_ext", "gpu_set_tex_repeat_ext", true, SS_SET_REPEAT, SS_ADDRESSU,
     "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
    {"gpu_set_tex_mip_filter", nullptr, false, SS_SET_INT, SS_MIPFILTER,
     "gpu_set_texmipfilter() - should be passed a single parameter"},
    {"gpu_set_tex_mip_filter_ext", nullptr, true, SS_SET_INT, SS_MIPFILTER,
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
    {"gpu_set_tex_mip_bias", nullptr, false, SS_SET_FLOAT, SS_MIPBIAS,
     "gpu_set_texmipbias() - should be passed a single parameter"},
    {"gpu_set_tex_mip_bias_ext", nullptr, true, SS_SET_FLOAT, SS_MIPBIAS,
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
    {"gpu_set_tex_min_mip", nullptr, false, SS_SET_FLOAT, SS_MINMIP,
     "gpu_set_texminmip() - should be passed a single parameter"},
    {"gpu_set_tex_min_mip_ext", nullptr, true, SS_SET_FLOAT, SS_MINMIP,
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
    {"gpu_set_tex_max_mip", nullptr, false, SS_SET_FLOAT, SS_MAXMIP,
     "gpu_set_texmaxmip() - should be passed a single parameter"},
    {"gpu_set_tex_max_mip_ext", nullptr, true, SS_SET_FLOAT, SS_MAXMIP,
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
    {"gpu_set_tex_max_aniso", nullptr, false, SS_SET_ANISO, SS_MAXANISO,
     "gpu_set_texmaxaniso() - should be passed a single parameter"},
    {"gpu_set_tex_max_aniso_ext", nullptr, true, SS_SET_ANISO, SS_MAXANISO,
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
    {"gpu_set_tex_mip_enable", nullptr, false, SS_SET_INT, SS_MIPENABLE,
     "gpu_set_texmipenable() - should be passed a single parameter"},
    {"gpu_set_tex_mip_enable_ext", nullptr, true, SS_SET_INT, SS_MIPENABLE,
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
};

// The value is converted and checked before the stage is looked at, and nothing is written until
// both have passed. The result is -1 in every case.
template <int32_t I>
void F_SetSampler(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const SamplerSetter& s = kSamplerSetters[I];
    RealResult(result, -1);
    if (!CountIs(argc, s.ext ? 2 : 1, s.error)) return;
    // The value is the last argument: index 1 after a stage, otherwise index 0.
    const int32_t at = s.ext ? 1 : 0;
    uint32_t value = 0;
    switch (s.kind) {
    case SS_SET_FILTER:
        value = Arg_GetBool(args, at) ? 1 : 0;
        break;
    case SS_SET_REPEAT:
        // Repeat is stored as address mode 0 and no repeat as 1, so the boolean is turned round
        // here.
        value = Arg_GetBool(args, at) ? 0 : 1;
        break;
    case SS_SET_INT:
        value = uint32_t(Arg_GetInt32(args, at));
        break;
    case SS_SET_FLOAT:
        // The float's bits go into the state word unchanged; F_GetSampler reads them back with
        // AsFloat.
        value = Bits(Arg_GetFloat(args, at));
        break;
    case SS_SET_ANISO: {
        const int32_t v = Arg_GetInt32(args, at);
        // The bounds 1 and 16 are both allowed. Outside them a line goes to the console and no
        // stage is changed, but no script error is raised.
        if (v < 1 || v > 16) {
            RunnerConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16");
            return;
        }
        value = uint32_t(v);
        break;
    }
    }
    // With a stage the loop below runs once, as first and last are equal; without one it runs from
    // 0 to SAMPLER_STAGE_COUNT - 1.
    const int32_t first = s.ext ? Arg_GetInt32(args, 0) : 0;
    const int32_t last = s.ext ? first : SAMPLER_STAGE_COUNT - 1;
    // One test covers both forms: a given stage is also last, so a negative or too large one is
    // caught, while the all-stages range passes. A bad stage is ignored without an error.
    if (first < 0 || last >= SAMPLER_STAGE_COUNT) return;
    for (int32_t stage = first; stage <= last; ++stage) {
        RSM::SetSamplerState(stage, s.id, value);
        // Filters set both; repeat sets both address directions.
        if (s.kind == SS_SET_FILTER) RSM::SetSamplerState(stage, SS_MINFILTER, value);
        if (s.kind == SS_SET_REPEAT) RSM::SetSamplerState(stage, SS_ADDRESSV, value);
    }
}

// ---- Blend, fog, depth, culling -------------------------------------------------------------

uint32_t MapEquation(int32_t equation) {
    // Turns the script's equation numbers into the state manager's codes, which are ordered
    // differently: 2 becomes 4, 3 becomes 1, 4 becomes 3 and 5 becomes 2. Everything else,
    // including 1 and unknown numbers, becomes 0.
    switch (equation) {
    case 2:
        return 4;
    case 3:
        return 1;
    case 4:
        return 3;
    case 5:
        return 2;
    default:
        return 0;
    }
}

// Colour and alpha get the same equation. The blend factors are left alone, so this can be
// combined with gpu_set_blendmode_ext, which in turn leaves the equation alone.
void F_SetBlendEquation(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (!CountIs(argc, 1, "gpu_set_blendequation() - should be passed a single parameter")) return;
    const uint32_t code = MapEquation(Arg_GetInt32(args, 0));
    RSM::SetRenderState(RS_BLENDOP, code);
    RSM::SetRenderState(RS_BLENDOPALPHA, code);
    // Ends the separate alpha blending that an earlier _sepalpha call may have switched on.
    RSM::SetRenderState(RS_SEPARATEALPHA, 0);
}

void F_SetBlendEquationSepAlpha(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                                RValue* args) {
    RealResult(result, -1);
    if (!CountIs(argc, 2, "gpu_set_blendequation() - should be passed two parameters")) return;
    RSM::SetRenderState(RS_BLENDOP, MapEquation(Arg_GetInt32(args, 0)));
    RSM::SetRenderState(RS_BLENDOPALPHA, MapEquation(Arg_GetInt32(args, 1)));
    // The alpha equation is held in a state of its own, and this flag marks that alpha is now set
    // apart from colour.
    RSM::SetRenderState(RS_SEPARATEALPHA, 1);
}

void F_SetBlendMode(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (!CountIs(argc, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
    // These are the values of mode 0, and an unknown mode falls back to them. Each case below
    // changes only what differs, so mode 1 keeps src 5 and op 0 and replaces dest with 2.
    uint32_t src = 5, dest = 6, op = 0;
    switch (Arg_GetInt32(args, 0)) {
    case 1:
        dest = 2;
        break;
    case 2:
        dest = 4;
        break;
    case 3:
        src = 1, dest = 4;
        break;
    case 4:
        // Modes 4 and 5 are the ones that also change the equation; op is already a state manager
        // code here and does not pass through MapEquation.
        src = 2, dest = 2, op = 3;
        break;
    case 5:
        dest = 2, op = 2;
        break;
    default:
        break;
    }
    // Factors, equations and the separate flag are all written, so nothing from an earlier
    // equation or _sepalpha call remains in effect after a plain blend mode.
    RSM::SetRenderState(RS_SRCBLEND, src);
    RSM::SetRenderState(RS_DESTBLEND, dest);
    RSM::SetRenderState(RS_BLENDOP, op);
    RSM::SetRenderState(RS_SRCBLENDALPHA, src);
    RSM::SetRenderState(RS_DESTBLENDALPHA, dest);
    RSM::SetRenderState(RS_BLENDOPALPHA, op);
    RSM::SetRenderState(RS_SEPARATEALPHA, 0);
}

// The n values of a setter given separately or as one array; false after an error.
bool ReadValues(int32_t argc, RValue* args, int32_t n, bool atLeast, const char* countError,
                const char* arrayError, RValue** values) {
    // The arguments are used where they are, without a copy. The callers ask for 2 or 4 values, so
    // a single argument cannot be mistaken for the full set and must be the array.
    if (argc == n) {
        *values = args;
        return true;
    }
    if (argc != 1) {
        Error_Report("%s", countError);
        return false;
    }
    // Anything but an array becomes null here, so a single number is answered with the same error
    // as an array of the wrong length.
    RValueArray* array = args[0].Kind() == VALUE_ARRAY ? args[0].pRefArray : nullptr;
    // With atLeast a longer array passes and its extra items are ignored: for n = 2 an array of 3
    // is accepted. Without it the length has to match exactly.
    if (!array || (atLeast ? array->Length() < n : array->Length() != n)) {
        Error_Report("%s", arrayError);
        return false;
    }
    *values = array->items;
    return true;
}

// Accepts (src, dest) or one array of at least two items. The blend equation is not touched,
// unlike in gpu_set_blendmode, so one set earlier stays in force.
void F_SetBlendModeExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    // Left unset until ReadValues succeeds, so it must not be used after a false return.
    RValue* v;
    if (!ReadValues(argc, args, 2, true,
                    "gpu_set_blendmode_ext() - should be passed two parameters",
                    "gpu_set_blendmode_ext() - invalid array (must be 2 values)", &v))
        return;
    const auto src = uint32_t(Arg_GetInt32(v, 0));
    const auto dest = uint32_t(Arg_GetInt32(v, 1));
    RSM::SetRenderState(RS_SRCBLEND, src);
    RSM::SetRenderState(RS_DESTBLEND, dest);
    // Alpha repeats the colour factors, so the alpha states agree with colour once the separate
    // flag is cleared.
    RSM::SetRenderState(RS_SRCBLENDALPHA, src);
    RSM::SetRenderState(RS_DESTBLENDALPHA, dest);
    RSM::SetRenderState(RS_SEPARATEALPHA, 0);
}

// Takes four values or an array of exactly four, ordered as colour source, colour destination,
// alpha source, alpha destination. The factors are stored as given, without a range check.
void F_SetBlendModeExtSepAlpha(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                               RValue* args) {
    RealResult(result, -1);
    RValue* v;
    if (!ReadValues(argc, args, 4, false,
                    "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                    "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", &v))
        return;
    RSM::SetRenderState(RS_SRCBLEND, uint32_t(Arg_GetInt32(v, 0)));
    RSM::SetRenderState(RS_DESTBLEND, uint32_t(Arg_GetInt32(v, 1)));
    RSM::SetRenderState(RS_SRCBLENDALPHA, uint32_t(Arg_GetInt32(v, 2)));
    RSM::SetRenderState(RS_DESTBLENDALPHA, uint32_t(Arg_GetInt32(v, 3)));
    RSM::SetRenderState(RS_SEPARATEALPHA, 1);
}

void F_SetColourWriteEnable(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    RealResult(result, -1);
    RValue* v;
    if (!ReadValues(argc, args, 4, false,
                    "gpu_set_colourwriteenable() - should be passed four parameters",
                    "gpu_set_colourwriteenable() - invalid array (must be 4 values)", &v))
        return;
    // Value i sets bit i when it is not zero: 1, 1, 1, 0 gives a mask of 7. The mask starts empty,
    // so each call replaces all four channels instead of adding to the earlier ones.
    uint32_t mask = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (Arg_GetInt32(v, i) != 0) mask |= 1u << i;
    RSM::SetRenderState(RS_COLORWRITEENABLE, mask);
}

void F_SetDepth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (!CountIs(argc, 1,
                 "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"))
        return;
    // The depth goes to the drawing code through its unclamped entry, narrowed from double to
    // float on the way.
    Draw_SetDepthUnclamped(float(Arg_GetReal(args, 0)));
}

// Takes enable, colour, start and end, or one array of exactly those four. All four are required
// even when fog is only being switched off.
void F_SetFog(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    RValue* v;
    if (!ReadValues(argc, args, 4, false,
                    "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, "
                    "start, end))",
                    "gpu_set_fog() - invalid array (must be 4 values)", &v))
        return;
    const int32_t enable = Arg_GetInt32(v, 0);
    RSM::SetRenderState(RS_FOGENABLE, uint32_t(enable));
    // Switching fog off leaves the colour and distances as they were, so gpu_get_fog still returns
    // the earlier ones.
    if (enable == 0) return;
    // The top byte is always filled, whatever the script passed: colour 255 is stored as
    // 0xFF0000FF.
    RSM::SetRenderState(RS_FOGCOLOR, uint32_t(Arg_GetInt32(v, 1)) | 0xFF000000u);
    // The distances are stored as float bits, which F_GetFog turns back with AsFloat.
    RSM::SetRenderState(RS_FOGSTART, Bits(Arg_GetFloat(v, 2)));
    RSM::SetRenderState(RS_FOGEND, Bits(Arg_GetFloat(v, 3)));
}

void F_SetSpriteCull(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (!CountIs(argc, 1, "gpu_set_sprite_cull() - should be given a single parameter")) return;
    // True from the script means that culling is on, so it clears the "off" flag.
    g_SpriteCullingOff = Arg_GetBool(args, 0) ? 0 : 1;
}

// ---- Stack and flushes ----------------------------------------------------------------------

void F_PushState(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Push and pop neither check their arguments nor write a result. A script uses them in pairs
    // around its own state changes.
    RSM::PushStates();
}

void F_PopState(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RSM::PopStates(false);
}

void F_DrawFlush(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Sends the queued vertices out now, without waiting for something else to flush the batch.
    VertexBuilder_Flush();
    RealResult(result, 0);
}

void F_DrawTextureFlush(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The batch goes first, because its vertices may use textures that the next call releases from
    // the GPU.
    VertexBuilder_Flush();
    GR_Texture_ReleaseAllGPU(false);
    if (!g_GameHeader.debug) Debug_QueueMessage(4, "Flushed all textures");
    RealResult(result, 0);
}

// Carries a list of row numbers as a type. It has no content; the Add functions below take one
// only so that the compiler can deduce I.
template <int32_t... I> struct Indices {};

// A loop variable cannot be a template argument, so the pack first builds an array of handlers,
// F_GetState<0>, F_GetState<1> and so on, and the loop then pairs entry i with row i. This holds
// only while the indices are listed from 0 upwards without a gap.
template <int32_t... I> void AddStateGetters(Indices<I...>) {
    const BuiltinHandler handlers[] = {F_GetState<I>...};
    for (size_t i = 0; i < sizeof...(I); ++i)
        Function_Add(kStateGetters[i].name, handlers[i], 0, false);
}

// Works like AddStateGetters, but takes the argument count from the row and registers the alias,
// where there is one, with the same handler, so both names behave alike.
template <int32_t... I> void AddSamplerGetters(Indices<I...>) {
    const BuiltinHandler handlers[] = {F_GetSampler<I>...};
    for (size_t i = 0; i < sizeof...(I); ++i) {
        const SamplerGetter& g = kSamplerGetters[i];
        Function_Add(g.name, handlers[i], g.registered, false);
        if (g.alias) Function_Add(g.alias, handlers[i], g.registered, false);
    }
}

// Every row is registered with one argument, which is also what F_SetState checks for.
template <int32_t... I> void AddStateSetters(Indices<I...>) {
    const BuiltinHandler handlers[] = {F_SetState<I>...};
    for (size_t i = 0; i < sizeof...(I); ++i)
        Function_Add(kStateSetters[i].name, handlers[i], 1, false);
}

template <int32_t... I> void AddSamplerSetters(Indices<I...>) {
    const BuiltinHandler handlers[] = {F_SetSampler<I>...};
    for (size_t i = 0; i < sizeof...(I); ++i) {
        const SamplerSetter& s = kSamplerSetters[i];
        // The counts match the check in F_SetSampler: stage and value for the _ext form, the value
        // alone otherwise.
        Function_Add(s.name, handlers[i], s.ext ? 2 : 1, false);
        if (s.alias) Function_Add(s.alias, handlers[i], s.ext ? 2 : 1, false);
    }
}

// Built-ins with a handler of their own: name, handler and argument count. The count is -1 for the
// handlers that call ReadValues, as they accept either separate values or one array. The colour
// write functions are listed under both spellings with the same handler.
const BuiltinFunction kOtherRows[] = {
    {"gpu_get_blendequation_sepalpha", F_GetBlendEquationSepAlpha, 0},
    {"gpu_get_blendmode", F_GetBlendMode, 0},
    {"gpu_get_blendmode_ext", F_GetBlendModeExt, 0},
    {"gpu_get_blendmode_ext_sepalpha", F_GetBlendModeExtSepAlpha, 0},
    {"gpu_get_colorwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_colourwriteenable", F_GetColourWriteEnable, 0},
    {"gpu_get_depth", F_GetDepth, 0},
    {"gpu_get_fog", F_GetFog, 0},
    {"gpu_get_sprite_cull", F_GetSpriteCull, 0},
    {"gpu_set_blendequation", F_SetBlendEquation, 1},
    {"gpu_set_blendequation_sepalpha", F_SetBlendEquationSepAlpha, 1},
    {"gpu_set_blendmode", F_SetBlendMode, 1},
    {"gpu_set_blendmode_ext", F_SetBlendModeExt, -1},
    {"gpu_set_blendmode_ext_sepalpha", F_SetBlendModeExtSepAlpha, -1},
    {"gpu_set_colorwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_colourwriteenable", F_SetColourWriteEnable, -1},
    {"gpu_set_depth", F_SetDepth, 1},
    {"gpu_set_fog", F_SetFog, -1},
    {"gpu_set_sprite_cull", F_SetSpriteCull, 1},
    {"gpu_push_state", F_PushState, 0},
    {"gpu_pop_state", F_PopState, 0},
    {"draw_flush", F_DrawFlush, 0},
    {"draw_texture_flush", F_DrawTextureFlush, 0},
};

} // namespace

// Registers the four tables and then the remaining rows. When a table gains or loses a row, its
// index list and the number in the assertion below it have to change together.
void GpuStateBuiltins_AddRows() {
    AddStateGetters(
        Indices<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19>());
    // Stops the build when the table's length changes, as a reminder of the index list. The
    // comparison is with a written number and not with the list, so the list itself still has to
    // be checked by hand.
    static_assert(sizeof kStateGetters / sizeof kStateGetters[0] == 20);
    AddSamplerGetters(Indices<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>());
    static_assert(sizeof kSamplerGetters / sizeof kSamplerGetters[0] == 16);
    AddStateSetters(Indices<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14>());
    static_assert(sizeof kStateSetters / sizeof kStateSetters[0] == 15);
    AddSamplerSetters(Indices<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>());
    static_assert(sizeof kSamplerSetters / sizeof kSamplerSetters[0] == 16);
    Function_AddRows(kOtherRows);
}
