// The name tables: user variable names and map, global names and the legacy names.
#include "runner/core/variables/variable_names.h"

#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/variables/variable_builtin.h"

namespace {

// A growable array of private name copies.
struct NameArray {
    // Slots without a name are null, both the spare ones up to capacity and the gaps that SetAt
    // leaves.
    char** items = nullptr;
    int32_t length = 0;
    int32_t capacity = 0;

    void Reserve(int32_t n) {
        if (n <= capacity) return;
        items = static_cast<char**>(MM_REALLOC(items, sizeof(char*) * static_cast<uint64_t>(n)));
        // The added tail must be cleared, because SetAt and Free hand slots to MM_FREE that may
        // not have been filled yet.
        std::memset(items + capacity, 0, sizeof(char*) * static_cast<size_t>(n - capacity));
        capacity = n;
    }
    int32_t Append(const char* name) {
        if (length == capacity) Reserve(capacity ? capacity * 2 : 8);
        items[length] = MemoryManager::StrDup(name);
        return length++;
    }
    // Stores a copy at an index, growing the array (and its length) to hold it.
    void SetAt(int32_t index, const char* name) {
        // Growth at least doubles: with capacity 8, index 8 gives 16 slots, while index 40 gives
        // 41.
        if (index >= capacity) Reserve(index + 1 > capacity * 2 ? index + 1 : capacity * 2);
        MM_FREE(items[index]);
        items[index] = MemoryManager::StrDup(name);
        if (length <= index) length = index + 1;
    }
    void Free() {
        for (int32_t i = 0; i < capacity; ++i) MM_FREE(items[i]);
        MM_FREE(items);
        *this = NameArray{};
    }
};

using NameMap = COpenHashMap<StringKey, int32_t>;

NameArray g_userNames;
NameArray g_globalNames;
NameArray g_legacyNames;
NameMap* g_userMap = nullptr;
bool g_legacy = false;

void FreeMapKey(const char** key, int32_t*) { MM_FREE(const_cast<char*>(*key)); }

void FreeUserMap() {
    if (!g_userMap) return;
    // The keys are copies made by MapName, so they are freed here before the map holding them is
    // deleted.
    for (auto& entry : *g_userMap) MM_FREE(const_cast<char*>(entry.key));
    delete g_userMap;
    g_userMap = nullptr;
}

void EnsureUserMap() {
    if (g_userMap) return;
    g_userMap = new NameMap(8);
    g_userMap->onRelease = FreeMapKey;
}

int32_t UserId(const char* name) {
    if (!g_userMap) return NO_VARIABLE;
    const int32_t* id = g_userMap->FindString(name);
    return id ? *id : NO_VARIABLE;
}

void MapName(const char* name, int32_t id) {
    EnsureUserMap();
    // A name already present is re-mapped; onRelease frees the replaced key.
    g_userMap->InsertString(MemoryManager::StrDup(name), id);
}

int32_t AddUserName(const char* name) {
    // The id is the base plus the position in g_userNames, so the third name gets 100002 and
    // Variable_GetName can index back without a search.
    int32_t id = USER_VARIABLE_BASE + g_userNames.Append(name);
    MapName(name, id);
    return id;
}

}  // namespace

void Variable_ResetNameTables(int32_t globalCount, int32_t userCount) {
    g_globalNames.Free();
    g_userNames.Free();
    g_globalNames.Reserve(globalCount);
    g_userNames.Reserve(userCount);
    FreeUserMap();
    // The map is recreated empty at once, so Variable_UserMapExists stays true after a reset.
    EnsureUserMap();
    NativeClass_ForgetPrototypes();
}

void Variable_FreeNameTables() {
    g_globalNames.Free();
    g_userNames.Free();
    g_legacyNames.Free();
    FreeUserMap();
    // The native classes' prototypes hold their properties under the ids just freed.
    NativeClass_ForgetPrototypes();
}

void Variable_AddGlobalName(const char* name) { g_globalNames.Append(name); }

int32_t Variable_GlobalNameCount() {
    return g_globalNames.length;
}

void Variable_SetLegacyNaming(bool legacy) { g_legacy = legacy; }

int32_t Variable_FindNameIndex(const char* name) {
    // A match here returns the plain position in g_globalNames, without USER_VARIABLE_BASE added;
    // the steps below return slot ids.
    for (int32_t i = 0; i < g_globalNames.length; ++i)
        if (g_globalNames.items[i] && std::strcmp(g_globalNames.items[i], name) == 0) return i;
    if (int32_t id = UserId(name); id != NO_VARIABLE) return id;
    if (int32_t id = Variable_BuiltIn_Find(name); id >= 0) return id;
    return AddUserName(name);
}

int32_t Variable_GetIdOrAdd(const char* name) {
    if (int32_t id = UserId(name); id != NO_VARIABLE) return id;
    if (int32_t id = Variable_BuiltIn_Find(name); id >= 0) return id;
    return AddUserName(name);
}

void Variable_AddNameWithId(const char* name, int32_t id) { MapName(name, id); }

int32_t Variable_FindSlot(const char* name) { return UserId(name); }

bool Variable_UserMapExists() { return g_userMap != nullptr; }

int32_t Variable_LookupSlot(const void*, const char* name) { return UserId(name); }

int32_t Variable_FindForKind(const char* name, int32_t kind) {
    // Built-in names match for every kind. User names are looked up for kinds 0, 1, 2 and 4 only,
    // and an unknown name is not added.
    if (int32_t id = Variable_BuiltIn_Find(name); id >= 0) return id;
    if (kind == 0 || kind == 1 || kind == 2 || kind == 4) return UserId(name);
    return NO_VARIABLE;
}

// This path numbers names by their place in g_legacyNames and leaves g_userNames and the user map
// untouched. An unknown name is appended, so with 5 legacy names the next one gets 100005.
int32_t Variable_GetIdFromName(const char* name) {
    if (int32_t id = Variable_BuiltIn_Find(name); id >= 0) return id;
    for (int32_t i = 0; i < g_legacyNames.length; ++i)
        if (g_legacyNames.items[i] && std::strcmp(g_legacyNames.items[i], name) == 0) return USER_VARIABLE_BASE + i;
    return USER_VARIABLE_BASE + g_legacyNames.Append(name);
}

const char* Variable_GetName(int32_t, int32_t id) {
    if (id < USER_VARIABLE_BASE) return Variable_BuiltIn_GetName(id);
    int32_t index = id - USER_VARIABLE_BASE;
    if (g_legacy) {
        if (index < g_legacyNames.length && g_legacyNames.items[index]) return g_legacyNames.items[index];
        return "<unknown variable>";
    }
    if (index < g_userNames.length) return g_userNames.items[index];
    // Variable_AddNameWithId puts a name in the map only, so an id past the end of g_userNames has
    // to be found by value. The scan covers the raw entries from last to first and skips those
    // whose hash is not positive.
    if (g_userMap)
        for (int32_t i = g_userMap->capacity - 1; i >= 0; --i)
            if (g_userMap->entries[i].hash > 0 && g_userMap->entries[i].value == id) return g_userMap->entries[i].key;
    return "<unknown variable>";
}

int32_t Variable_BindName(const char* name, int32_t id) {
    // For a built-in row the given id only selects this path: the name decides the result, so the
    // returned id can differ from the one passed in.
    if (id < USER_VARIABLE_BASE) return Variable_GetIdFromName(name);
    int32_t index = id - USER_VARIABLE_BASE;
    // The name is stored at the same index in both arrays, so Variable_GetName finds it whichever
    // naming mode is set. Id 100007 fills index 7 and leaves null any unnamed slots before it.
    g_legacyNames.SetAt(index, name);
    g_userNames.SetAt(index, name);
    MapName(name, id);
    return id;
}
