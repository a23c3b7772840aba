// The state cache's values: where each render and sampler state goes, save and restore,
// defaults and release.
#include "runner/gfx/state/state_cache.h"

#include "platform/gpu/gpu.h"
#include "runner/gfx/state/render_state_tables.h"
#include "runner/gfx/textures/texture_stage.h"

#include <cstring>

// Holds the current value of each pipeline state and a mask of dirty bits saying which group of
// device state no longer matches. The setters translate a numbered state into its field and raise
// the bit of the group that depends on it; save, restore and reset work on the whole value set.
// All of them share this one global, and none of them clears a bit, so dirt accumulates until the
// code that consumes the mask resets it.
GR_StateCache g_StateCache = {};

namespace {

// Reinterprets the bits instead of converting the number: 0x41800000 gives 16.0, where a cast
// would give 1098907648. The memcpy avoids the undefined behaviour of reading through a pointer of
// another type.
float AsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Takes the pointer by reference so the owner's field itself becomes null; releasing the same
// field twice then does nothing the second time.
template <typename T> void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

} // namespace

// Stores the value without comparing it to the old one, so setting the same value again still
// marks its group dirty. Switches are reduced to 0 or 1; modes, masks and references are kept as
// given.
void GR_StateCache_SetRenderState(int32_t id, uint32_t value) {
    StateCacheValues& v = g_StateCache.values;
    uint32_t dirty = 0;
    switch (id) {
    case RS_ZTESTENABLE:
        v.depthEnable = value != 0, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_FILLMODE:
        v.fillMode = value, dirty = STATE_DIRTY_RASTERIZER;
        break;
    case RS_ZWRITEENABLE:
        v.depthWrite = value != 0, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_ALPHATESTENABLE:
        v.alphaTestEnable = value != 0, dirty = STATE_DIRTY_PIXEL_MATERIAL;
        break;
    case RS_SRCBLEND:
        v.srcBlend = value, dirty = STATE_DIRTY_BLEND;
        break;
    case RS_DESTBLEND:
        v.destBlend = value, dirty = STATE_DIRTY_BLEND;
        break;
    case RS_CULLMODE:
        v.cullMode = value, dirty = STATE_DIRTY_RASTERIZER;
        break;
    case RS_ZFUNC:
        v.depthFunc = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_ALPHAREF:
        v.alphaRef = value, dirty = STATE_DIRTY_PIXEL_MATERIAL;
        break;
    case RS_BLENDENABLE:
        v.blendEnable = value != 0, dirty = STATE_DIRTY_BLEND;
        break;
    case RS_FOGENABLE:
        v.fogEnable = value != 0;
        // Fog is needed by both material groups, so the switch dirties both, while the colour
        // below touches only the pixel side and the start and end only the vertex side.
        dirty = STATE_DIRTY_PIXEL_MATERIAL | STATE_DIRTY_VERTEX_MATERIAL;
        break;
    case RS_FOGCOLOR:
        v.fogColour = value, dirty = STATE_DIRTY_PIXEL_MATERIAL;
        break;
    case RS_FOGSTART:
        // Fog distances arrive as float bits, matching the rows flagged as float in the name
        // table.
        v.fogStart = AsFloat(value), dirty = STATE_DIRTY_VERTEX_MATERIAL;
        break;
    case RS_FOGEND:
        v.fogEnd = AsFloat(value), dirty = STATE_DIRTY_VERTEX_MATERIAL;
        break;
    case RS_LIGHTING:
        v.lightingEnable = value != 0, dirty = STATE_DIRTY_VERTEX_MATERIAL;
        break;
    case RS_COLORWRITEENABLE:
        v.colourWriteMask = value, dirty = STATE_DIRTY_BLEND;
        break;
    case RS_STENCILENABLE:
        v.stencilEnable = value != 0, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_STENCILFAIL:
        v.stencilFail = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_STENCILZFAIL:
        v.stencilDepthFail = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_STENCILPASS:
        v.stencilPass = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_STENCILFUNC:
        v.stencilFunc = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_STENCILREF:
        v.stencilRef = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_STENCILREADMASK:
        v.stencilReadMask = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_STENCILWRITEMASK:
        v.stencilWriteMask = value, dirty = STATE_DIRTY_DEPTH_STENCIL;
        break;
    case RS_SRCBLENDALPHA:
        v.srcBlendAlpha = value, dirty = STATE_DIRTY_BLEND;
        break;
    case RS_DESTBLENDALPHA:
        v.destBlendAlpha = value, dirty = STATE_DIRTY_BLEND;
        break;
    case RS_BLENDOP:
        v.blendOp = value, dirty = STATE_DIRTY_BLEND;
        break;
    case RS_BLENDOPALPHA:
        v.blendOpAlpha = value, dirty = STATE_DIRTY_BLEND;
        break;
    // An id without a case, such as RS_ALPHAFUNC or RS_SEPARATEALPHA, changes no value and leaves
    // the dirty mask as it was.
    default:
        break;
    }
    g_StateCache.dirty |= dirty;
}

// The stage indexes the per-stage arrays unchecked, so the caller must keep it within 0 to
// SAMPLER_STAGE_COUNT - 1.
void GR_StateCache_SetSamplerState(int32_t stage, int32_t id, uint32_t value) {
    StateCacheValues& v = g_StateCache.values;
    switch (id) {
    case SS_MAGFILTER:
        v.magFilter[stage] = value;
        break;
    case SS_MINFILTER:
        v.minFilter[stage] = value;
        break;
    case SS_ADDRESSU:
        v.addressU[stage] = value;
        break;
    case SS_ADDRESSV:
        v.addressV[stage] = value;
        break;
    case SS_MIPFILTER:
        v.mipFilter[stage] = value;
        break;
    case SS_MINMIP:
        v.minMip[stage] = AsFloat(value);
        break;
    case SS_MAXMIP:
        v.maxMip[stage] = AsFloat(value);
        break;
    case SS_MIPBIAS:
        v.mipBias[stage] = AsFloat(value);
        break;
    case SS_MAXANISO:
        v.maxAnisotropy[stage] = value;
        break;
    default:
        // Returning here keeps an id that stored nothing, SS_MIPENABLE included, from dirtying the
        // sampler.
        return;
    }
    // Each stage has its own bit, stage 3 being STATE_DIRTY_SAMPLER0 shifted left by 3. With no
    // texture bound the value is still stored, but no bit is raised.
    if (GR_Texture_GetStageBinding(stage)) g_StateCache.dirty |= STATE_DIRTY_SAMPLER0 << stage;
}

// Adds bits without changing a value, for forcing a group to be handled again.
void GR_StateCache_MarkDirty(uint32_t bits) {
    g_StateCache.dirty |= bits;
}

// There is a single backup, so saves do not nest: a second save overwrites the first. The dirty
// mask is not part of it.
void GR_StateCache_Save() {
    g_StateCache.backup = g_StateCache.values;
}

void GR_StateCache_Restore() {
    g_StateCache.values = g_StateCache.backup;
    // Nothing records which values changed since the save, so the object groups are marked as a
    // whole.
    g_StateCache.dirty |= STATE_DIRTY_OBJECTS;
}

// Resets only the fields listed; the rest, such as the stencil, fog and sampler values, keep what
// they had. These are not the g_RenderStateDefaults values: depth testing starts on here, while
// that table has RS_ZTESTENABLE at 0.
void GR_StateCache_ResetDefaults() {
    StateCacheValues& v = g_StateCache.values;
    v.srcBlend = GPU_BLEND_ONE;
    v.destBlend = GPU_BLEND_ZERO;
    v.srcBlendAlpha = GPU_BLEND_ONE;
    v.destBlendAlpha = GPU_BLEND_ZERO;
    v.cullMode = 0;
    v.lightingEnable = 1;
    v.blendEnable = 0;
    v.depthEnable = 1;
    v.fillMode = 3;
    g_StateCache.dirty |= STATE_DIRTY_OBJECTS;
}

// Gives up the device objects only; the values, the backup and the dirty mask stay unchanged.
void GR_StateCache_Release() {
    GR_StateCache& c = g_StateCache;
    Release(c.matricesBuffer);
    Release(c.blend);
    Release(c.depthStencil);
    Release(c.rasterizer);
    // Iterates by reference so that the array slots are nulled, not copies of them.
    for (CGpuSamplerState*& sampler : c.samplers)
        Release(sampler);
    Release(c.pixelMaterialBuffer);
    Release(c.vertexMaterialBuffer);
    Release(c.lightsBuffer);
}
