// The game options chunk, in the new form (marker, version 2, option bits) or the old one
// (one word per option).
#include "tools/datafile/build_context.h"
#include "tools/datafile/data_file_writer.h"

namespace datafile {

namespace {

void WriteConstants(ChunkBuffer& c, const GameOptions& o) {
    c.U32(uint32_t(o.constants.size()));
    for (const OptionConstant& constant : o.constants) {
        c.String(constant.name);
        c.String(constant.value);
    }
}

void WriteNewForm(ChunkBuffer& c, const GameOptions& o) {
    c.I32(-1);
    c.U32(2);
    c.U64(o.bits);
    c.I32(0);
    c.U32(o.windowColour);
    c.Zeros(12);
    c.U32(0);
    c.U32(0);
    c.Zeros(8);
    c.U32(0); // a string offset: none
    c.U32(0);
    WriteConstants(c, o);
}

// Old form: the word at each byte offset below holds one setting.
void WriteOldForm(ChunkBuffer& c, const GameOptions& o) {
    const uint32_t start = c.Size();
    c.Zeros(140);
    auto flag = [&](uint32_t at, uint64_t bit) { c.PutU32(start + at, (o.bits & bit) ? 1 : 0); };
    flag(0, kOptionFullScreen);
    flag(16, kOptionShowCursor);
    c.PutU32(start + 32, o.windowColour);
    flag(60, kOptionAltEnter);
    flag(88, kOptionFreezeInBackground);
    flag(128, kOptionErrorsAbort);
    WriteConstants(c, o);
}

} // namespace

void Chunk_WriteOPTN(BuildContext& ctx) {
    const auto& options = ctx.file.OptionsSet();
    if (!options) return;
    ChunkBuffer& c = ctx.NewChunk(ChunkTag("OPTN"));
    if (options->oldForm)
        WriteOldForm(c, *options);
    else
        WriteNewForm(c, *options);
}

} // namespace datafile
