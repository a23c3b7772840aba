// The user-built primitive.
#include "runner/draw/primitives/primitive_user.h"

#include <cstring>

#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/state/colour_arith.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Gathers vertices in one global buffer and copies them to the batch in one go.
// GR_Draw_PrimitiveBegin sets kind and texture and empties the buffer, the vertex functions append
// through Add, and GR_Draw_PrimitiveEnd submits. Positions are stored without the primitive
// offset.
struct UserPrimitive {
    int32_t kind = 0;
    int32_t count = 0;
    int32_t texture = -1;
    TexturedVertex vertices[PRIMITIVE_USER_MAX_VERTICES];
};

UserPrimitive g_primitive;

void Add(float x, float y, float u, float v, uint32_t colour) {
    // Counts past 1000 drop the vertex: the array holds 1001.
    if (g_primitive.count > PRIMITIVE_USER_MAX_VERTICES - 1) return;
    // The depth is read for each vertex, so it may change within one primitive.
    g_primitive.vertices[g_primitive.count++] = {u, v, colour, x, y, Draw_GetDepth()};
}

uint32_t ColourWord(uint32_t colour, float alpha) {
    // The colour's own top byte is replaced: 0xFF112233 with an alpha byte of 0x80 gives
    // 0x80112233.
    return (colour & 0x00FFFFFF) | (Colour_FloatToByte(alpha) << 24);
}

// Counts whole primitives. Strips and fans go to zero or below when too short, an empty fan giving
// -2, so callers must test for <= 0.
int32_t Primitives(int32_t kind, int32_t n) {
    switch (kind) {
    case PRIMITIVE_POINTLIST:
        return n;
    case PRIMITIVE_LINELIST:
        return n / 2;
    case PRIMITIVE_LINESTRIP:
        return n - 1;
    case PRIMITIVE_TRIANGLELIST:
        return n / 3;
    case PRIMITIVE_TRIANGLESTRIP:
    case PRIMITIVE_TRIANGLEFAN:
        return n - 2;
    default:
        return 0;
    }
}

} // namespace

bool GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture) {
    // The reset comes before the texture checks, so a false return still leaves an empty,
    // untextured primitive open.
    g_primitive.kind = kind;
    g_primitive.count = 0;
    g_primitive.texture = -1;
    if (texture == -1) return true;
    // The range is checked before narrowing, or 4294967296 could turn into id 0.
    const TextureRecord* record =
        texture >= 0 && texture <= INT32_MAX ? GR_Texture_GetEntry(int32_t(texture)) : nullptr;
    if (!record || !record->gpu) return false;
    g_primitive.texture = int32_t(texture);
    return true;
}

void GR_Draw_Vertex(float x, float y) {
    Add(x, y, 0.0f, 0.0f, GR_Draw_GetColour());
}

void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha) {
    Add(x, y, 0.0f, 0.0f, ColourWord(colour, alpha));
}

void GR_Draw_VertexTexture(float x, float y, float u, float v) {
    Add(x, y, u, v, GR_Draw_GetColour());
}

void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
    Add(x, y, u, v, ColourWord(colour, alpha));
}

void GR_Draw_PrimitiveEnd() {
    if (Primitives(g_primitive.kind, g_primitive.count) <= 0) return;
    // Looked up again by id, since no record pointer is kept from the begin call.
    const TextureRecord* record = GR_Texture_GetEntry(g_primitive.texture);
    void* out = VertexBuilder_Reserve(g_primitive.kind, record ? record->gpu : nullptr,
                                      VERTEX_FORMAT_TEXTURED, uint32_t(g_primitive.count));
    // The count is not reset, so a second end submits the same vertices again.
    std::memcpy(out, g_primitive.vertices, sizeof(TexturedVertex) * size_t(g_primitive.count));
}

int32_t GR_Draw_PrimitiveCount() {
    return g_primitive.count;
}
