// C-level ds_map operations and the native-extension map entries.
#include "runner/data/ds/ds_map_api.h"

#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_map_builtins.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"

namespace {

// Add under DsMutex of a string key and the value to the map at the index.
bool AddToMap(int32_t index, const char* key, const RValue* value) {
    // Some callers already hold the mutex, so DsLock has to allow a second hold by the same
    // thread. Look-up and add share this hold, which keeps the map from being destroyed between
    // them.
    DsLock lock;
    CDS_Map* map = g_DsMapPool.Get(index);
    if (!map) return false;
    RValue k{};
    RValue_InitString(&k, key);
    bool added = map->Add(&k, value);
    RValue_Free(&k);
    return added;
}

// Sets val, flags and kind, so callers can pass an RValue that was never initialised.
void InitReal(RValue* v, double real) {
    v->val = real;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

} // namespace

int32_t DsMap_CreateV(int32_t count, va_list triples) {
    // Filled without the lock, which works because no index leads to this map until its slot is
    // set below.
    auto* map = new CDS_Map();
    for (int32_t i = 0; i < count; ++i) {
        const char* key = va_arg(triples, const char*);
        // All three parts are fetched even when a text makes the real unused, because va_arg steps
        // through the arguments in order. Callers must pass a true double: 1.0 and not 1.
        double real = va_arg(triples, double);
        const char* text = va_arg(triples, const char*);
        map->AddCStr(key, real, text);
    }
    DsLock lock;
    int32_t index = DsMap_NewIndex();
    if (index < 0) {
        // Without an index the map still belongs to this function, and its destructor releases the
        // entries just added.
        delete map;
        return -1;
    }
    g_DsMapPool.slots[index] = map;
    return index;
}

int32_t DsMap_Create(int32_t count, ...) {
    va_list triples;
    va_start(triples, count);
    int32_t index = DsMap_CreateV(count, triples);
    va_end(triples);
    return index;
}

bool DsMap_AddString(int32_t index, const char* key, const char* text) {
    RValue v{};
    RValue_InitString(&v, text);
    bool added = AddToMap(index, key, &v);
    // The map copied the text, so the temporary is released on success and failure alike.
    RValue_Free(&v);
    return added;
}

bool DsMap_AddReal(int32_t index, const char* key, double real) {
    RValue v;
    InitReal(&v, real);
    return AddToMap(index, key, &v);
}

bool DsMap_AddInt64(int32_t index, const char* key, int64_t value) {
    RValue v{};
    v.v64 = value;
    v.kind = VALUE_INT64;
    return AddToMap(index, key, &v);
}

bool DsMap_TryAddReal(int32_t index, const char* key, double real) {
    if (!key) return false;
    DsLock lock;
    if (!g_DsMapPool.Get(index)) return false;
    RValue v;
    InitReal(&v, real);
    // The outcome of the add is dropped: adding "hp" as 5 and then as 7 answers true both times
    // and keeps 5, where DsMap_AddReal answers false the second time.
    AddToMap(index, key, &v);
    return true;
}

bool DsMap_TryAddBool(int32_t index, const char* key, uint8_t b) {
    if (!key) return false;
    DsLock lock;
    if (!g_DsMapPool.Get(index)) return false;
    RValue v{};
    RValue_InitBool(&v, b);
    AddToMap(index, key, &v);
    return true;
}

bool DsMap_AddValue(int32_t index, const char* key, const RValue* value) {
    DsLock lock;
    if (!DsHandle_Check(index, g_DsMapPool)) return false;
    return AddToMap(index, key, value);
}

// The hold ends on return, so a caller that goes on working with the map needs a DsLock of its own
// around the whole sequence.
CDS_Map* DsMap_Get(int32_t index) {
    DsLock lock;
    return g_DsMapPool.Get(index);
}

void DsMap_DestroyIfExists(int32_t index) {
    DsLock lock;
    // Deleting a null pointer does nothing, so an index without a map needs no test.
    delete g_DsMapPool.Take(index);
}

bool Direct_ds_map_add(int32_t index, const RValue* key, const RValue* value) {
    DsLock lock;
    CDS_Map* map = g_DsMapPool.Get(index);
    if (!map) {
        Error_Report("Data structure with index %d, does not exist", index);
        return false;
    }
    return map->Add(key, value);
}

int32_t MapNew(int32_t count, ...) {
    va_list triples;
    va_start(triples, count);
    int32_t index = DsMap_CreateV(count, triples);
    va_end(triples);
    return index;
}

// Putting means adding: with "hp" already at 5, putting 7 answers false and leaves 5.
bool MapPutReal(int32_t index, const char* key, double real) {
    return DsMap_AddReal(index, key, real);
}

bool MapPutText(int32_t index, const char* key, const char* text) {
    return DsMap_AddString(index, key, text);
}

bool MapPutInt64(int32_t index, const char* key, int64_t value) {
    return DsMap_AddInt64(index, key, value);
}

// Goes through the Try form, so a key that is already present also answers true.
bool MapPutBool(int32_t index, const char* key, uint8_t b) {
    return DsMap_TryAddBool(index, key, b);
}

bool MapPutValue(int32_t index, const char* key, const RValue* value) {
    // One hold spans the test and the add, so the map that was found is the one added to.
    DsLock lock;
    if (!DsMap_Get(index)) return false;
    return AddToMap(index, key, value);
}

void MapDelete(int32_t index) {
    DsMap_DestroyIfExists(index);
}

// Builds the script arguments by hand, so that ds_map_add_list checks the list index and marks the
// value as a list; clearing the map then destroys that list with it.
void MapPutList(int32_t index, const char* key, int32_t list) {
    RValue args[3]{};
    InitReal(&args[0], index);
    RValue_InitString(&args[1], key);
    InitReal(&args[2], list);
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    ds_map_add_list(&result, nullptr, nullptr, 3, args);
    RValue_Free(&result);
    // The string is the one argument that needs releasing; the two reals hold nothing.
    RValue_Free(&args[1]);
}

void MapEmpty(int32_t index) {
    DsLock lock;
    if (CDS_Map* map = DsHandle_Check(index, g_DsMapPool)) map->Clear();
}
