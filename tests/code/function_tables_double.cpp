// Link-time stand-ins for the script table and the extension functions: this object defines
// their look-ups, so the runner's own (empty) tables are not linked into the test.
#include "function_tables_double.h"

#include "runner/code/extension_functions.h"
#include "runner/run/script_table.h"

std::vector<std::string> g_TestScriptNames;
std::vector<std::string> g_TestExtensionNames;

namespace {

int32_t Last(const std::vector<std::string>& names, const char* name) {
    for (size_t i = names.size(); i-- > 0;)
        if (names[i] == name) return static_cast<int32_t>(i);
    return -1;
}

} // namespace

int32_t Script_Find(const char* name) {
    return Last(g_TestScriptNames, name);
}

bool Script_Exists(int32_t id) {
    int32_t index = id >= 100000 ? id - 100000 : id;
    return index >= 0 && index < static_cast<int32_t>(g_TestScriptNames.size());
}

int32_t Extension_FindFunctionIndex(const char* name) {
    for (size_t i = 0; i < g_TestExtensionNames.size(); ++i)
        if (g_TestExtensionNames[i] == name) return static_cast<int32_t>(i);
    return -1;
}
