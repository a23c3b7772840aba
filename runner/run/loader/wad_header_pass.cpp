// The header pass: what the window and the built-ins need before anything else is read.
#include "runner/code/extensions/extension_functions.h"
#include "runner/core/system/console.h"
#include "runner/run/extensions/extension_chunk.h"
#include "runner/run/loader/chunk_lists.h"
#include "runner/run/loader/chunk_table.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/vari_load.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/run/loader/wad_passes.h"

namespace {

// The first CODE chunk: the bytes that the binding of names may change.
CWadChunk FindCode(const std::vector<CWadChunk>& chunks) {
    for (const CWadChunk& chunk : chunks)
        if (chunk.Tag() == Wad_Tag("CODE")) return chunk;
    // Without a CODE chunk the result has size 0, so Holds refuses every range of one byte or
    // more.
    return CWadChunk();
}

} // namespace

void Wad_ReadHeaderChunks(uint8_t* image, uint32_t size) {
    // Comes first because Loader_SetImage wipes g_Loader. An image already held is not set again,
    // since that would free its bytes.
    if (image != g_Loader.image.start) Loader_SetImage(image, size);
    Header_Reset();
    const std::vector<CWadChunk> chunks = Wad_ListChunks(&g_Loader.image);
    // Found ahead of the loop, so the code chunk is known to VARI_Load even when VARI stands
    // before CODE in the file.
    g_Loader.code = FindCode(chunks);
    for (const CWadChunk& chunk : chunks) {
        // A CODE chunk of size 0 therefore leaves hasCode false.
        if (chunk.Size() == 0) continue;
        const uint32_t tag = chunk.Tag();
        if (tag == Wad_Tag("STRG")) {
            DebugConsole->Output("ID_STRG\n");
            STRG_Load(chunk);
        } else if (tag == Wad_Tag("GEN7") || tag == Wad_Tag("GEN8") || tag == Wad_Tag("GENL")) {
            Header_Read(chunk);
        } else if (tag == Wad_Tag("CODE")) {
            DebugConsole->Output("Code_Load()\n");
            g_Loader.hasCode = true;
        } else if (tag == Wad_Tag("VARI")) {
            DebugConsole->Output("VARI_Load()\n");
            // The entry layout is chosen from g_GameHeader as it stands now, so the order of the
            // chunks in the file matters.
            VARI_Load(chunk);
            // Points into the image and is good only while the loader holds it.
            g_Loader.variables = chunk.Data();
            g_Loader.variableWords = chunk.Size() / 4;
        } else if (tag == Wad_Tag("EXTN")) {
            DebugConsole->Output("Extension_Load()\n");
            Extension_ReadChunk(chunk);
            Extension_Load();
        }
    }
}
