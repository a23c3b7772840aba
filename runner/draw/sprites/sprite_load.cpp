// Reading the SPRT chunk: the slot table, each entry's header in its legacy or extended form,
// and the bitmap, vector and skeleton bodies. Frames, masks and texts stay in the data file.
#include <cmath>
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/draw/sprites/nine_slice_data.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_table.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/sequence/sequence_chunk.h"
#include "runner/sequence/sequence_track.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// Fills the sprite slots from the chunk. Sprite_Load walks the slot table and hands each non-zero
// entry offset to CSprite::Load, which reads the shared header and then picks a body reader by the
// word at 0x38 and the kind. The code counts on chunk.Fail not returning, since the lines after a
// failed check use the value it refused. Masks, shapes and skeleton texts are kept as pointers
// into the chunk's data, so that data has to stay in memory as long as the sprites use them.
constexpr uint32_t kLegacyFrames = 0x38;

// A view of one entry: fields by their offset from the entry's start.
struct Entry {
    // Held by reference, so an Entry must not outlive the chunk it reads.
    const CWadChunk& chunk;
    uint64_t at; // relative to the chunk's data

    int32_t I32(uint64_t field) const { return chunk.I32(at + field); }
    uint32_t U32(uint64_t field) const { return chunk.U32(at + field); }
    float F32(uint64_t field) const { return chunk.F32(at + field); }
};

// Turns a file offset into one relative to the chunk's data. With a chunk at 1000 of size 200,
// 1000 gives 0, 1199 gives 199 and 1200 fails. Just the start is checked here; the length of what
// follows is the caller's to check with NeedTable.
uint64_t Relative(const CWadChunk& chunk, uint32_t fileOffset, const char* what) {
    if (fileOffset < chunk.Offset() || fileOffset >= chunk.Offset() + uint64_t(chunk.Size()))
        chunk.Fail("%s at %u lies outside the chunk", what, fileOffset);
    return fileOffset - chunk.Offset();
}

// A count read from the entry that must not be negative.
int32_t Count(const CWadChunk& chunk, uint64_t at, const char* what, const char* name) {
    const int32_t n = chunk.I32(at);
    if (n < 0) chunk.Fail("sprite %s has %d %s", name, n, what);
    return n;
}

// `count` page-entry offsets from `at`; each names an entry inside the file, or none.
std::vector<TPE*> ReadTPEs(const CWadChunk& chunk, uint64_t at, int32_t count) {
    // Checked before the vector is sized, so that a corrupt count fails here and not in a huge
    // allocation.
    chunk.NeedTable(at, uint64_t(count), 4, "a sprite's frame list");
    std::vector<TPE*> tpes(static_cast<size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i)
        tpes[static_cast<size_t>(i)] = Wad_PageEntry(chunk.U32(at + 4 * uint64_t(i)), "SPRT");
    return tpes;
}

// The body is the frame offsets, a mask count and the masks back to back. With 3 frames the count
// lies at +12 and the masks start at +16.
void ReadBitmapBody(CSprite& s, const CWadChunk& chunk, uint64_t at, int32_t frames,
                    const char* name) {
    s.frameCount = frames;
    s.frameTPEs = ReadTPEs(chunk, at, frames);
    at += 4 * uint64_t(frames);
    s.maskCount = Count(chunk, at, "masks", name);
    at += 4;
    // A null maskData gives a mask without bits, which TestMaskPoint takes as solid everywhere.
    if (s.maskCount < 1) {
        s.maskData = nullptr;
        return;
    }
    // The edges are inclusive, so equal left and right still make a box one pixel wide and pass.
    if (!(s.bboxLeft <= s.bboxRight && s.bboxTop <= s.bboxBottom))
        chunk.Fail("sprite %s has masks but an empty bounding box", name);
    // A box of 0..9 by 0..4 gives 5 rows of 2 bytes, so 10 bytes a mask.
    const uint64_t rows = uint64_t(Mask_Rows(s.bboxTop, s.bboxBottom));
    const uint64_t stride = uint64_t(Mask_Stride(s.bboxLeft, s.bboxRight));
    if (rows * stride > chunk.Size())
        chunk.Fail("a mask of sprite %s (%llu bytes) is larger than the chunk", name,
                   (unsigned long long)(rows * stride));
    chunk.NeedTable(at, uint64_t(s.maskCount), rows * stride, "a sprite's masks");
    s.maskData = chunk.Data() + at;
    s.maskBox[0] = s.bboxLeft;
    s.maskBox[1] = s.bboxTop;
    s.maskBox[2] = s.bboxRight;
    s.maskBox[3] = s.bboxBottom;
    // Equal counts mean that a frame number picks its own mask; otherwise all frames share the
    // first.
    s.perFrameMasks = s.maskCount == s.frameCount;
}

void ReadVectorBody(CSprite& s, const CWadChunk& chunk, uint64_t at, const char* name) {
    s.vectorBody.version = chunk.I32(at);
    at += 4;
    // From version 8 a list of fill images precedes the shapes: with 2 images the shapes start 16
    // bytes into the body, after the version, the count and two offsets.
    if (s.vectorBody.version >= 8) {
        const int32_t images = Count(chunk, at, "fill images", name);
        s.frameTPEs = ReadTPEs(chunk, at + 4, images);
        at += 4 + 4 * uint64_t(images);
    }
    if (at > chunk.Size()) chunk.Fail("the shapes of sprite %s lie outside the chunk", name);
    s.vectorBody.shapes = chunk.Data() + at;
    // The entry stores no length, so the shapes are given all that remains of the chunk. The check
    // above keeps this subtraction from wrapping.
    s.vectorBody.size = chunk.Size() - static_cast<uint32_t>(at);
    if (!s.LoadVectorShapes(s.vectorBody.shapes, s.vectorBody.size, s.xOrigin, s.yOrigin))
        chunk.Fail("the shapes of sprite %s are malformed", name);
}

// Returns a pointer into the chunk. No terminator is looked for, so the length has to travel with
// the pointer.
const char* Text(const CWadChunk& chunk, uint64_t at, uint32_t length) {
    chunk.NeedTable(at, length, 1, "a skeleton text");
    return reinterpret_cast<const char*>(chunk.Data() + at);
}

void ReportSkeleton(const char* name, const std::string& error) {
    const std::string bar(77, '!');
    for (int i = 0; i < 2; ++i)
        RunnerConsole->Output("%s\n", bar.c_str());
    RunnerConsole->Output("Spine Error Detected: %s - %s\n", name, error.c_str());
    for (int i = 0; i < 2; ++i)
        RunnerConsole->Output("%s\n", bar.c_str());
}

// Reads the atlas page list, then a 16-byte header whose word at +4 is stepped over, then texts
// and page records in an order that depends on the version.
void ReadSkeletonBody(CSprite& s, const CWadChunk& chunk, uint64_t at, const char* name) {
    const int32_t pages = Count(chunk, at, "atlas pages", name);
    s.frameTPEs = ReadTPEs(chunk, at + 4, pages);
    at += 4 + 4 * uint64_t(pages);
    SpriteSkeletonBody& body = s.skeletonBody;
    body.version = chunk.U32(at);
    body.jsonLength = chunk.U32(at + 8);
    body.atlasLength = chunk.U32(at + 12);
    at += 16;
    // Up to version 1 there is a single page, kept in the second and third of three words, with
    // both texts right behind.
    if (body.version <= 1) {
        body.pages.push_back({chunk.I32(at + 4), chunk.I32(at + 8)});
        at += 12;
        body.json = Text(chunk, at, body.jsonLength);
        body.atlas = Text(chunk, at + body.jsonLength, body.atlasLength);
    } else if (body.version <= 3) {
        // Versions 2 and 3 put the record count before the texts and the records after them: texts
        // of 100 and 40 bytes place the records 140 bytes past the start of the first text.
        const int32_t records = Count(chunk, at, "atlas page records", name);
        at += 4;
        body.json = Text(chunk, at, body.jsonLength);
        at += body.jsonLength;
        body.atlas = Text(chunk, at, body.atlasLength);
        at += body.atlasLength;
        chunk.NeedTable(at, uint64_t(records), 12, "a skeleton's page records");
        for (int32_t i = 0; i < records; ++i)
            body.pages.push_back(
                {chunk.I32(at + 12 * uint64_t(i)), chunk.I32(at + 12 * uint64_t(i) + 4)});
    }
    s.frameCount = SPRITE_SKELETON_FRAMES;
    if (body.version > 3) return; // later versions carry no skeleton
    s.skeletonData = new CSkeletonSprite();
    // A failed load is printed and not raised, so the sprite stays in place and the remaining
    // sprites still load.
    if (!s.skeletonData->Load(body, s.frameTPEs)) ReportSkeleton(name, s.skeletonData->error);
}

void ReadNineSlice(CSprite& s, const CWadChunk& chunk, uint32_t fileOffset) {
    const uint64_t at = Relative(chunk, fileOffset, "a sprite's nine-slice record");
    // Ten words: four edges, the enabled flag at 16 and five tile modes from 20 to 36. Checked
    // before the object is allocated.
    chunk.NeedTable(at, 10, 4, "a sprite's nine-slice record");
    auto* n = new CNineSliceData();
    n->left = chunk.I32(at);
    n->top = chunk.I32(at + 4);
    n->right = chunk.I32(at + 8);
    n->bottom = chunk.I32(at + 12);
    n->enabled = chunk.U32(at + 16) != 0;
    for (int i = 0; i < 5; ++i)
        n->tileMode[i] = chunk.I32(at + 20 + 4 * uint64_t(i));
    s.SetNineSlice(n);
}

} // namespace

// Expects an offset from the start of the file. Fields are set as they are read, so a failure
// leaves the sprite half filled; Sprite_Load then deletes it.
void CSprite::Load(const CWadChunk& chunk, uint32_t entryOffset) {
    Clear();
    const Entry e{chunk, Relative(chunk, entryOffset, "a sprite entry")};
    // Fifteen words reach through the word at 0x38, which decides how the rest is read.
    chunk.NeedTable(e.at, 15, 4, "a sprite entry");
    const char* spriteName = Wad_String(chunk.Image(), e.U32(0x00), "a sprite's name");
    const char* label = spriteName ? spriteName : "(unnamed)";
    width = e.I32(0x04);
    height = e.I32(0x08);
    if (width < 0 || height < 0) chunk.Fail("sprite %s has the size %d x %d", label, width, height);
    // The entry stores left, right, bottom, top, an order unlike that of maskBox.
    bboxLeft = static_cast<float>(e.I32(0x0C));
    bboxRight = static_cast<float>(e.I32(0x10));
    bboxBottom = static_cast<float>(e.I32(0x14));
    bboxTop = static_cast<float>(e.I32(0x18));
    transparent = e.U32(0x1C) != 0;
    smooth = e.U32(0x20) != 0;
    preload = e.U32(0x24) != 0;
    bboxMode = e.I32(0x28);
    collisionKind = e.I32(0x2C);
    xOrigin = e.I32(0x30);
    yOrigin = e.I32(0x34);
    fromDataFile = true;

    uint32_t sequenceAt = 0;
    uint32_t nineSliceAt = 0;
    const int32_t legacy = e.I32(kLegacyFrames);
    // Any value but -1 is the older form. A non-zero word is itself the frame count, with the
    // offsets from 0x3C; zero means that the count follows at 0x3C and the offsets start at 0x40.
    if (legacy != -1) {
        kind = SPRITE_KIND_BITMAP;
        if (legacy != 0)
            ReadBitmapBody(*this, chunk, e.at + 0x3C,
                           Count(chunk, e.at + kLegacyFrames, "frames", label), label);
        else
            ReadBitmapBody(*this, chunk, e.at + 0x40, Count(chunk, e.at + 0x3C, "frames", label),
                           label);
    } else {
        const int32_t version = e.I32(0x3C);
        kind = e.I32(0x40);
        playbackSpeed = e.F32(0x44);
        playbackSpeedType = e.I32(0x48);
        // A kind that none of the branches below knows reads no body and keeps this zero.
        frameCount = 0;
        // The header grows by a word with versions 2 and 3, so the body starts at 0x4C, 0x50 or
        // 0x54.
        uint64_t body = e.at + 0x4C;
        if (version >= 2) {
            sequenceAt = e.U32(0x4C);
            body = e.at + 0x50;
        }
        if (version >= 3) {
            nineSliceAt = e.U32(0x50);
            body = e.at + 0x54;
        }
        if (kind == SPRITE_KIND_BITMAP)
            ReadBitmapBody(*this, chunk, body + 4, Count(chunk, body, "frames", label), label);
        else if (kind == SPRITE_KIND_VECTOR)
            ReadVectorBody(*this, chunk, body, label);
        else if (kind == SPRITE_KIND_SKELETON)
            ReadSkeletonBody(*this, chunk, body, label);
    }
    if (kind == SPRITE_KIND_BITMAP) ComputeCullRadius();
    if (sequenceAt != 0) {
        // Called for its range check alone; the sequence loader takes the file offset itself.
        Relative(chunk, sequenceAt, "a sprite's sequence");
        sequence = Sequence_LoadSpriteSequence(chunk, sequenceAt);
        // The sequence's origin replaces the one from the header, with any fraction cut off.
        xOrigin = static_cast<int32_t>(sequence->xorigin);
        yOrigin = static_cast<int32_t>(sequence->yorigin);
    }
    if (nineSliceAt != 0) ReadNineSlice(*this, chunk, nineSliceAt);
}

void Sprite_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the sprite table");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.U32(4 + 4 * uint64_t(i));
        // An empty slot is still set, so that later sprites keep their index.
        if (entry == 0) {
            Sprite_SetSlot(static_cast<int32_t>(i), nullptr, nullptr);
            continue;
        }
        auto* sprite = new CSprite();
        // Until Sprite_SetSlot takes it, the new sprite is held by this pointer alone, so a failed
        // load must delete it before passing the exception on.
        try {
            sprite->Load(chunk, entry);
        } catch (...) {
            delete sprite;
            throw;
        }
        const uint32_t nameAt = chunk.U32(Relative(chunk, entry, "a sprite entry"));
        Sprite_SetSlot(static_cast<int32_t>(i), sprite,
                       Wad_String(chunk.Image(), nameAt, "a sprite's name"));
    }
}
