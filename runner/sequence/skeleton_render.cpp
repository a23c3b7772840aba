// Rendering a posed skeleton: each slot's region or mesh as textured triangles of the vertex
// batch, coloured by skeleton, slot and attachment, blended by the slot's blend mode when
// skeleton blend modes are on, and the tint-black colour handed to shaders that take it.
#include <cmath>
#include <vector>

#include "platform/skeleton/skeleton_attachment.h"
#include "platform/skeleton/skeleton_bounds.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/primitives/primitives.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// Blend factors as the render states take them.
constexpr uint32_t kOne = 2, kSrcColour = 3, kInvSrcColour = 4, kSrcAlpha = 5, kInvSrcAlpha = 6,
                   kDestColour = 9;
// The order matters: `saved` and `values` in RenderSkeleton are indexed in step with this table,
// so an entry moved here must move there too.
constexpr int32_t kBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA,
                                     RS_DESTBLENDALPHA};

// The tint-black uniform of the shader last seen, and the value last sent to it.
struct TintCache {
    // Only compared against the current shader, so the uniform is looked up again when the shader
    // changes and not on every draw.
    const ShaderRecord* shader = nullptr;
    // Negative when the shader has no such uniform or there is no shader; UploadTint then does
    // nothing.
    int32_t handle = -1;
    float sent[4] = {};
    // Makes the next upload go out even if the value equals `sent`, which holds nothing the newly
    // seen shader was given.
    bool force = true;
};
TintCache g_Tint;

// World vertices of the slot being drawn, reused from slot to slot.
std::vector<float>& WorldVertices(size_t floats) {
    // Grows but never shrinks, so its size can exceed the request: callers must count by their own
    // vertex number, not by size(). The next call hands out the same storage and overwrites the
    // previous slot's positions.
    static std::vector<float> buffer(8);
    if (buffer.size() < floats) buffer.resize(floats);
    return buffer;
}

// Starts from plain alpha blending, which unknown modes keep, and lets each mode change only what
// differs. Normal with premultiplied alpha, for example, gives kOne and kInvSrcAlpha, as the
// texture colour already carries its alpha.
void BlendFactors(int32_t mode, bool premultiplied, uint32_t* source, uint32_t* destination) {
    *source = kSrcAlpha;
    *destination = kInvSrcAlpha;
    switch (mode) {
    case SKEL_BLEND_NORMAL:
        if (premultiplied) *source = kOne;
        break;
    case SKEL_BLEND_ADDITIVE:
        *source = premultiplied ? kOne : kSrcAlpha;
        *destination = kOne;
        break;
    // Only the source factor changes here; the destination stays kInvSrcAlpha from the defaults
    // above.
    case SKEL_BLEND_MULTIPLY:
        *source = kDestColour;
        break;
    case SKEL_BLEND_SCREEN:
        *source = kOne;
        *destination = kInvSrcColour;
        break;
    default:
        break;
    }
}

// Truncates instead of rounding: 0.5 becomes 127.5 and then 127. The mask keeps the result in one
// byte, so the shifts that pack the vertex colour can't spill into the neighbouring channel.
uint32_t Channel(float v) {
    return uint32_t(int32_t(v * 255.0f)) & 0xFF;
}

// The drawable texture of a page; null while there is none.
TextureRecord* PageRow(const CSkelAtlasPage* page) {
    const int32_t id = SkeletonPage_Texture(page);
    if (id < 0) return nullptr;
    TextureRecord* row = GR_Texture_Get(id, false, false, false, true);
    // A row without a gpu texture counts as missing, so DrawAttachment skips the attachment
    // instead of batching triangles with a null texture.
    return row && row->gpu ? row : nullptr;
}

// A page coordinate in the texture: through the page's entry when it has one.
void TextureUV(const CSkelAtlasPage* page, const TextureRecord& row, float u, float v, float* tu,
               float* tv) {
    const auto* texture = static_cast<const SkeletonPageTexture*>(page->rendererObject);
    if (texture && texture->tpe) {
        // The coordinate is relative to the entry's rectangle on a shared page. With x 64, width
        // 128 and an invWidth of 1/256, a u of 0.5 lands on pixel 128 and gives 0.5.
        const TPE& e = *texture->tpe;
        *tu = (float(e.x) + u * float(e.width)) * row.invWidth;
        *tv = (float(e.y) + v * float(e.height)) * row.invHeight;
        return;
    }
    *tu = u * float(row.width) * row.invWidth;
    *tv = v * float(row.height) * row.invHeight;
}

void UploadTint(const CSkelSlot& slot, const float tint[3], float alpha) {
    if (g_Tint.handle < 0) return;
    // A slot without a dark colour sends zeros for red, green and blue, which also clears the
    // value left by an earlier slot.
    const CSkelColour dark = slot.data->hasDark ? slot.dark : CSkelColour{0, 0, 0, 0};
    const float value[4] = {tint[0] * dark.r, tint[1] * dark.g, tint[2] * dark.b, alpha};
    bool same = !g_Tint.force;
    for (int i = 0; i < 4 && same; ++i)
        same = value[i] == g_Tint.sent[i];
    if (same) return;
    // Triangles already batched belong to the old tint and must be drawn before the uniform
    // changes. The equality test above spares this flush when neighbouring slots share a tint.
    VertexBuilder_Flush();
    for (int i = 0; i < 4; ++i)
        g_Tint.sent[i] = value[i];
    g_Tint.force = false;
    Shader_SetUniformFArray(g_Tint.handle, 4, value);
}

} // namespace

// One region or mesh into the batch, clipped while a clipping polygon is open.
void CSkeletonSprite::DrawAttachment(const CSkelSkeleton& skeleton, const CSkelSlot& slot,
                                     const CSkelAttachment& a, uint32_t vertexColour, float c,
                                     float s, float pivotX, float pivotY, float z) {
    TextureRecord* row = PageRow(a.page);
    if (!row) return;
    // Two triangles over the region's four corners, sharing the diagonal from 0 to 2.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    const bool region = a.kind == SKEL_ATTACHMENT_REGION;
    const float* uvs = region ? a.regionUVs : a.uvs.data();
    const uint16_t* triangles = region ? kQuad : a.triangles.data();
    size_t count = region ? 6 : a.triangles.size();
    const size_t vertices = region ? 4 : size_t(a.vertexCount);
    if (count == 0 || vertices == 0) return;
    std::vector<float>& world = WorldVertices(2 * vertices);
    if (region)
        SkelRegion_WorldVertices(a, skeleton.bones[size_t(slot.bone)], world.data());
    else
        SkelVertices_World(a, skeleton, slot, world.data());
    const float* positions = world.data();
    // Clipping cuts triangles into new ones, so positions, uvs, indices and count must all switch
    // to the clipper's output together. The count drops to 0 when nothing of the attachment is
    // left inside the polygon.
    if (clipper && clipper->IsClipping()) {
        clipper->ClipTriangles(world.data(), uvs, triangles, count);
        positions = clipper->vertices.data();
        uvs = clipper->uvs.data();
        triangles = clipper->triangles.data();
        count = clipper->triangles.size();
        if (count == 0) return;
    }
    // The batch takes an unindexed triangle list, so one vertex is reserved for each index: a
    // region's 4 corners become 6 vertices. The loop below must fill all of them.
    auto* out = static_cast<TexturedVertex*>(VertexBuilder_Reserve(
        PRIMITIVE_TRIANGLELIST, row->gpu, VERTEX_FORMAT_TEXTURED, uint32_t(count)));
    for (size_t i = 0; i < count; ++i) {
        const size_t v = triangles[i];
        // Turns the point about the pivot. At 90 degrees c is 0 and s is -1, so a point 10 to the
        // right of the pivot ends 10 above it with y downward.
        const float dx = positions[2 * v] - pivotX, dy = positions[2 * v + 1] - pivotY;
        TexturedVertex& o = out[i];
        TextureUV(a.page, *row, uvs[2 * v], uvs[2 * v + 1], &o.u, &o.v);
        o.colour = vertexColour;
        o.x = dx * c - dy * s + pivotX;
        o.y = dx * s + dy * c + pivotY;
        o.z = z;
    }
}

void CSkeletonSprite::RenderSkeleton(const CSkelSkeleton& skeleton, uint32_t colour, float alpha,
                                     float angle, float pivotX, float pivotY) {
    const bool blendModes = g_DrawSkeletonBlendModes;
    uint32_t saved[4] = {};
    // The four states are read before any slot changes them and put back after the loop, so the
    // blend mode of the last slot doesn't leak into later drawing.
    if (blendModes)
        for (int i = 0; i < 4; ++i)
            saved[i] = RenderStateManager::GetRenderState(kBlendStates[i]);
    // Red is the low byte of the colour: 0x0000FF gives a tint of {1, 0, 0}.
    const float tint[3] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                           float((colour >> 16) & 0xFF) / 255.0f};
    const ShaderRecord* shader = Shader_GetCurrent();
    if (shader != g_Tint.shader) {
        g_Tint.shader = shader;
        g_Tint.handle = shader ? Shader_GetUniform(shader, "lf_SpineTintBlackColour") : -1;
        g_Tint.force = true;
    }
    // Degrees to radians, negated because y runs downward, so positive angles turn
    // counter-clockwise on screen.
    const double t = -double(angle) * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(t)), s = float(std::sin(t));
    const float z = Draw_GetDepth();
    // The draw order holds slot indices, back to front, and can differ from the order of the slots
    // themselves.
    for (const int32_t index : skeleton.drawOrder) {
        const CSkelSlot& slot = skeleton.slots[size_t(index)];
        const CSkelAttachment* a = slot.attachment;
        if (!a) {
            // An empty slot can still be the one where a clipping range ends, so the clipper has
            // to hear of it before the slot is skipped.
            if (clipper) clipper->ClipEnd(index);
            continue;
        }
        if (blendModes) {
            uint32_t source, destination;
            BlendFactors(slot.data->blendMode, premultipliedAlpha, &source, &destination);
            const uint32_t values[4] = {source, destination, source, destination};
            for (int i = 0; i < 4; ++i)
                RenderStateManager::SetRenderState(kBlendStates[i], values[i]);
        }
        // Other kinds keep a default colour and are never sent to DrawAttachment, but they still
        // pass through the clipper calls below.
        const bool drawn = a->kind == SKEL_ATTACHMENT_REGION || a->kind == SKEL_ATTACHMENT_MESH;
        const CSkelColour own = drawn ? a->colour : CSkelColour{};
        const CSkelColour& k = skeleton.colour;
        const CSkelColour& sc = slot.colour;
        // Each channel is the product of skeleton, slot, attachment and draw colour, packed with
        // red lowest and alpha highest. With the other three at 1, a slot red of 0.5 gives 127 in
        // the low byte.
        const uint32_t vertexColour =
            Channel(k.r * sc.r * own.r * tint[0]) | Channel(k.g * sc.g * own.g * tint[1]) << 8 |
            Channel(k.b * sc.b * own.b * tint[2]) << 16 | Channel(k.a * sc.a * own.a * alpha) << 24;
        UploadTint(slot, tint, alpha);
        if (a->kind == SKEL_ATTACHMENT_CLIPPING) {
            if (!clipper) clipper = std::make_unique<CSkelClipper>();
            clipper->ClipStart(skeleton, slot, *a);
            // Skips the ClipEnd below, which is meant for slots drawn under a clip and not for the
            // slot that has just opened one.
            continue;
        }
        if (drawn) DrawAttachment(skeleton, slot, *a, vertexColour, c, s, pivotX, pivotY, z);
        if (clipper) clipper->ClipEnd(index);
    }
    // Closes a range whose end slot was never reached, so that the next skeleton drawn by this
    // sprite doesn't start out clipped.
    if (clipper) clipper->ClipEnd();
    if (blendModes)
        for (int i = 0; i < 4; ++i)
            RenderStateManager::SetRenderState(kBlendStates[i], saved[i]);
}

void Skeleton_DrawBounds(const CSkelBounds& b) {
    GR_Draw_Line(b.minX, b.minY, b.minX, b.maxY);
    GR_Draw_Line(b.minX, b.maxY, b.maxX, b.maxY);
    GR_Draw_Line(b.maxX, b.maxY, b.maxX, b.minY);
    GR_Draw_Line(b.maxX, b.minY, b.minX, b.minY);
    for (const auto& p : b.polygons) {
        // Points are stored as flat x, y pairs, so 8 floats make 4 corners.
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps the last corner to the first to close the outline: with 4 corners, corner 3
            // joins corner 0. An empty polygon never enters the loop, so there is no modulo by 0.
            const size_t k = (i + 1) % n;
            GR_Draw_Line(p[2 * i], p[2 * i + 1], p[2 * k], p[2 * k + 1]);
        }
    }
}
