// A layer's record in a saved game: its own fields, then its background, tilemap, sprite and
// tile groups. Instance elements travel with the instances; other kinds are not saved.
#include <cstdint>
#include <string>

#include "runner/core/counted_string.h"
#include "runner/data/buffer.h"
#include "runner/data/buffer_record.h"
#include "runner/layer/layer.h"

namespace {

// The smallest record of each element group: backgrounds and tiles 13 values, sprites 10, and
// a tilemap's fields around an empty name and no cells.
constexpr int64_t kBackgroundBytes = 13 * 4;
constexpr int64_t kTilemapBytes = 7 * 4 + 1 + 4;
constexpr int64_t kSpriteBytes = 10 * 4;
constexpr int64_t kTileBytes = 13 * 4;
// The most tilemap cells of 4 bytes that a buffer of at most INT32_MAX bytes can hold.
constexpr int64_t kMostCells = INT32_MAX / 4;
// The begin script, end script, effect and shader a layer holds when it has none.
constexpr int32_t kNone = -1;

// Reads past a group of fixed-size records.
void SkipGroup(BufferRecordReader& in, int64_t recordBytes) {
    const int32_t count = in.Count(recordBytes);
    in.Skip(count * recordBytes);
}

// Reads past the tilemap group, whose records hold a name and width x height cells.
void SkipTilemaps(BufferRecordReader& in) {
    const int32_t count = in.Count(kTilemapBytes);
    for (int32_t i = 0; i < count && in.Whole(); ++i) {
        in.S32();
        in.String();
        in.F32();
        in.F32();
        const int32_t width = in.S32();
        const int32_t height = in.S32();
        in.F32();
        // Below 2^62, so the product cannot overflow; a larger grid than a buffer can hold
        // fails before its byte count is formed.
        const int64_t cells = int64_t{width} * height;
        if (width < 0 || height < 0 || cells > kMostCells)
            in.Fail();
        else
            in.Skip(cells * 4);
        in.U32();
    }
}

} // namespace

void CLayer::WriteState(IBuffer* buffer) const {
    BufferRecordWriter out(buffer);
    out.S32(id);
    out.String(name);
    out.S32(depth);
    out.F32(x);
    out.F32(y);
    out.F32(hspeed);
    out.F32(vspeed);
    out.Bool(visible);
    out.Bool(dynamic);
    for (int32_t i = 0; i < 4; ++i)
        out.S32(kNone);
    // Only instance elements live on layers so far; the other groups are empty.
    for (int32_t group = 0; group < 4; ++group)
        out.S32(0);
}

bool Layer_LoadSaved(CRoomLayers* layers, IBuffer* buffer) {
    BufferRecordReader in(buffer);
    const int32_t id = in.S32();
    const std::string name = in.String();
    const int32_t depth = in.S32();
    float offsets[4];
    for (float& f : offsets)
        f = in.F32();
    const bool visible = in.S32() > 0;
    const bool dynamic = in.S32() > 0;
    // Begin script, end script, effect and shader: not restored yet.
    for (int32_t i = 0; i < 4; ++i)
        in.S32();
    SkipGroup(in, kBackgroundBytes);
    SkipTilemaps(in);
    SkipGroup(in, kSpriteBytes);
    SkipGroup(in, kTileBytes);
    if (!in.Whole()) return false;
    CLayer* layer = LayerPool_Take();
    layer->id = id;
    layer->name = String_Duplicate(name.c_str());
    layer->depth = depth;
    layer->x = offsets[0];
    layer->y = offsets[1];
    layer->hspeed = offsets[2];
    layer->vspeed = offsets[3];
    layer->visible = visible;
    layer->dynamic = dynamic;
    Layer_InsertByDepth(*layers, layer);
    return true;
}
