// The particle chunks. Both: u32 1, u32 n, n entry offsets (0 for an empty slot). PSEM entries
// are 236 bytes: the emitter's settings, its region as centre and size, and the particle type
// it makes. PSYS entries: name, origin, draw order, global space, then the emitter indices.
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

void WriteEmitter(ChunkBuffer& c, const ParticleEmitterRecord& e) {
    c.String(e.name);
    c.U32(e.enabled);
    c.I32(e.mode);
    c.F32(e.number);
    c.U32(e.relative);
    c.F32(e.delayMin);
    c.F32(e.delayMax);
    c.I32(e.delayUnit);
    c.F32(e.intervalMin);
    c.F32(e.intervalMax);
    c.I32(e.intervalUnit);
    c.I32(e.distribution);
    c.I32(e.regionShape);
    for (float v : {e.x, e.y, e.width, e.height})
        c.F32(v);
    c.U32(0);
    c.I32(e.sprite);
    c.I32(e.shape);
    c.F32(e.frame);
    c.U32(e.animate);
    c.U32(e.stretch);
    c.U32(e.random);
    for (uint32_t colour : e.colour)
        c.U32(colour);
    c.U32(e.additive);
    for (float v :
         {e.lifeMin,  e.lifeMax,  e.xscale,    e.yscale,      e.sizeXMin,    e.sizeXMax,
          e.sizeYMin, e.sizeYMax, e.sizeXIncr, e.sizeYIncr,   e.sizeXWiggle, e.sizeYWiggle,
          e.speedMin, e.speedMax, e.speedIncr, e.speedWiggle, e.gravAmount,  e.gravDir,
          e.dirMin,   e.dirMax,   e.dirIncr,   e.dirWiggle,   e.angMin,      e.angMax,
          e.angIncr,  e.angWiggle})
        c.F32(v);
    c.U32(e.angRelative);
    for (int32_t v : {e.deathType, e.deathNumber, e.stepType, e.stepNumber})
        c.I32(v);
}

void WriteSystem(ChunkBuffer& c, const ParticleSystemRecord& s) {
    c.String(s.name);
    c.I32(s.xorigin);
    c.I32(s.yorigin);
    c.I32(s.drawOrder);
    c.U32(s.globalSpace);
    c.I32(int32_t(s.emitters.size()));
    for (int32_t e : s.emitters)
        c.I32(e);
}

template <typename R, typename W>
void WriteList(BuildContext& ctx, const char (&tag)[5],
               const std::vector<std::optional<R>>& records, W write) {
    if (records.empty()) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag(tag));
    c.U32(1);
    c.U32(uint32_t(records.size()));
    const uint32_t table = c.Size();
    c.Zeros(4 * uint32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) continue;
        c.SetOffset(table + 4 * uint32_t(i), c.Here());
        write(c, *records[i]);
    }
}

} // namespace

void Chunk_WritePSYS(BuildContext& ctx) {
    WriteList(ctx, "PSYS", ctx.file.ParticleSystems(), WriteSystem);
}

void Chunk_WritePSEM(BuildContext& ctx) {
    WriteList(ctx, "PSEM", ctx.file.ParticleEmitters(), WriteEmitter);
}

} // namespace datafile
