// The PSEM and PSYS chunk readers. Both begin with u32 (not read), u32 n and n entry offsets
// from the start of the file (0: no entry). A PSEM entry (236 bytes) makes a particle type and
// an emitter asset; a PSYS entry makes a particle-system asset naming emitter assets by index.
#include <cstring>
#include <memory>

#include "runner/core/values/double_saturate.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

// The last field read lies at 0xE8 and is four bytes long, which ends at 236. EntryAt checks this
// size once, and that covers every fixed offset in ReadType and ReadEmitter, so a new field past
// 0xE8 needs a larger size here.
constexpr uint32_t kEmitterEntrySize = 236;
// The fixed part of a PSYS entry. Its last field, the emitter count, is at 0x14, and the list of
// emitter indices starts right after it at 0x18.
constexpr uint32_t kSystemHeaderSize = 0x18;

// The copy includes the terminating zero and belongs to the caller. Particles_LoadPSEM frees it
// with delete[], so it has to come from new[].
char* CopyText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// The count is at 4 and the offsets start at 8. The table's extent is checked before the count is
// returned, so the loaders may read every offset up to it.
uint32_t EntryTable(const CWadChunk& chunk, const char* what) {
    const uint32_t count = chunk.U32(4);
    chunk.NeedTable(8, count, 4, what);
    return count;
}

// The entry's position in the chunk's data; the load ends when it does not lie inside.
uint64_t EntryAt(const CWadChunk& chunk, uint32_t fileOffset, uint32_t size, uint32_t i) {
    if (!chunk.Holds(fileOffset, size))
        chunk.Fail("entry %u (at %u) lies outside the chunk", i, fileOffset);
    // Both offsets are unsigned, so the subtraction relies on the check above. With a chunk at
    // 1000, a file offset of 1240 becomes position 240.
    return fileOffset - chunk.Offset();
}

void ReadType(const CWadChunk& chunk, uint64_t at, ParticleType* t, uint32_t i) {
    // -1 stands for no sprite. Any other index is looked up now, so the sprites must be loaded
    // before this chunk.
    t->sprite = chunk.I32(at + 0x48);
    if (t->sprite != -1 && !Sprite_Exists(t->sprite))
        chunk.Fail("emitter %u names sprite %d, which does not exist", i, t->sprite);
    // DrawOne indexes the shape images and shape textures with this value, hence the range check.
    t->shape = chunk.I32(at + 0x4C);
    if (t->shape < 0 || t->shape >= PARTICLE_SHAPE_COUNT)
        chunk.Fail("emitter %u names particle shape %d, which does not exist", i, t->shape);
    t->frame = Double_SaturateInt32(chunk.F32(at + 0x50));
    t->animate = chunk.U32(at + 0x54) != 0;
    t->stretch = chunk.U32(at + 0x58) != 0;
    t->random = chunk.U32(at + 0x5C) != 0;
    t->colourMode = PARTICLE_COLOUR_THREE;
    for (int32_t k = 0; k < 3; ++k)
        t->colour[k] = int32_t(chunk.U32(at + 0x60 + 4 * uint64_t(k)));
    // Each alpha is the top byte of its colour: 0x80FF0000 gives 128 / 255, about 0.5. The cast to
    // unsigned comes first because shifting a negative int32_t would carry the sign down.
    t->alpha1 = float(uint32_t(t->colour[0]) >> 24) / 255.0f;
    t->alpha2 = float(uint32_t(t->colour[1]) >> 24) / 255.0f;
    t->alpha3 = float(uint32_t(t->colour[2]) >> 24) / 255.0f;
    t->additive = chunk.U32(at + 0x6C) != 0;
    // Stored as floats: any float may be there, and a far one is held at the range's end.
    t->lifeMin = Double_SaturateInt32(chunk.F32(at + 0x70));
    t->lifeMax = Double_SaturateInt32(chunk.F32(at + 0x74));
    // The array's order is the order in the file. Its 24 floats fill 0x78 up to 0xD8, where the
    // next field begins, so swapping two entries here swaps their values without any error.
    float* floats[] = {&t->xscale,   &t->yscale,    &t->sizeXMin,  &t->sizeXMax,    &t->sizeYMin,
                       &t->sizeYMax, &t->sizeXIncr, &t->sizeYIncr, &t->sizeXWiggle, &t->sizeYWiggle,
                       &t->speedMin, &t->speedMax,  &t->speedIncr, &t->speedWiggle, &t->gravAmount,
                       &t->gravDir,  &t->dirMin,    &t->dirMax,    &t->dirIncr,     &t->dirWiggle,
                       &t->angMin,   &t->angMax,    &t->angIncr,   &t->angWiggle};
    for (size_t k = 0; k < sizeof floats / sizeof floats[0]; ++k)
        *floats[k] = chunk.F32(at + 0x78 + 4 * k);
    t->angRelative = chunk.U32(at + 0xD8) != 0;
    t->deathType = chunk.I32(at + 0xDC);
    t->deathNumber = chunk.I32(at + 0xE0);
    t->stepType = chunk.I32(at + 0xE4);
    t->stepNumber = chunk.I32(at + 0xE8);
}

// Makes one particle type per emitter and then the emitter that refers to it. The name is checked
// first, so a nameless entry ends the load before a type is created for it.
ParticleEmitter* ReadEmitter(const CWadChunk& chunk, uint64_t at, uint32_t i) {
    const char* name = chunk.String(chunk.U32(at));
    if (!name) chunk.Fail("emitter %u has no name", i);
    const int32_t type = ParticleType_Create();
    ReadType(chunk, at, ParticleType_Get(type), i);
    auto* e = new ParticleEmitter;
    e->name = CopyText(name);
    e->enabled = chunk.U32(at + 0x04) != 0;
    e->mode = chunk.I32(at + 0x08);
    e->number = chunk.F32(at + 0x0C);
    e->relative = chunk.U32(at + 0x10) != 0;
    e->delayMin = chunk.F32(at + 0x14);
    e->delayMax = chunk.F32(at + 0x18);
    e->delayUnit = chunk.I32(at + 0x1C);
    e->intervalMin = chunk.F32(at + 0x20);
    e->intervalMax = chunk.F32(at + 0x24);
    e->intervalUnit = chunk.I32(at + 0x28);
    e->distribution = chunk.I32(at + 0x2C);
    e->shape = chunk.I32(at + 0x30);
    // The file holds a centre and a size, the emitter holds edges: a centre of 100 with a width of
    // 40 gives 80 and 120.
    const float cx = chunk.F32(at + 0x34), cy = chunk.F32(at + 0x38);
    const float w = chunk.F32(at + 0x3C), h = chunk.F32(at + 0x40);
    e->xmin = cx - w / 2;
    e->xmax = cx + w / 2;
    e->ymin = cy - h / 2;
    e->ymax = cy + h / 2;
    // The type is kept as an index and looked up through ParticleType_Get at each use, so no
    // pointer to it has to stay valid.
    e->type = type;
    return e;
}

} // namespace

void Particles_LoadPSEM(const CWadChunk& chunk) {
    const uint32_t count = EntryTable(chunk, "the particle emitter list");
    // The list owns its emitters and their names, so those of an earlier load are freed before the
    // list is overwritten. Empty slots are null and need the test before the name is touched.
    for (ParticleEmitter* e : g_Particles.emitterAssets) {
        if (e) delete[] e->name;
        delete e;
    }
    // Each emitter stays at its index in the file, because PSYS entries refer to it by that
    // number. An entry with offset 0 leaves its slot null rather than moving the later ones down.
    g_Particles.emitterAssets.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t offset = chunk.U32(8 + 4 * uint64_t(i)))
            g_Particles.emitterAssets[i] =
                ReadEmitter(chunk, EntryAt(chunk, offset, kEmitterEntrySize, i), i);
}

void Particles_LoadPSYS(const CWadChunk& chunk) {
    const uint32_t count = EntryTable(chunk, "the particle system list");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32(8 + 4 * uint64_t(i));
        if (!offset) continue;
        const uint64_t at = EntryAt(chunk, offset, kSystemHeaderSize, i);
        const int32_t emitters = chunk.I32(at + 0x14);
        // Tested while still signed: as unsigned, -1 would turn into a count of 4294967295.
        if (emitters < 0) chunk.Fail("particle system %u has a negative emitter count", i);
        // EntryAt covered only the header, so the list behind it needs a check of its own before
        // it is read.
        chunk.NeedTable(at + kSystemHeaderSize, uint32_t(emitters), 4,
                        "a particle system's emitter list");
        // Held until it is listed: a name the file does not hold ends the load here.
        auto a = std::make_unique<ParticleSystemAsset>();
        a->name = chunk.String(chunk.U32(at));
        a->xorigin = chunk.I32(at + 0x04);
        a->yorigin = chunk.I32(at + 0x08);
        a->drawOrder = chunk.I32(at + 0x0C);
        a->globalSpace = chunk.U32(at + 0x10) != 0;
        // The index is the asset's place in the list, so it must be taken before the push_back
        // below and equals the size at that moment.
        a->index = int32_t(g_Particles.assets.size());
        for (int32_t k = 0; k < emitters; ++k)
            a->emitters.push_back(chunk.I32(at + kSystemHeaderSize + 4 * uint64_t(k)));
        // Ownership passes from the unique_ptr to the list, which holds plain pointers.
        g_Particles.assets.push_back(a.release());
    }
}
