// Reads the variable entries and binds their uses. New layout: three count words, then 20-byte
// entries (name, instance kind, id, use count, first use); old layout: 12-byte entries (name,
// use count, first use).
#include "runner/run/loader/vari_load.h"

#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/run/scripts/name_uses.h"

namespace {

constexpr uint32_t kMinimumSize = 32;
constexpr uint32_t kNewHeaderSize = 12;
constexpr uint32_t kNewEntrySize = 20;
constexpr uint32_t kOldEntrySize = 12;
// The id field of an entry that names a built-in variable.
constexpr int32_t kBuiltinVariableId = -6;

const char* EntryName(const CWadChunk& chunk, uint32_t at) {
    const char* name = chunk.String(chunk.U32(at));
    if (!name) chunk.Fail("the entry at %u has no name", at);
    return name;
}

[[noreturn]] void Unbound(const char* name) {
    Load_Fail("Error on load\nUnable to find variable %s\n", name);
}

// The slot id of a new-layout entry: a built-in variable must be one of the runner's; any
// other name is found or added by name.
int32_t EntryId(const char* name, int32_t idField) {
    if (idField == kBuiltinVariableId) return Variable_BuiltIn_Find(name);
    return Variable_FindNameIndex(name);
}

// The global count names the first entries, and neither count may exceed the entries.
void ReadCounts(const CWadChunk& chunk, uint32_t entries) {
    const int32_t globals = chunk.I32(0);
    const int32_t users = chunk.I32(4) ? chunk.I32(4) : 2;
    if (globals < 0 || uint32_t(globals) > entries)
        chunk.Fail("%d global variables in a chunk of %u entries", globals, entries);
    if (users < 0 || uint32_t(users) > (entries > 2 ? entries : 2))
        chunk.Fail("%d user variables in a chunk of %u entries", users, entries);
    g_Loader.globalVariableCount = globals;
    g_Loader.userVariableCount = users;
    g_Loader.maxLocals = chunk.I32(8);
}

bool LoadNewLayout(const CWadChunk& chunk) {
    const uint32_t entries = (chunk.Size() + 7) / kNewEntrySize;
    ReadCounts(chunk, entries);
    Variable_ResetNameTables(g_Loader.globalVariableCount, int32_t(entries));
    for (uint64_t at = kNewHeaderSize; at + kNewEntrySize <= chunk.Size(); at += kNewEntrySize) {
        if (chunk.U32(at) == 0) return true;
        const char* name = EntryName(chunk, uint32_t(at));
        const int32_t id = EntryId(name, chunk.I32(at + 8));
        if (id < 0) Unbound(name);
        Name_BindUses(chunk, name, chunk.U32(at + 16), chunk.U32(at + 12), UseOperand::Variable27,
                      id);
    }
    return true;
}

bool LoadOldLayout(const CWadChunk& chunk) {
    for (uint64_t at = 0; at + kOldEntrySize <= chunk.Size(); at += kOldEntrySize) {
        const char* name = EntryName(chunk, uint32_t(at));
        const int32_t id = Variable_GetIdFromName(name);
        if (id < 0) Unbound(name);
        Name_BindUses(chunk, name, chunk.U32(at + 8), chunk.U32(at + 4), UseOperand::Variable29,
                      id);
    }
    return true;
}

} // namespace

bool VARI_Load(const CWadChunk& chunk) {
    if (chunk.Size() < kMinimumSize) {
        Variable_ResetNameTables(0, 0);
        return false;
    }
    return g_GameHeader.newCodeLayout ? LoadNewLayout(chunk) : LoadOldLayout(chunk);
}
