// The built-in variable table and its name map.
#include "runner/core/variables/variable_builtin.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/variables/variable_global.h"
#include "runner/core/variables/variable_names.h"

// Keeps the built-in variables in a fixed array, where a row's position is its slot id, with a
// hash map beside it that turns names into positions. Variable_BuiltIn_Init fills the table
// through Variable_BuiltIn_Add; reads and writes then go by slot id straight to the row's getter
// or setter. Variable_BuiltIn_Clear resets rows, counts and map together, so the next row added is
// row 0 again.
BuiltinVariableRow g_BuiltinVariables[BUILTIN_VARIABLE_ROWS];
int32_t builtinVariableCount = 0;
int32_t instanceBuiltinCount = 0;

namespace {

COpenHashMap<StringKey, int32_t>* g_names = nullptr;
int32_t (*g_messageBox)(const char* text) = nullptr;

}  // namespace

void Variable_BuiltIn_SetMessageBox(int32_t (*show)(const char* text)) {
    g_messageBox = show;
}

void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    // With all 500 rows in use the new name is reported and dropped; array, map and count stay as
    // they were.
    if (builtinVariableCount == BUILTIN_VARIABLE_ROWS) {
        constexpr const char* kTooMany = "INTERNAL ERROR: Adding too many variables";
        if (g_messageBox)
            g_messageBox(kTooMany);
        else
            RunnerConsole->Output("%s\n", kTooMany);
        return;
    }
    BuiltinVariableRow& row = g_BuiltinVariables[builtinVariableCount];
    MM_FREE(row.name);
    row = BuiltinVariableRow{MemoryManager::StrDup(name), getter, setter, static_cast<uint8_t>(setter != nullptr)};
    if (!g_names) g_names = new COpenHashMap<StringKey, int32_t>(8);
    // Mapped before the count goes up, so the stored value is the index of the row just written: 0
    // for the first.
    g_names->InsertString(name, builtinVariableCount);
    ++builtinVariableCount;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    if (!g_names) return -1;
    const int32_t* index = g_names->FindString(name);
    return index ? *index : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index) {
    if (index < 0 || index >= builtinVariableCount) return "<unknown built-in variable>";
    return g_BuiltinVariables[index].name;
}

void Variable_BuiltIn_Get(VVObjectBase* self, int32_t slotId, int32_t arrayIndex, RValue* out) {
    out->kind = VALUE_UNSET;
    if (slotId < 0 || slotId >= BUILTIN_VARIABLE_LIMIT || slotId >= builtinVariableCount) return;
    g_BuiltinVariables[slotId].getter(self, arrayIndex, out);
}

bool Variable_BuiltIn_Set(VVObjectBase* self, int32_t slotId, int32_t arrayIndex, const RValue* value) {
    if (slotId < 0 || slotId >= BUILTIN_VARIABLE_LIMIT || slotId >= builtinVariableCount) return false;
    const BuiltinVariableRow& row = g_BuiltinVariables[slotId];
    // A row without a setter is read-only, and writing to it returns false.
    return row.setter ? row.setter(self, arrayIndex, value) : false;
}

void Variable_BuiltIn_Clear() {
    for (BuiltinVariableRow& row : g_BuiltinVariables) {
        MM_FREE(row.name);
        row = BuiltinVariableRow{};
    }
    builtinVariableCount = 0;
    instanceBuiltinCount = 0;
    delete g_names;
    g_names = nullptr;
    // Variable_BuiltIn_Init begins with this function, so global flags sized before that call are
    // lost.
    Variable_Global_FreeFlags();
}
