// The sprite chunk: one offset per sprite slot (0 for an empty one), each entry followed by its
// body; frames name entries of the page-entry chunk.
#include <cstring>

#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

// Writes each sprite as a header and a body chosen by layout and kind: bitmap frames with masks,
// vector shapes or a skeleton's texts. Chunk_WriteSPRT passes the filled slots to WriteSprite,
// which picks the body, then appends the optional sequence and nine-slice blocks and patches their
// offsets into the header. Frame indices become places through PageEntryPlace, which creates the
// page-entry chunk in ctx if it does not exist yet and throws for an index past the last entry.
void WriteTpeList(ChunkBuffer& c, const SpriteRecord& s, BuildContext& ctx) {
    for (int32_t f : s.frames)
        c.Offset(PageEntryPlace(ctx, f));
}

void WriteBitmapBody(ChunkBuffer& c, const SpriteRecord& s, BuildContext& ctx) {
    // A legacy sprite already has its frame count from WriteSprite; a second one here would shift
    // the frame offsets.
    if (s.layout != SpriteLayout::Legacy) c.I32(int32_t(s.frames.size()));
    WriteTpeList(c, s, ctx);
    c.I32(int32_t(s.masks.size()));
    for (const auto& m : s.masks)
        c.Bytes(m.data(), uint32_t(m.size()));
    c.Align4();
}

// The key the runner's skeleton reader starts from.
constexpr uint8_t kSkeletonTextSeed = 0x5B;

// A text scrambled as the runner expects: each byte has a running key added, the key becoming
// key × (key + 1) after every byte.
std::string Scrambled(const std::string& text) {
    std::string out = text;
    uint8_t key = kSkeletonTextSeed;
    for (char& ch : out) {
        // Both steps wrap at 256: the key runs 91, 180 (91 × 92 = 8372), 68, so a leading '{'
        // (123) becomes 214.
        ch = char(uint8_t(uint8_t(ch) + key));
        key = uint8_t(key * (key + 1));
    }
    return out;
}

void WriteSkeletonBody(ChunkBuffer& c, const SpriteRecord& s, BuildContext& ctx) {
    const SpriteSkeleton& k = *s.skeleton;
    const std::string json = Scrambled(k.json), atlas = Scrambled(k.atlas);
    c.I32(int32_t(s.frames.size()));
    WriteTpeList(c, s, ctx);
    c.U32(k.version);
    c.U32(0);
    // Scrambling keeps the length, so the plain texts' sizes also fit the scrambled bytes written
    // below.
    c.U32(uint32_t(k.json.size()));
    c.U32(uint32_t(k.atlas.size()));
    const auto page = [&](size_t i) {
        return i < k.pages.size() ? k.pages[i] : std::array<int32_t, 2>{};
    };
    if (k.version <= 1) {
        c.I32(0);
        // This older form has room for the first page's pair only; with no pages, two zeros stand
        // in.
        c.I32(page(0)[0]);
        c.I32(page(0)[1]);
        c.Bytes(json.data(), uint32_t(json.size()));
        c.Bytes(atlas.data(), uint32_t(atlas.size()));
    } else {
        c.I32(int32_t(k.pages.size()));
        c.Bytes(json.data(), uint32_t(json.size()));
        c.Bytes(atlas.data(), uint32_t(atlas.size()));
        for (const auto& p : k.pages) {
            c.I32(p[0]);
            c.I32(p[1]);
            c.I32(0);
        }
    }
    c.Align4();
}

void WriteSprite(ChunkBuffer& c, const SpriteRecord& s, BuildContext& ctx) {
    c.String(s.name);
    for (int32_t v : {s.width, s.height, s.bboxLeft, s.bboxRight, s.bboxBottom, s.bboxTop})
        c.I32(v);
    c.U32(s.transparent);
    c.U32(s.smooth);
    c.U32(s.preload);
    for (int32_t v : {s.bboxMode, s.collisionKind, s.xOrigin, s.yOrigin})
        c.I32(v);
    if (s.layout == SpriteLayout::Legacy) {
        // This word differs by layout: the frame count here, 0 for LegacyCountAfter, whose count
        // comes next, and -1 for the versioned layout.
        c.I32(int32_t(s.frames.size()));
        WriteBitmapBody(c, s, ctx);
        return;
    }
    if (s.layout == SpriteLayout::LegacyCountAfter) {
        c.I32(0);
        WriteBitmapBody(c, s, ctx);
        return;
    }
    c.I32(-1);
    c.I32(s.version);
    c.I32(s.kind);
    c.F32(s.playbackSpeed);
    c.I32(s.playbackSpeedType);
    // Both positions are taken even if their slots are not written. In version 2 nineSliceAt is
    // already the start of the body, so the version checks further down must match these, or
    // SetOffset would overwrite the body.
    const uint32_t sequenceAt = c.Size();
    if (s.version >= 2) c.U32(0);
    const uint32_t nineSliceAt = c.Size();
    if (s.version >= 3) c.U32(0);
    if (s.kind == 0) {
        WriteBitmapBody(c, s, ctx);
    } else if (s.kind == 1) {
        // Decoded vector data takes precedence and is encoded afresh; otherwise the stored version
        // and shape bytes go out as they are.
        const int32_t version = s.vector ? s.vector->version : s.vectorVersion;
        const std::vector<uint8_t> shapes = s.vector ? Vector_Encode(*s.vector) : s.vectorShapes;
        c.I32(version);
        if (version >= 8) {
            c.I32(int32_t(s.frames.size()));
            WriteTpeList(c, s, ctx);
        }
        c.Bytes(shapes.data(), uint32_t(shapes.size()));
        c.Align4();
    } else if (s.kind == 2 && s.skeleton) {
        WriteSkeletonBody(c, s, ctx);
    }
    if (s.version >= 2 && s.sequence) {
        c.SetOffset(sequenceAt, c.Here());
        c.U32(0);
        WriteSequenceRecord(c, *s.sequence);
        c.Align4();
    }
    if (s.version >= 3 && s.nineSlice) {
        c.SetOffset(nineSliceAt, c.Here());
        const SpriteNineSlice& n = *s.nineSlice;
        for (int32_t v : {n.left, n.top, n.right, n.bottom})
            c.I32(v);
        c.U32(n.enabled);
        for (int32_t m : n.tileModes)
            c.I32(m);
    }
}

} // namespace

// Bounds are inclusive and each row is rounded up to whole bytes: left 0 and right 8 give 9
// pixels, so (9 + 7) >> 3 = 2 bytes. The leftmost pixel of a byte is its highest bit, so x = 8
// sets 0x80 in byte 1. Pixels outside the given rows stay 0; a negative coordinate becomes a huge
// size_t and fails the range check.
std::vector<uint8_t> Sprite_PackMask(const std::vector<std::string>& rows, int32_t left,
                                     int32_t top, int32_t right, int32_t bottom) {
    const int32_t stride = (right - left + 1 + 7) >> 3;
    std::vector<uint8_t> mask(size_t(bottom - top + 1) * size_t(stride), 0);
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (size_t(y) < rows.size() && size_t(x) < rows[size_t(y)].size() &&
                rows[size_t(y)][size_t(x)] == '#')
                mask[size_t(y - top) * size_t(stride) + size_t((x - left) >> 3)] |=
                    uint8_t(0x80 >> ((x - left) & 7));
    return mask;
}

void Chunk_WriteSPRT(BuildContext& ctx) {
    const auto& sprites = ctx.file.Sprites();
    if (sprites.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("SPRT"));
    c.U32(uint32_t(sprites.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(sprites.size()));
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (!sprites[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        WriteSprite(c, *sprites[i], ctx);
    }
}

} // namespace datafile
