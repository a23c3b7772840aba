// The sprite records of the SPRT chunk: an entry's header, its frames' page entries, its masks
// and the vector, skeleton, sequence and nine-slice data an entry may carry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/datafile/vector_record.h"

namespace datafile {

struct SequenceRecord;

// How the entry's header is laid out: the frame count at 0x38, 0 at 0x38 and the count in the
// next word, or the extended header (-1 at 0x38) of a given version.
enum class SpriteLayout { Legacy, LegacyCountAfter, Extended };

// Bounding-box modes and collision kinds of an entry.
constexpr int32_t kSpriteBoxAutomatic = 0;
constexpr int32_t kSpriteBoxFullImage = 1;
constexpr int32_t kSpriteBoxManual = 2;
constexpr int32_t kSpriteCollisionRectangle = 0;
constexpr int32_t kSpriteCollisionPrecise = 1;

struct SpriteNineSlice {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = true;
    std::array<int32_t, 5> tileModes{};
};

struct SpriteSkeleton {
    uint32_t version = 2;
    std::string json; // plain texts, scrambled when written
    std::string atlas;
    std::vector<std::array<int32_t, 2>> pages; // width, height of each page record
};

struct SpriteRecord {
    std::string name;
    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = kSpriteBoxAutomatic;
    int32_t collisionKind = kSpriteCollisionPrecise;
    int32_t xOrigin = 0, yOrigin = 0;
    SpriteLayout layout = SpriteLayout::Extended;
    int32_t version = 3;
    int32_t kind = 0; // 0 bitmap, 1 vector, 2 skeleton
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    // Page entries (DataFileWriter::AddPageEntry) of the bitmap frames, vector fill images or
    // skeleton atlas pages; -1 is written as offset 0.
    std::vector<int32_t> frames;
    // Masks laid out for the entry's box, written back to back.
    std::vector<std::vector<uint8_t>> masks;
    // Vector body: the shape-data version and the shape bytes, or the shapes to encode (whose
    // version is then the body's).
    int32_t vectorVersion = 8;
    std::vector<uint8_t> vectorShapes;
    std::optional<VectorShapesRecord> vector;
    std::optional<SpriteSkeleton> skeleton;
    // The sequence that plays the frames, version 2 and above.
    std::shared_ptr<const SequenceRecord> sequence;
    std::optional<SpriteNineSlice> nineSlice; // version 3 and above
};

// A mask for the box from rows of the whole image, '#' marking a solid pixel.
std::vector<uint8_t> Sprite_PackMask(const std::vector<std::string>& rows, int32_t left,
                                     int32_t top, int32_t right, int32_t bottom);

} // namespace datafile
