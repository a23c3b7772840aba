// The built-in function table: a growable array of rows whose numbers never change once given.
#include "runner/code/builtins/builtin_registry.h"

#include "runner/code/compiled/script_table.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/core/memory/memory_manager.h"

#include <cstring>

namespace {

// Keeps the built-ins in one growable array and resolves names to numbers whose range tells which
// kind of function they mean. Registration appends rows, and lookups and calls then address them
// by position. A replaced handler stays in its row, so numbers already given out remain valid.
// Growing may move the array, so a row pointer holds only until the next registration or until the
// table is freed.
constexpr int32_t kGrowRows = 500;

BuiltinFunction* g_rows = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;

} // namespace

void Function_Add(const char* name, BuiltinHandler handler, int32_t argumentCount, bool) {
    // The first row takes the capacity from 0 to 500, and the 501st takes it to 1000.
    if (g_count == g_capacity) {
        int32_t capacity = g_capacity + kGrowRows;
        g_rows = static_cast<BuiltinFunction*>(
            MM_REALLOC(g_rows, sizeof(BuiltinFunction) * static_cast<uint64_t>(capacity)));
        g_capacity = capacity;
    }
    g_rows[g_count++] = BuiltinFunction{name, handler, argumentCount};
}

void Function_AddRows(const BuiltinFunction* rows, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        Function_Add(rows[i].name, rows[i].handler, rows[i].argumentCount, false);
}

bool Function_Find(const char* name, int32_t* index) {
    *index = FUNCTION_INDEX_NONE;
    if (!name || name[0] == '\0') return false;
    // Script 7 is returned as 100007 and extension function 7 as 500007, while a built-in gives
    // its bare row number.
    int32_t script = Script_Find(name);
    if (script >= 0) {
        *index = FUNCTION_INDEX_SCRIPT + script;
        return true;
    }
    int32_t extension = Extension_FindFunctionIndex(name);
    if (extension >= 0) {
        *index = FUNCTION_INDEX_EXTENSION + extension;
        return true;
    }
    // When two rows carry the same name the earlier one is found; the later one can be reached
    // only by its number.
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_rows[i].name, name) == 0) {
            *index = i;
            return true;
        }
    }
    return false;
}

void Builtin_GetInfo(int32_t index, const char** name, BuiltinHandler* handler,
                     int32_t* argumentCount) {
    const BuiltinFunction* row = Builtin_Row(index);
    if (!row) return;
    *name = row->name;
    *handler = row->handler;
    *argumentCount = row->argumentCount;
}

int32_t Builtin_Replace(const char* name, BuiltinHandler handler) {
    for (int32_t i = 0; i < g_count; ++i) {
        if (std::strcmp(g_rows[i].name, name) == 0) {
            // The argument count stays as registered, so calls to the new handler are still filled
            // up to the old count.
            g_rows[i].handler = handler;
            return i;
        }
    }
    return -1;
}

void Function_FreeAll() {
    MM_FREE(g_rows);
    g_rows = nullptr;
    g_count = 0;
    g_capacity = 0;
}

const char* Builtin_GetName(const BuiltinFunction* row) {
    return row ? row->name : "Unknown Function";
}

const BuiltinFunction* Builtin_Row(int32_t index) {
    return index >= 0 && index < g_count ? &g_rows[index] : nullptr;
}

int32_t Builtin_Count() {
    return g_count;
}

int32_t Builtin_Capacity() {
    return g_capacity;
}
