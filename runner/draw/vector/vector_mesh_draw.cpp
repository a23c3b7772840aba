// A vector shape's meshes into the vertex batch: fill triangles coloured by a solid colour, a
// gradient or a bitmap, line triangles, and the anti-aliasing fringes that fade to transparent
// along the outer edges.
#include <algorithm>
#include <vector>

#include "runner/core/system/console.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/vector/vector_draw.h"
#include "runner/draw/vector/vector_shapes.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Mesh indices are 16-bit, so this many points covers every index a mesh can hold.
constexpr size_t kMaxPoints = 65536;
constexpr uint32_t kWrap = 0, kClamp = 1;

// A working vertex in neither batch format; Submit rearranges it into the one it needs.
struct Vertex {
    float x, y, u, v;
    uint32_t colour;
};

// The process-wide tables: transformed points, fringe points and the triangles of one part.
struct Tables {
    std::vector<float> points = std::vector<float>(2 * kMaxPoints);
    std::vector<float> fringe = std::vector<float>(2 * kMaxPoints);
    std::vector<Vertex> out;
};
// Made on the first call and reused to avoid allocating for each shape. Every part overwrites the
// tables, so a part has to be submitted before the next one is transformed.
Tables& Shared() {
    static Tables t;
    return t;
}

int32_t Clamp255(int32_t v) {
    return std::clamp(v, 0, 255);
}

int32_t Byte(uint32_t c, int k) {
    return int32_t((c >> (8 * k)) & 0xFF);
}

// Multiplies the fill by the draw colour, then applies the multiplier, where 256 means unchanged,
// and adds the offset, clamping only at the end. With 255 for both colours, a multiplier of 256
// and no offset, the result is 65025 >> 8 = 254.
uint32_t SolidColour(uint32_t fill, uint32_t draw, const int32_t* mul, const int32_t* off) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        const int32_t base = (Byte(fill, k) * Byte(draw, k)) >> 8;
        out |= uint32_t(Clamp255(((mul[k] * base) >> 8) + off[k])) << (8 * k);
    }
    return out;
}

// As SolidColour but without a fill colour, since the texture supplies it. A draw byte of 255 with
// multiplier 256 and offset 0 stays 255.
uint32_t TexturedColour(uint32_t draw, const int32_t* mul, const int32_t* off) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
        out |= uint32_t(Clamp255((mul[k] * Byte(draw, k)) / 256 + off[k])) << (8 * k);
    return out;
}

// Points are row vectors, so the translation sits in row 3 of the matrix. Only x and y are
// produced; the depth is added in Submit.
void Transform(const Matrix& m, const float* in, size_t n, float* out) {
    for (size_t i = 0; i < n; ++i) {
        const float x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = x * m.m[0][0] + y * m.m[1][0] + m.m[3][0];
        out[2 * i + 1] = x * m.m[0][1] + y * m.m[1][1] + m.m[3][1];
    }
}

// Fringe points: each point moved by the linear part of the matrix along its normal.
void Fringe(const Matrix& m, const float* points, const float* normals, size_t n, float width,
            float* out) {
    for (size_t i = 0; i < n; ++i) {
        const float nx = normals[2 * i] * width, ny = normals[2 * i + 1] * width;
        // The input points are already transformed, so the translation must not be added a second
        // time.
        out[2 * i] = points[2 * i] + nx * m.m[0][0] + ny * m.m[1][0];
        out[2 * i + 1] = points[2 * i + 1] + nx * m.m[0][1] + ny * m.m[1][1];
    }
}

// How a part's texture coordinates are made from a shape point.
struct Mapping {
    enum Kind { None, Fixed, Gradient, Bitmap } kind = None;
    float fixedU = 0, fixedV = 0;
    // Stays null for None and Fixed, which return from At before reading it.
    const float* matrix = nullptr; // a, b, tx, c, d, ty
    const Matrix* base = nullptr;
    // u = u0 + x' * su after the matrix (and the base for gradients); v likewise.
    float u0 = 0, su = 1, v0 = 0, sv = 1;

    void At(float x, float y, float* u, float* v) const {
        if (kind == Fixed) {
            *u = fixedU, *v = fixedV;
            return;
        }
        if (kind == None) {
            *u = *v = 0.0f;
            return;
        }
        float gx = matrix[0] * x + matrix[1] * y + matrix[2];
        float gy = matrix[3] * x + matrix[4] * y + matrix[5];
        if (kind == Gradient) {
            const Matrix& b = *base;
            // Kept in a temporary because the next line still needs the old gx.
            const float bx = gx * b.m[0][0] + gy * b.m[1][0] + b.m[3][0];
            gy = gx * b.m[0][1] + gy * b.m[1][1] + b.m[3][1];
            gx = bx;
        }
        *u = u0 + gx * su;
        *v = v0 + gy * sv;
    }
};

// Everything needed to emit one fill or one set of lines. The pointers borrow from the mesh and
// the shared tables, so a Part is valid only until the next Transform or Fringe overwrites those
// tables.
struct Part {
    const float* shape;   // untransformed points
    const float* points;  // transformed
    const float* normals; // null without fringes
    const float* fringe;  // transformed fringe points
    size_t count;
    const std::vector<uint16_t>* edges;
    const std::vector<uint16_t>* triangles;
    uint32_t colour, fringeColour;
    float fringeWidth;
};

void Push(std::vector<Vertex>& out, const Part& p, const Mapping& map, size_t i, bool outer) {
    Vertex v;
    const float* at = outer ? p.fringe : p.points;
    v.x = at[2 * i];
    v.y = at[2 * i + 1];
    // Texture coordinates come from the untransformed shape point, because the fill's matrix works
    // in shape space. Outer points are moved along the normal there as well, so the texture
    // carries on across the fringe instead of being stretched.
    float sx = p.shape[2 * i], sy = p.shape[2 * i + 1];
    if (outer) {
        sx += p.normals[2 * i] * p.fringeWidth;
        sy += p.normals[2 * i + 1] * p.fringeWidth;
    }
    map.At(sx, sy, &v.u, &v.v);
    v.colour = outer ? p.fringeColour : p.colour;
    out.push_back(v);
}

// The fringe triangles (with fringes), then the part's triangles.
void Build(const Part& p, const Mapping& map, std::vector<Vertex>& out) {
    out.clear();
    if (p.normals) {
        const std::vector<uint16_t>& e = *p.edges;
        // Edges are stored as pairs of point indices; an odd index left at the end is ignored.
        for (size_t i = 0; i + 1 < e.size(); i += 2) {
            const size_t a = e[i], b = e[i + 1];
            Push(out, p, map, a, false);
            Push(out, p, map, b, false);
            // Each edge becomes a quad of two triangles, a b a' and a' b b', where the marked
            // corners are the outer ones. The inner corners have the part's colour and the outer
            // ones the fringe colour, so the blend between them makes the soft edge.
            Push(out, p, map, a, true);
            Push(out, p, map, a, true);
            Push(out, p, map, b, false);
            Push(out, p, map, b, true);
        }
    }
    for (const uint16_t i : *p.triangles)
        Push(out, p, map, i, false);
}

// The part's triangles into the batch, in reservations the batch can hold.
int32_t Submit(const std::vector<Vertex>& verts, GPUTexture* texture, bool textured) {
    const float z = Draw_GetDepth();
    // Rounded down to a multiple of 3 so that no triangle is split between two reservations: a
    // limit of 1000 vertices gives 999. The minimum of 3 keeps the loop moving.
    const size_t chunk = std::max<size_t>(3, VertexBuilder_GetMaxVerts() / 3 * 3);
    for (size_t at = 0; at < verts.size(); at += chunk) {
        const size_t n = std::min(chunk, verts.size() - at);
        if (textured) {
            // The reserved memory is filled directly, with exactly the number of vertices asked
            // for.
            auto* o = static_cast<TexturedVertex*>(VertexBuilder_Reserve(
                PRIMITIVE_TRIANGLELIST, texture, VERTEX_FORMAT_TEXTURED, uint32_t(n)));
            for (size_t i = 0; i < n; ++i) {
                const Vertex& v = verts[at + i];
                o[i] = {v.u, v.v, v.colour, v.x, v.y, z};
            }
        } else {
            // The field order is the memory layout written for VERTEX_FORMAT_COLOUR, position
            // first and colour last, so it must not be rearranged.
            struct Plain {
                float x, y, z;
                uint32_t colour;
            };
            auto* o = static_cast<Plain*>(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr,
                                                                VERTEX_FORMAT_COLOUR, uint32_t(n)));
            for (size_t i = 0; i < n; ++i) {
                const Vertex& v = verts[at + i];
                o[i] = {v.x, v.y, z, v.colour};
            }
        }
    }
    // Fringe triangles are included in this count.
    return int32_t(verts.size() / 3);
}

// The drawable row of a texture id; null when it cannot be drawn now.
TextureRecord* Row(int32_t id) {
    if (id < 0) return nullptr;
    TextureRecord* row = GR_Texture_Get(id, false, false, false, true);
    return row && row->gpu ? row : nullptr;
}

// An index outside the sprite's frame entries gives null, which SetupFill treats as a missing
// page.
const TPE* Entry(const CSprite& sprite, int32_t index) {
    if (index < 0 || size_t(index) >= sprite.frameTPEs.size()) return nullptr;
    return sprite.frameTPEs[size_t(index)];
}

void SetAddress(uint32_t mode) {
    RenderStateManager::SetSamplerState(0, SS_ADDRESSU, mode);
    RenderStateManager::SetSamplerState(0, SS_ADDRESSV, mode);
}

// SkipFill leaves out the fill but still lets the mesh's lines be drawn; SkipSubshape gives up the
// rest of the subshape, lines included.
enum class FillSetup { Draw, SkipFill, SkipSubshape };

// The fill's texture and coordinates.
FillSetup SetupFill(const CSprite& sprite, const VectorFill& f, const Matrix& gradientBase,
                    Mapping& map, GPUTexture** texture) {
    const std::vector<VectorItem>& items = sprite.vectorShapes->items;
    if (f.type == VECTOR_FILL_GRADIENT) {
        map.kind = Mapping::Gradient;
        map.matrix = f.matrix;
        map.base = &gradientBase;
        // A gradient lies either on a texture page or in a texture of its own. A page that cannot
        // be drawn now drops the rest of the subshape, while a missing texture of its own drops
        // just this fill.
        if (f.tpe >= 0) {
            const TPE* e = Entry(sprite, f.tpe);
            TextureRecord* row = e ? Row(e->texture) : nullptr;
            if (!row) return FillSetup::SkipSubshape;
            map.u0 = float(e->x) * row->invWidth;
            // The coordinate range 0 to 1 ends one texel short of the entry's width. With x 10,
            // width 256 and an inverse width of 1/1024, u runs from 10/1024 to 265/1024.
            map.su = float(e->width - 1) * row->invWidth;
            map.v0 = float(e->y) * row->invHeight;
            map.sv = float(e->height - 1) * row->invHeight;
            *texture = row->gpu;
        } else {
            // The default offset 0 and scale 1 of the mapping already span the whole texture.
            TextureRecord* row = Row(f.texture);
            if (!row) return FillSetup::SkipFill;
            *texture = row->gpu;
        }
        // Addressing acts at the borders of the whole texture, so a gradient with its own texture
        // keeps its end colours beyond 0 and 1.
        SetAddress(kClamp);
        return FillSetup::Draw;
    }
    // Bitmap.
    if (f.bitmapItem < 0 || size_t(f.bitmapItem) >= items.size()) return FillSetup::SkipFill;
    const VectorItem& bitmap = items[size_t(f.bitmapItem)];
    // For bitmaps the fill's matrix yields bitmap pixels, so the scales below turn pixels into
    // texture coordinates.
    map.kind = Mapping::Bitmap;
    map.matrix = f.matrix;
    if (bitmap.tpe >= 0) {
        const TPE* e = Entry(sprite, bitmap.tpe);
        TextureRecord* row = e ? Row(e->texture) : nullptr;
        if (!row) return FillSetup::SkipSubshape;
        // The entry's frame size is the size the bitmap is mapped at; the item's own size stands
        // in when the entry has none.
        const float bounding = float(e->frameWidth > 0 ? e->frameWidth : bitmap.width);
        const float boundingH = float(e->frameHeight > 0 ? e->frameHeight : bitmap.height);
        map.u0 = float(e->x) * row->invWidth;
        // Allows for a bitmap stored at another size than its frame. A frame 100 wide stored 50
        // wide, with an inverse width of 1/1000, gives 0.0005 per pixel, so 100 pixels cover 50
        // texels. A zero size gives scale 0 instead of a division by zero.
        map.su = bounding > 0 ? float(e->width) / bounding * row->invWidth : 0.0f;
        map.v0 = float(e->y) * row->invHeight;
        map.sv = boundingH > 0 ? float(e->height) / boundingH * row->invHeight : 0.0f;
        *texture = row->gpu;
    } else {
        TextureRecord* row = Row(bitmap.texture);
        // The size test guards the two divisions below.
        if (!row || bitmap.textureWidth <= 0 || bitmap.textureHeight <= 0)
            return FillSetup::SkipFill;
        map.su = 1.0f / float(bitmap.textureWidth);
        map.sv = 1.0f / float(bitmap.textureHeight);
        *texture = row->gpu;
    }
    // Modes 0 and 2 repeat the bitmap and every other value clamps, because bit 1 is masked out
    // before the test.
    SetAddress((f.bitmapMode & ~2u) != 0 ? kClamp : kWrap);
    return FillSetup::Draw;
}

} // namespace

// Draws mesh by mesh, the fill before the lines, so that the lines lie on top. Each part goes
// through Transform, Fringe when anti-aliased, Build and Submit, and the triangles submitted are
// added up.
int32_t VectorShape_BuildVertices(const CSprite& sprite, const VectorItem& shape,
                                  const Matrix& matrix, float fringeWidth, bool antialias,
                                  const Matrix& gradientBase, const VectorColours& colours,
                                  const VectorSolidTexel& solid) {
    Tables& t = Shared();
    int32_t triangles = 0;
    for (const VectorSubshape& sub : shape.subshapes) {
        for (const VectorMesh& mesh : sub.meshes) {
            // Points are stored as x, y pairs, so half the number of floats is the number of
            // points.
            const size_t a = mesh.fillPoints.size() / 2;
            const bool fillPart = mesh.fillStyle >= 0 && !mesh.fillTriangles.empty();
            // The shared tables hold no more than this, so the whole mesh is passed over, its
            // lines too, and the next mesh follows.
            if (fillPart && a > kMaxPoints) {
                RunnerConsole->Output("SWF subshape has too many verts!!\n");
                continue;
            }
            const bool fillFringe = antialias && !mesh.fillNormals.empty();
            if (fillPart && fillFringe && mesh.fillNormals.size() / 2 > kMaxPoints) {
                RunnerConsole->Output("SWF subshape has too many aa verts!!\n");
                continue;
            }
            if (fillPart) {
                const VectorFill& f = sub.fills[size_t(mesh.fillStyle)];
                Transform(matrix, mesh.fillPoints.data(), a, t.points.data());
                // Fringe starts from the points Transform has just written, so the order matters.
                // It reads one normal for each fill point, so the normals must be at least as many
                // as the points.
                if (fillFringe)
                    Fringe(matrix, t.points.data(), mesh.fillNormals.data(), a, fringeWidth,
                           t.fringe.data());
                // The two zero colours are placeholders until the fill type is known below.
                Part p{mesh.fillPoints.data(),
                       t.points.data(),
                       fillFringe ? mesh.fillNormals.data() : nullptr,
                       t.fringe.data(),
                       a,
                       &mesh.fillEdges,
                       &mesh.fillTriangles,
                       0,
                       0,
                       fringeWidth};
                Mapping map;
                GPUTexture* texture = nullptr;
                bool textured = false;
                FillSetup setup = FillSetup::Draw;
                if (f.type == VECTOR_FILL_SOLID) {
                    p.colour =
                        SolidColour(f.colour, colours.draw, colours.multipliers, colours.offsets);
                    // The draw alpha is 0 here, so component 3 comes down to the clamped fringe
                    // offset alone.
                    p.fringeColour = SolidColour(f.colour, colours.drawNoAlpha, colours.multipliers,
                                                 colours.fringeOffsets);
                    // With a texel given, solid fills use the textured vertex format, and all
                    // their vertices sample the same coordinate.
                    if (solid.texture) {
                        map.kind = Mapping::Fixed;
                        map.fixedU = solid.u;
                        map.fixedV = solid.v;
                        texture = solid.texture;
                        textured = true;
                    }
                } else if (f.type == VECTOR_FILL_GRADIENT || f.type == VECTOR_FILL_BITMAP) {
                    setup = SetupFill(sprite, f, gradientBase, map, &texture);
                    p.colour = TexturedColour(colours.draw, colours.multipliers, colours.offsets);
                    p.fringeColour = TexturedColour(colours.drawNoAlpha, colours.multipliers,
                                                    colours.fringeOffsets);
                    textured = true;
                } else {
                    // Fills of an unknown type are left out, but the lines of the mesh still
                    // follow.
                    setup = FillSetup::SkipFill;
                }
                // This leaves the loop over meshes, not just this fill: the mesh's lines and the
                // later meshes of the subshape are not drawn, and work goes on with the next
                // subshape. Triangles already submitted stay counted.
                if (setup == FillSetup::SkipSubshape) break;
                if (setup == FillSetup::Draw) {
                    Build(p, map, t.out);
                    triangles += Submit(t.out, texture, textured);
                }
            }
            if (mesh.lineStyle < 0 || mesh.lineTriangles.empty()) continue;
            // Extra line points are cut off here rather than the mesh being skipped; 16-bit
            // indices could not reach them anyway.
            const size_t d = std::min(mesh.linePoints.size() / 2, kMaxPoints);
            const bool lineFringe = antialias && !mesh.lineNormals.empty();
            // The fill's points can be overwritten now, since Submit has already copied its
            // vertices into the batch.
            Transform(matrix, mesh.linePoints.data(), d, t.points.data());
            if (lineFringe)
                Fringe(matrix, t.points.data(), mesh.lineNormals.data(),
                       std::min(mesh.lineNormals.size() / 2, d), fringeWidth, t.fringe.data());
            // Lines have a plain colour from the subshape's list, and go through the same colour
            // arithmetic as solid fills.
            const uint32_t line = sub.lineColours[size_t(mesh.lineStyle)];
            Part p{
                mesh.linePoints.data(),
                t.points.data(),
                lineFringe ? mesh.lineNormals.data() : nullptr,
                t.fringe.data(),
                d,
                &mesh.lineEdges,
                &mesh.lineTriangles,
                SolidColour(line, colours.draw, colours.multipliers, colours.offsets),
                SolidColour(line, colours.drawNoAlpha, colours.multipliers, colours.fringeOffsets),
                fringeWidth};
            // Without a solid texel the mapping stays None: the coordinates are 0, and the
            // untextured format drops them.
            Mapping map;
            if (solid.texture) {
                map.kind = Mapping::Fixed;
                map.fixedU = solid.u;
                map.fixedV = solid.v;
            }
            Build(p, map, t.out);
            triangles += Submit(t.out, solid.texture, solid.texture != nullptr);
        }
    }
    return triangles;
}
