// The shapes of a vector sprite: items (triangulated shapes and bitmaps), the timeline of
// frames whose display objects place items, and the textures baked or decoded for them.
// Coordinates are in twips (1/20 pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "runner/gfx/state/matrix.h"

class CSprite;

enum VectorItemType : uint32_t {
    VECTOR_ITEM_SHAPE = 1,
    VECTOR_ITEM_BITMAP = 2,
};

enum VectorFillType : uint32_t {
    VECTOR_FILL_NONE = 0,
    VECTOR_FILL_SOLID = 1,
    VECTOR_FILL_GRADIENT = 2,
    VECTOR_FILL_BITMAP = 3,
};

struct VectorGradientStop {
    int32_t ratio;
    uint32_t colour;
};

struct VectorFill {
    uint32_t type = VECTOR_FILL_NONE;
    uint32_t colour = 0;       // solid
    uint32_t gradientKind = 0; // 0 linear, 1 radial
    int32_t tpe = -1;          // gradient on one of the sprite's page entries
    float matrix[6] = {};      // a, b, tx, c, d, ty
    std::vector<VectorGradientStop> stops;
    uint32_t bitmapMode = 0;
    int32_t bitmapId = 0;
    int32_t bitmapItem = -1; // the item the bitmap id names, -1 when none
    int32_t texture = -1;    // baked gradient (owned)
};

struct VectorMesh {
    int32_t unused = 0;
    int32_t fillStyle = -1;
    int32_t lineStyle = -1;
    std::vector<float> fillPoints; // x, y pairs
    std::vector<uint32_t> pairs;   // kept as read
    std::vector<uint16_t> fillTriangles;
    std::vector<float> linePoints;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillEdges;
    std::vector<float> fillNormals;
    std::vector<uint16_t> lineEdges;
    std::vector<float> lineNormals;
};

struct VectorSubshape {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMesh> meshes;
};

struct VectorItem {
    uint32_t type = 0;
    int32_t id = 0;
    float values[4] = {}; // kept as read
    std::vector<VectorSubshape> subshapes;
    // Bitmap.
    int32_t kind = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t tpe = -1;     // the bitmap is one of the sprite's page entries
    int32_t texture = -1; // decoded (owned)
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
};

struct VectorObject {
    int32_t drawn = 0;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multipliers[4] = {}; // by colour component: byte k of a packed colour
    int32_t offsets[4] = {};
    int32_t fringeOffsets[4] = {};
    float bounds[4] = {};
    Matrix matrix{};
};

struct VectorFrame {
    float bounds[4] = {};
    std::vector<VectorObject> objects;
};

struct VectorTimeline {
    int32_t unused = 0;
    float bounds[4] = {}; // left, right, top, bottom in pixels
    int32_t width = 0;
    int32_t height = 0;
    std::vector<VectorFrame> frames;
};

class CVectorShapes {
  public:
    int32_t version = 4;
    std::vector<VectorItem> items;
    VectorTimeline timeline;

    CVectorShapes() = default;
    ~CVectorShapes();
    CVectorShapes(const CVectorShapes&) = delete;
    CVectorShapes& operator=(const CVectorShapes&) = delete;
};

// The colour of a gradient at a ratio 0..255, blended between its stops.
uint32_t VectorGradient_ColourAt(const VectorFill& gradient, int32_t ratio);
// Bakes a gradient without a page entry: 256 x 1 (linear) or 64 x 64 (radial); -1 otherwise.
int32_t VectorGradient_Bake(const VectorFill& gradient);
// Decodes a bitmap item's image block into its texture; nothing is stored when it fails.
void VectorBitmap_Decode(VectorItem& item, const uint8_t* image, uint32_t imageSize,
                         const uint8_t* alpha, uint32_t alphaSize, const uint8_t* palette,
                         uint32_t paletteSize, const uint8_t* tables, uint32_t tablesSize);
// Reads a vector data block; null when it is malformed. Masks are the streams after the
// timeline, in place.
struct VectorMaskStream {
    const uint8_t* bytes;
    uint32_t size;
};
CVectorShapes* VectorShapes_Read(const uint8_t* data, uint32_t size,
                                 std::vector<VectorMaskStream>& masks);
