// GLOB and GMEN: u32 count, count u32 code ids. FEAT: u32 count, count u32 string offsets.
// TPAG: kept whole for the texture pages.
#include "runner/run/loader/chunk_lists.h"

#include <vector>

#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_chunk.h"

namespace {

// Reads tables of u32 entries from chunks into the loader and bytecode state. The count sits at
// offset 0 and entry i at 4 + 4 * i, so three entries lie at 4, 8 and 12; NeedTable is called with
// the count before anything is sized or read from it. The string table is not copied: its offsets
// are used in place, so the file image must stay loaded.
void ReadCodeIds(const CWadChunk& chunk, std::vector<uint32_t>* ids) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the code id list");
    ids->resize(count);
    for (uint32_t i = 0; i < count; ++i)
        (*ids)[i] = chunk.U32(4 + 4 * uint64_t(i));
}

} // namespace

void GLOB_Load(const CWadChunk& chunk) {
    ReadCodeIds(chunk, &g_Loader.globalInit);
}

void GMEN_Load(const CWadChunk& chunk) {
    ReadCodeIds(chunk, &g_Loader.gameEnd);
}

void TPAG_Load(const CWadChunk& chunk) {
    g_Loader.texturePages = chunk.Data();
    g_Loader.texturePagesSize = chunk.Size();
}

void FEAT_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the feature list");
    g_Loader.features.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        g_Loader.features[i] = chunk.String(chunk.U32(4 + 4 * uint64_t(i)));
}

// A string record: a u32 length, then the text.
void STRG_Load(const CWadChunk& chunk) {
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, 4, "the string table");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + 4 * uint64_t(i));
        // A zero offset marks an entry without a string, so there is nothing to check.
        if (record == 0) continue;
        // The length word needs four bytes: in a file of 100 bytes a record at 96 passes and one
        // at 97 fails.
        if (record > chunk.Image().size - 4)
            chunk.Fail("string %u at %u lies outside the file (%u bytes)", i, record,
                       chunk.Image().size);
        // The result is dropped; the call is made for its check of the text after the length word.
        chunk.String(record + 4);
    }
    g_Bytecode.stringCount = count;
    g_Bytecode.stringOffsets = chunk.Data() + 4;
    g_Bytecode.stringImage = chunk.Image().start;
}
