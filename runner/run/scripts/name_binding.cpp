// The link record's references get their ids; a function that cannot be found leaves -1, with a
// warning, and a code entry's reference keeps its value.
#include "runner/run/scripts/name_binding.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/scripts/code_link_fill.h"

void Code_BindGlobalNames() {
    if (g_GlobalObject || !CodeLink_Present()) return;
    if (g_CodeLink.variableNameTableSize >= 1)
        g_Loader.globalVariableCount = g_CodeLink.variableNameTableSize;
    if (g_CodeLink.userVariableTableSize >= 1)
        g_Loader.userVariableCount = g_CodeLink.userVariableTableSize;
    // The names the variable chunk bound stay: its bytecode already holds their ids.
    if (!g_Loader.variables || !Variable_UserMapExists())
        Variable_ResetNameTables(g_Loader.globalVariableCount, g_Loader.userVariableCount);
    NameRef** refs = g_CodeLink.variableRefs;
    for (int32_t i = 0; refs && refs[i] && i < g_Loader.globalVariableCount; ++i) {
        refs[i]->index = Variable_FindNameIndex(refs[i]->name);
        Variable_AddGlobalName(refs[i]->name);
    }
    // The game's fixed user slots are taken before the chunks, so names the chunks' objects add
    // (struct properties and the like) come after them instead of colliding.
    for (int32_t i = 0; refs && refs[i]; ++i)
        if (refs[i]->index >= USER_VARIABLE_BASE) Variable_BindName(refs[i]->name, refs[i]->index);
}

void Code_BindLinkRecord() {
    if (!CodeLink_Present()) return;
    for (NameRef** ref = g_CodeLink.variableRefs; ref && *ref; ++ref)
        (*ref)->index = Variable_BindName((*ref)->name, (*ref)->index);
    for (NameRef** ref = g_CodeLink.functionRefs; ref && *ref; ++ref) {
        int32_t index = -1;
        (*ref)->index = Function_Find((*ref)->name, &index) ? index : -1;
        if ((*ref)->index < 0)
            RunnerConsole->Output("WARNING: the compiled game calls %s, which does not exist\n",
                                  (*ref)->name ? (*ref)->name : "(null)");
    }
    for (int32_t i = 0; g_CodeLink.codeEntries && i < g_CodeLink.codeEntryCount; ++i) {
        CodeEntry& entry = g_CodeLink.codeEntries[i];
        int32_t index = -1;
        if (entry.reference && Function_Find(entry.name, &index) && index > 0)
            entry.reference->index = index;
    }
}
