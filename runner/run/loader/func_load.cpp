// New layout: a count, 12-byte entries (name, use count, first use at the operand word), then
// the code-locals block. Old layout: 12-byte entries (first use at the instruction) to the end.
#include "runner/run/loader/func_load.h"

#include <vector>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/variables/code_locals.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/run/scripts/name_uses.h"

namespace {

constexpr uint32_t kEntrySize = 12;
constexpr uint32_t kLocalSize = 8;

void BindFunction(const CWadChunk& chunk, uint64_t at, bool newLayout) {
    const char* name = chunk.String(chunk.U32(at));
    if (!name) chunk.Fail("the entry at %llu has no name", (unsigned long long)at);
    int32_t index = -1;
    if (!Function_Find(name, &index) || index < 0)
        Load_Fail("Error on load\nUnable to find function %s\n", name);
    const int64_t first = chunk.U32(at + 8);
    if (newLayout)
        Name_BindUses(chunk, name, first - 4, chunk.U32(at + 4), UseOperand::Function, index);
    else
        Name_BindUses(chunk, name, first, chunk.U32(at + 4), UseOperand::FunctionPlain, index);
}

// A row count, then per row: local count n, code name, n pairs (local index, name).
void ReadCodeLocals(const CWadChunk& chunk, uint64_t at) {
    CodeLocals_Clear();
    const uint32_t rows = chunk.U32(at);
    at += 4;
    std::vector<const char*> names;
    for (uint32_t row = 0; row < rows; ++row) {
        const uint32_t count = chunk.U32(at);
        const char* codeName = chunk.String(chunk.U32(at + 4));
        at += 8;
        chunk.NeedTable(at, count, kLocalSize, "a row of code locals");
        names.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            names[i] = chunk.String(chunk.U32(at + kLocalSize * uint64_t(i) + 4));
        at += kLocalSize * uint64_t(count);
        CodeLocals_Add(codeName, int32_t(count), names.data());
    }
}

} // namespace

bool FUNC_Load(const CWadChunk& chunk) {
    if (!g_GameHeader.newCodeLayout) {
        for (uint64_t at = 0; at + kEntrySize <= chunk.Size(); at += kEntrySize)
            BindFunction(chunk, at, false);
        return true;
    }
    const uint32_t count = chunk.U32(0);
    chunk.NeedTable(4, count, kEntrySize, "the function table");
    for (uint32_t i = 0; i < count; ++i)
        BindFunction(chunk, 4 + kEntrySize * uint64_t(i), true);
    ReadCodeLocals(chunk, 4 + kEntrySize * uint64_t(count));
    return true;
}
