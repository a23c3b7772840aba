// The debug file has the game file's container form; only DBGI, SCPT and INST are read.
#include "runner/run/loader/debug_info.h"

#include <cstring>
#include <string>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/files/load_save.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_paths.h"
#include "runner/run/loader/wad_chunk.h"

// Loads an optional debug file and answers lookups of script text from it. DebugInfo_Load reads
// the file into one buffer, and the chunk readers only set pointers into that buffer, so
// everything in this state lives until DebugInfo_Free. A lookup goes from code index to entry
// number to file offset to text.
DebugInfoState g_DebugInfo;

namespace {

// Copies the bytes instead of casting the pointer, because a table inside the file need not be
// aligned to four bytes.
uint32_t WordAt(const uint8_t* table, uint32_t index) {
    uint32_t value;
    std::memcpy(&value, table + 4 * uint64_t(index), sizeof value);
    return value;
}

// DBGI: u32 n, n i32 entry numbers; u32 m, m u32 entry offsets.
void ReadDebugIndex(const CWadChunk& chunk) {
    const uint32_t codes = chunk.U32(0);
    chunk.NeedTable(4, codes, 4, "the code map");
    // With 3 codes the map fills bytes 4 to 15, the entry count sits at 16 and the offsets start
    // at 20.
    const uint64_t at = 4 + 4 * uint64_t(codes);
    const uint32_t entries = chunk.U32(at);
    chunk.NeedTable(at + 4, entries, 4, "the entry offsets");
    g_DebugInfo.entryOfCode = chunk.Data() + 4;
    g_DebugInfo.codeCount = codes;
    g_DebugInfo.entryOffsets = chunk.Data() + at + 4;
    g_DebugInfo.entryCount = entries;
}

void ReadChunks(const WadImage& image) {
    for (const CWadChunk& chunk : Wad_ListChunks(&image)) {
        DebugConsole->Output("Process Chunk: %s   %d\n", chunk.Name(), int32_t(chunk.Size()));
        if (chunk.Size() == 0) continue;
        if (chunk.Tag() == Wad_Tag("DBGI")) {
            ReadDebugIndex(chunk);
        } else if (chunk.Tag() == Wad_Tag("SCPT")) {
            // The value is dropped; the read stands before the subtraction below, which would wrap
            // for a chunk under 4 bytes.
            chunk.U32(0);
            g_DebugInfo.scripts = chunk.Data() + 4;
            g_DebugInfo.scriptsSize = chunk.Size() - 4;
        } else if (chunk.Tag() == Wad_Tag("INST")) {
            g_DebugInfo.instanceCount = chunk.U32(0);
            g_DebugInfo.instances = chunk.Data() + 4;
            g_DebugInfo.instancesSize = chunk.Size() - 4;
        }
    }
}

} // namespace

void DebugInfo_Load(const char* gameFile) {
    // Clears the previous game's data first, so each early return leaves an empty state.
    DebugInfo_Free();
    if (!gameFile) return;
    const std::string path = Loader_DebugInfoPath(gameFile);
    if (!LoadSave_BundleFileExists(path.c_str())) return;
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadBundleFile(path.c_str(), &size);
    if (!bytes) return;
    // The state owns the buffer from here, which lets DebugInfo_Free release it on both failure
    // paths below.
    g_DebugInfo.image = bytes;
    g_DebugInfo.size = uint32_t(size);
    uint32_t formSize = 0;
    if (size >= 8) std::memcpy(&formSize, bytes + 4, sizeof formSize);
    // The stored size leaves out the 8-byte header: a file of 1000 bytes must say 992. The 64-bit
    // sum cannot wrap.
    if (size < 8 || uint64_t(formSize) + 8 != uint32_t(size)) {
        DebugInfo_Free();
        return;
    }
    const WadImage image{bytes, uint32_t(size)};
    try {
        ReadChunks(image);
    } catch (const CLoadError& error) {
        RunnerConsole->Output("Debug information %s ignored: %s", path.c_str(), error.what());
        // Chunks read before the error have already set pointers, so the whole state is dropped.
        DebugInfo_Free();
    }
}

const char* DebugInfo_GetScriptSource(int32_t codeIndex) {
    if (codeIndex < 0 || uint32_t(codeIndex) >= g_DebugInfo.codeCount) return nullptr;
    const int32_t entry = int32_t(WordAt(g_DebugInfo.entryOfCode, uint32_t(codeIndex)));
    // A negative entry number means the code has no debug entry.
    if (entry < 0 || uint32_t(entry) >= g_DebugInfo.entryCount) return nullptr;
    const uint32_t offset = WordAt(g_DebugInfo.entryOffsets, uint32_t(entry));
    // The image ends with a zero byte, so any offset inside it starts a terminated text.
    if (offset == 0 || offset >= g_DebugInfo.size) return nullptr;
    return reinterpret_cast<const char*>(g_DebugInfo.image + offset);
}

void DebugInfo_Free() {
    MM_FREE(g_DebugInfo.image);
    // The tables point into the freed image, so they are cleared with it.
    g_DebugInfo = DebugInfoState{};
}
