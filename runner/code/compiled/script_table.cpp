// The script table: read from the script chunk, looked up by id, name and function.
#include "runner/code/compiled/script_table.h"

#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/util/open_hash_map.h"

#include <cstring>

namespace {

// Holds the game's scripts in one array whose positions are the script numbers. Script_Load checks
// the chunk and fills the array, and each CScript ties itself to its compiled row as it is built.
// Lookups by function and code index scan the array once and remember the answer, misses included.
// Those maps point into the table, so Script_FreeTable drops them together with it, and
// Script_Load starts by calling it.
constexpr int32_t kScriptIdBase = 100000;
constexpr const char* kCompiledPrefix = "lfc_Script_";
constexpr size_t kCompiledPrefixLength = 11;

CScript** g_scripts = nullptr;
int32_t g_scriptCount = 0;
// Function to script and code index to script; a miss is kept as null.
COpenHashMap<PtrKey<void>, CScript*>* g_byFunction = nullptr;
COpenHashMap<IntKey, CScript*>* g_byCodeIndex = nullptr;

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int32_t IndexOf(int32_t id) {
    // Both 100003 and 3 give 3; negative ids pass through and are refused by Script_Data.
    return id >= kScriptIdBase ? id - kScriptIdBase : id;
}

} // namespace

CScript::CScript(const char* scriptName, int32_t index) : codeIndex(index), name(scriptName) {
    // Clearing the sign bit gives the row of a constructor script too: 0x80000005 uses row 5,
    // while codeIndex keeps the sign. The code link must be filled in before scripts are loaded,
    // or entry stays null.
    int32_t row = index & 0x7FFFFFFF;
    if (g_CodeLink.codeEntries && row < g_CodeLink.codeEntryCount)
        entry = &g_CodeLink.codeEntries[row];
}

CScript::~CScript() {
    delete code;
}

bool Script_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image, uint32_t imageSize) {
    Script_FreeTable();
    if (size < 4 || imageSize < 8) return false;
    uint32_t count = ReadU32(chunk);
    // Dividing avoids the overflow that 4 * count could cause: a chunk of 16 bytes holds at most 3
    // offsets.
    if (count > (size - 4) / 4) return false;
    // One slot more than needed keeps the block non-empty for a count of 0. Slots skipped below
    // are read as null later, so the block has to start zeroed.
    g_scripts = static_cast<CScript**>(MM_ALLOC(sizeof(CScript*) * (count + 1ull), true));
    g_scriptCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = ReadU32(chunk + 4 + 4 * i);
        // An empty slot keeps its place, so later scripts hold their numbers.
        if (offset == 0) continue;
        // An entry takes 8 bytes; the imageSize check above keeps this subtraction from wrapping.
        if (offset > imageSize - 8) return false;
        uint32_t nameOffset = ReadU32(image + offset);
        // The name must end inside the image, because it is used in place as a C string. The image
        // therefore has to outlive the table.
        if (nameOffset >= imageSize || !std::memchr(image + nameOffset, 0, imageSize - nameOffset))
            return false;
        auto codeIndex = static_cast<int32_t>(ReadU32(image + offset + 4));
        g_scripts[i] = new CScript(reinterpret_cast<const char*>(image + nameOffset), codeIndex);
    }
    return true;
}

void Script_Init() {
    if (!g_scripts) return;
    RunnerConsole->Output("Script_Init called with Script_Main_number %d\n", g_scriptCount);
    Script_FreeTable();
}

void Script_FreeTable() {
    for (int32_t i = 0; i < g_scriptCount; ++i)
        delete g_scripts[i];
    MM_FREE(g_scripts);
    g_scripts = nullptr;
    g_scriptCount = 0;
    delete g_byFunction;
    g_byFunction = nullptr;
    delete g_byCodeIndex;
    g_byCodeIndex = nullptr;
    Statics_ForgetCache();
}

CScript* Script_Data(int32_t id) {
    int32_t index = IndexOf(id);
    return index >= 0 && index < g_scriptCount ? g_scripts[index] : nullptr;
}

int32_t Script_Number() {
    return g_scriptCount;
}

int32_t Script_Find(const char* name) {
    // Returns the bare row, unlike Script_FindByShortName, which adds 100000; Script_Data accepts
    // both.
    for (int32_t i = g_scriptCount - 1; i >= 0; --i)
        if (g_scripts[i] && name && std::strcmp(g_scripts[i]->name, name) == 0) return i;
    return -1;
}

bool Script_Exists(int32_t id) {
    return Script_Data(id) != nullptr;
}

const char* Script_GetName(int32_t id) {
    CScript* script = Script_Data(id);
    if (!script || !script->name) return "<undefined>";
    const char* name = script->name;
    // Skips the prefix without copying: "lfc_Script_heal" gives a pointer to "heal" inside the
    // same string.
    return std::strncmp(name, kCompiledPrefix, kCompiledPrefixLength) == 0
               ? name + kCompiledPrefixLength
               : name;
}

CScript* Script_FindByFunction(ScriptFunction function) {
    if (!g_byFunction) g_byFunction = new COpenHashMap<PtrKey<void>, CScript*>(8);
    void* key = reinterpret_cast<void*>(function);
    if (CScript** cached = g_byFunction->FindPtr(key)) return *cached;
    CScript* found = nullptr;
    // The first match wins here, whereas Method_GetFunctionIndex takes the last.
    for (int32_t i = 0; i < g_scriptCount && !found; ++i)
        if (g_scripts[i] && g_scripts[i]->entry && g_scripts[i]->entry->function.script == function)
            found = g_scripts[i];
    g_byFunction->InsertPtr(key, found);
    return found;
}

CCode* Script_GetCode(const CScript* script) {
    return script ? script->code : nullptr;
}

int32_t Script_FindByShortName(const char* name) {
    if (!name) return -1;
    // With "heal" in row 2 and "lfc_Script_heal" in row 7, the name "heal" gives 100007.
    for (int32_t i = g_scriptCount - 1; i >= 0; --i) {
        const char* own = g_scripts[i] ? g_scripts[i]->name : nullptr;
        if (!own) continue;
        bool prefixed = std::strncmp(own, kCompiledPrefix, kCompiledPrefixLength) == 0 &&
                        std::strcmp(own + kCompiledPrefixLength, name) == 0;
        if (prefixed || std::strcmp(own, name) == 0) return kScriptIdBase + i;
    }
    return -1;
}

CScript* Script_FindByCodeIndex(int32_t codeIndex) {
    if (!g_byCodeIndex) g_byCodeIndex = new COpenHashMap<IntKey, CScript*>(8);
    if (CScript** cached = g_byCodeIndex->FindInt(codeIndex)) return *cached;
    CScript* found = nullptr;
    for (int32_t i = 0; i < g_scriptCount && !found; ++i)
        if (g_scripts[i] && g_scripts[i]->codeIndex == codeIndex) found = g_scripts[i];
    g_byCodeIndex->InsertInt(codeIndex, found);
    return found;
}

std::vector<int32_t> Script_GetAllIds() {
    std::vector<int32_t> ids(static_cast<size_t>(g_scriptCount));
    // Empty slots get an id too, so a caller has to check each one with Script_Exists.
    for (int32_t i = 0; i < g_scriptCount; ++i)
        ids[static_cast<size_t>(i)] = kScriptIdBase + i;
    return ids;
}
