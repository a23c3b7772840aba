// Fills the link record: user variables get slot ids by name, and the reference lists end with
// a null.
#include "game/link/game_link.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "runner/code/compiled/code_entry.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/core/variables/variable_names.h"

namespace {

// Collects references during static initialisation and later hands them to the runner in one
// record. The lists are function-local statics, built on first use, so a registration from another
// file works whatever the order of initialisation. CodeLink_Fill numbers the user variables, then
// joins both kinds into one list.
std::vector<NameRef*>& UserVariables() {
    static std::vector<NameRef*> refs;
    return refs;
}

std::vector<NameRef*>& BuiltinVariables() {
    static std::vector<NameRef*> refs;
    return refs;
}

std::vector<NameRef*>& Functions() {
    static std::vector<NameRef*> refs;
    return refs;
}

} // namespace

// The constant result lets a registration stand as the initialiser of a static.
bool GameLink_AddVariable(NameRef* ref) {
    UserVariables().push_back(ref);
    return true;
}

bool GameLink_AddBuiltinVariable(NameRef* ref) {
    BuiltinVariables().push_back(ref);
    return true;
}

bool GameLink_AddFunction(NameRef* ref) {
    Functions().push_back(ref);
    return true;
}

int32_t CodeLink_Fill(CodeLinkRecord* record) {
    // Static because the record keeps raw pointers into both vectors; filling again invalidates
    // what an earlier record points to.
    static std::vector<NameRef*> variables;
    static std::vector<NameRef*> functions;
    variables.clear();
    functions.clear();
    // One slot per distinct user name; built-in names keep -1 and the runner binds them.
    std::unordered_map<std::string, int32_t> slots;
    for (NameRef* ref : UserVariables()) {
        // The size is taken before the insertion, so names a, b, a get the base, base + 1 and the
        // base again.
        auto [it, added] = slots.emplace(ref->name, USER_VARIABLE_BASE + int32_t(slots.size()));
        ref->index = it->second;
        variables.push_back(ref);
    }
    for (NameRef* ref : BuiltinVariables()) {
        ref->index = -1;
        variables.push_back(ref);
    }
    variables.push_back(nullptr);
    for (NameRef* ref : Functions()) {
        ref->index = 0;
        functions.push_back(ref);
    }
    functions.push_back(nullptr);
    record->gameImage = nullptr;
    record->imageSize = 0;
    record->variableNameTableSize = 0;
    record->userVariableTableSize = int32_t(slots.size());
    record->codeEntryCount = g_GameCodeEntryCount;
    record->variableRefs = variables.data();
    record->functionRefs = functions.data();
    record->codeEntries = g_GameCodeEntries;
    record->callTraceHead = &g_StackTraceHead;
    return 0;
}
