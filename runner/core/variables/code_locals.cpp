// The code-locals table: rows of copied names.
#include "runner/core/variables/code_locals.h"

#include "runner/core/memory/memory_manager.h"

namespace {

// Stores one row per CodeLocals_Add call, in call order, which is also the index CodeLocals_Row
// takes. The table owns its copies of the strings, so callers may drop theirs after adding.
// CodeLocals_Clear releases them and leaves an empty table that can be filled again.
CodeLocalsRow* g_rows = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;

char* Copy(const char* text) {
    return text ? MemoryManager::StrDup(text) : nullptr;
}

} // namespace

void CodeLocals_Clear() {
    for (int32_t i = 0; i < g_count; ++i) {
        // The names go first, then the array holding them, since the pointers are read from that
        // array.
        for (int32_t j = 0; j < g_rows[i].count; ++j)
            MM_FREE(g_rows[i].names[j]);
        MM_FREE(g_rows[i].names);
        MM_FREE(g_rows[i].codeName);
    }
    MM_FREE(g_rows);
    g_rows = nullptr;
    g_count = g_capacity = 0;
}

void CodeLocals_Add(const char* codeName, int32_t count, const char* const* names) {
    if (g_count == g_capacity) {
        // Capacity runs 16, 32, 64. Growing may move the rows, so a pointer from CodeLocals_Row
        // must not be kept across an add.
        g_capacity = g_capacity ? g_capacity * 2 : 16;
        g_rows = static_cast<CodeLocalsRow*>(
            MM_REALLOC(g_rows, sizeof(CodeLocalsRow) * static_cast<uint64_t>(g_capacity)));
    }
    CodeLocalsRow& row = g_rows[g_count++];
    row.codeName = Copy(codeName);
    row.count = count;
    row.names =
        count > 0
            ? static_cast<char**>(MM_ALLOC(sizeof(char*) * static_cast<uint64_t>(count), false))
            : nullptr;
    for (int32_t i = 0; i < count; ++i)
        row.names[i] = Copy(names[i]);
}

int32_t CodeLocals_Count() {
    return g_count;
}

const CodeLocalsRow* CodeLocals_Row(int32_t index) {
    return index >= 0 && index < g_count ? &g_rows[index] : nullptr;
}
