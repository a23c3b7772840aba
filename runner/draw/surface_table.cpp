// The surface table: records over render-target textures of the texture table, the target
// stack, and drawing a surface as a textured quad.
#include "runner/draw/surface_table.h"

#include <algorithm>
#include <vector>

#include "runner/core/console.h"
#include "runner/gfx/gpu_texture.h"
#include "runner/gfx/render_target.h"
#include "runner/gfx/texture_table.h"
#include "runner/gfx/vertex_batch.h"
#include "runner/gfx/viewport.h"

namespace {

// Keeps surfaces in a vector indexed by id, where a negative texture marks a free slot. Freeing
// resets a slot without shortening the vector, so other ids stay valid and the freed one can be
// reused. Binding a surface saves the render targets and the viewport on two stacks, which
// GR_Surface_ResetTarget pops together. The vertex batch is flushed before a texture is freed or
// the targets change, so queued vertices are drawn in the state they were made for.
struct Surface {
    int32_t texture = -1;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t format = 0;
};

// Copied straight into batch memory, so the field order and sizes must match
// VERTEX_FORMAT_TEXTURED.
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// Made on first use and never deleted, so calls during static destruction still find the table.
std::vector<Surface>& Table() {
    static auto* table = new std::vector<Surface>;
    return *table;
}

std::vector<ViewportRect>& SavedViewports() {
    static auto* saved = new std::vector<ViewportRect>;
    return *saved;
}

// Null for a negative id, an id past the end and a freed slot. The pointer leads into the vector,
// so it must not be kept across a GR_Surface_Create that may grow it.
Surface* Get(int32_t id) {
    std::vector<Surface>& t = Table();
    return id >= 0 && size_t(id) < t.size() && t[size_t(id)].texture >= 0 ? &t[size_t(id)]
                                                                          : nullptr;
}

} // namespace

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, uint32_t format) {
    if (width <= 0 || height <= 0) return -1;
    std::vector<Surface>& t = Table();
    // The lowest free slot wins: with ids 0 and 2 live, the new surface gets 1. Without a gap the
    // loop stops at the table's size, and the table grows by one.
    if (id < 0) {
        id = 0;
        while (size_t(id) < t.size() && t[size_t(id)].texture >= 0)
            ++id;
    }
    if (size_t(id) >= t.size()) t.resize(size_t(id) + 1);
    // Creating over a live id replaces its surface; on a free slot this does nothing.
    GR_Surface_Free(id, true);
    t[size_t(id)] = {GR_Texture_CreateEmpty(width, height, true, format), width, height, format};
    return id;
}

bool GR_Surface_Exists(int32_t id) {
    return Get(id) != nullptr;
}

// Goes from surface to texture entry to GPU texture, and gives null if a step finds nothing.
GPUTexture* GR_Surface_GetTexture(int32_t id) {
    const Surface* s = Get(id);
    const TextureRecord* row = s ? GR_Texture_GetEntry(s->texture) : nullptr;
    return row ? row->gpu : nullptr;
}

int32_t GR_Surface_GetWidth(int32_t id) {
    const Surface* s = Get(id);
    return s ? s->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id) {
    const Surface* s = Get(id);
    return s ? s->height : -1;
}

void GR_Surface_Resize(int32_t id, int32_t width, int32_t height) {
    const Surface* s = Get(id);
    // Bad sizes return before anything is freed, so the old surface survives them.
    if (!s || width <= 0 || height <= 0) return;
    const uint32_t format = s->format;
    GR_Surface_Create(width, height, id, format);
}

void GR_Surface_Free(int32_t id, bool) {
    Surface* s = Get(id);
    if (!s) return;
    // Queued vertices may still use the texture that is about to go.
    VertexBuilder_Flush();
    GR_Texture_Free(s->texture);
    *s = Surface{};
}

void GR_Surface_FreeAll() {
    for (size_t id = 0; id < Table().size(); ++id)
        GR_Surface_Free(int32_t(id), true);
    // Ids start again at 0 after this. The saved viewports are dropped without being restored, so
    // GR_Surface_ResetTarget returns false until the next push.
    Table().clear();
    SavedViewports().clear();
}

bool GR_Surface_SetTarget(int32_t slot, int32_t id, int32_t) {
    GPUTexture* texture = GR_Surface_GetTexture(id);
    if (!texture) return false;
    VertexBuilder_Flush();
    // The target stack can refuse, so it is pushed first; saving the viewport only afterwards
    // keeps both stacks at the same depth.
    if (!GR_RenderTarget_Push()) {
        RunnerConsole->Output(
            "Surface stack is full - ensure surface_reset_target() is called for each "
            "surface_set_target().\n");
        return false;
    }
    SavedViewports().push_back(g_Viewport);
    GR_RenderTarget_Set(slot, texture, texture);
    return true;
}

bool GR_Surface_ResetTarget() {
    if (SavedViewports().empty()) return false;
    VertexBuilder_Flush();
    GR_RenderTarget_Pop();
    // A copy is needed because pop_back destroys the element.
    const ViewportRect v = SavedViewports().back();
    SavedViewports().pop_back();
    GR_D3D_SetViewport(v.x, v.y, v.width, v.height);
    return true;
}

int32_t GR_Surface_StackDepth() {
    return int32_t(SavedViewports().size());
}

void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height,
                              uint32_t colour, float alpha) {
    GPUTexture* texture = GR_Surface_GetTexture(id);
    if (!texture) return;
    const uint32_t a = uint32_t(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
    const uint32_t c = (a << 24) | (colour & 0xFFFFFF);
    auto* v = static_cast<TexturedVertex*>(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, texture, VERTEX_FORMAT_TEXTURED, 6));
    const float r = x + width;
    const float b = y + height;
    // Two triangles that share the edge from top-right to bottom-left. A triangle list reuses no
    // vertices, so those two corners appear twice. The texture coordinates run from 0 to 1 over
    // the whole surface.
    const TexturedVertex corners[6] = {{0, 0, c, x, y, 0}, {1, 0, c, r, y, 0}, {0, 1, c, x, b, 0},
                                       {0, 1, c, x, b, 0}, {1, 0, c, r, y, 0}, {1, 1, c, r, b, 0}};
    std::copy(std::begin(corners), std::end(corners), v);
}
