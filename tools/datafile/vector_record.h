// The vector data block of a vector sprite: items (triangulated shapes and bitmaps), the frames
// of display objects and the masks, encoded as the runner reads them. Coordinates in twips.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace datafile {

struct VectorFillRecord {
    uint32_t type = 1; // 1 solid, 2 gradient, 3 bitmap
    uint32_t colour = 0;
    uint32_t gradientKind = 0; // 0 linear, 1 radial
    int32_t tpe = -1;          // version 8: the sprite's page entry, -1 to bake
    std::array<float, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}; // a, b, tx, c, d, ty, ...
    std::vector<std::pair<int32_t, uint32_t>> stops;        // ratio, colour
    uint32_t bitmapMode = 0;
    int32_t bitmapId = 0;
};

struct VectorMeshRecord {
    int32_t fillStyle = -1, lineStyle = -1;
    std::vector<float> fillPoints; // x, y pairs
    std::vector<uint32_t> pairs;   // two words each
    std::vector<uint16_t> fillTriangles;
    std::vector<float> linePoints;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillEdges; // two indices each
    std::vector<float> fillNormals;  // one per fill point
    std::vector<uint16_t> lineEdges;
    std::vector<float> lineNormals;
};

struct VectorSubshapeRecord {
    std::vector<VectorFillRecord> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMeshRecord> meshes;
};

struct VectorItemRecord {
    uint32_t type = 1; // 1 shape, 2 bitmap
    int32_t id = 0;
    std::vector<VectorSubshapeRecord> subshapes;
    int32_t kind = 0, width = 0, height = 0;
    int32_t tpe = -1;                           // version 8
    std::vector<uint8_t> image, alpha, palette; // before version 8
};

struct VectorObjectRecord {
    int32_t drawn = 1;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    std::array<int32_t, 4> multipliers{256, 256, 256, 256}; // colour components 0 to 3
    std::array<int32_t, 4> offsets{};
    std::array<float, 6> matrix{1, 0, 0, 0, 1, 0}; // a, b, tx, c, d, ty
};

struct VectorShapesRecord {
    int32_t version = 8;
    std::vector<uint8_t> tables;
    std::vector<VectorItemRecord> items;
    std::vector<std::vector<VectorObjectRecord>> frames;
    std::array<float, 4> bounds{}; // left, right, top, bottom in twips
    int32_t width = 0, height = 0;
    std::vector<std::vector<uint8_t>> masks; // run-length streams
};

// The block as the runner reads it; version 4 writes no version word.
std::vector<uint8_t> Vector_Encode(const VectorShapesRecord& shapes);

} // namespace datafile
