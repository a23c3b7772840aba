// The ds_map built-in functions. Every one runs under DsMutex from its first step to its last.
#include "runner/data/ds/ds_map_builtins.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "runner/core/values/script_array.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_text.h"
#include "runner/data/ds/ds_value.h"

#include <cstring>

namespace {

// Exposes CDS_Map to scripts. A handler takes DsMutex, resolves argument 0 to a live map, calls
// the map and converts the outcome: success flags and sizes become reals, mark tests bools, and
// stored keys and values go out through DsValue_CopyOut. When there is no map, or no entry to
// read, the result is left as it came in. Nested lists and maps are stored as their index value
// with a mark in the top bits of the kind word, which the mark tests read and by which clearing
// finds the containers to destroy.
CDS_Map* MapArg(RValue* args) {
    return DsArg_Get(args, 0, g_DsMapPool);
}

// A borrowed view of the value with its top four kind bits replaced by the mark.
void Marked(RValue* marked, const RValue* value, uint32_t mark) {
    // A raw byte copy takes no reference on what the value points to, so the view must not be
    // released and must not outlive the original. The map makes its own copy when it stores the
    // view.
    std::memcpy(static_cast<void*>(marked), value, sizeof(RValue));
    // Kind word 0x80000005 keeps the 5 and has its leading 8 replaced by the mark, so a mark from
    // an earlier container does not linger.
    marked->kind = (value->kind & 0x0FFFFFFFu) | mark;
}

void AddNested(RValue* result, RValue* args, const DsPoolBase& nestedPool, uint32_t mark) {
    CDS_Map* map = MapArg(args);
    if (!map) return;
    int32_t nested =
        Arg_GetHandle(args, 2, nestedPool.tag, nestedPool.count, nestedPool.slots, false, false);
    // Ends with the result untouched, which a script can tell from the 0 answered for a key that
    // is already present.
    if (!nestedPool.IsLive(nested)) return;
    RValue value;
    Marked(&value, &args[2], mark);
    DsResult_Real(result, map->Add(&args[1], &value) ? 1 : 0);
}

void ReplaceNested(RValue* result, RValue* args, const RValue* value) {
    CDS_Map* map = MapArg(args);
    // The value is stored in both cases; 1 says that the key existed, 0 that a new entry was made.
    if (map) DsResult_Real(result, map->Replace(&args[1], value) ? 1 : 0);
}

// bool of the mark on the key's stored value; undefined for an absent key.
void IsMarked(RValue* result, RValue* args, uint32_t mark) {
    CDS_Map* map = MapArg(args);
    if (!map) return;
    if (const CDS_MapEntry* entry = map->Find(&args[1]))
        DsResult_Bool(result, (entry->value.kind & mark) != 0);
}

// Takes a null entry as well, so the four look-up handlers can pass on the end of the map or an
// absent key without a test of their own.
void CopyKey(RValue* result, const CDS_MapEntry* entry) {
    if (entry) DsValue_CopyOut(result, &entry->key);
}

// Given an array in argument 1, appends to it: an array of length 3 and a map of 2 entries fill
// positions 3 and 4. Without one, a new array is filled from 0.
void ToArray(RValue* result, VVObjectBase* self, int32_t argc, RValue* args, bool keys) {
    CDS_Map* map = MapArg(args);
    if (!map) return;
    int32_t position = 0;
    if (argc >= 2) {
        if (args[1].Kind() != VALUE_ARRAY) {
            Error_Report("expected array got %s\n", RValue_KindName(&args[1]));
            return;
        }
        *result = args[1];
        // An array value without storage counts as empty, so writing starts at 0.
        position = result->pRefArray ? result->pRefArray->length : 0;
    } else {
        // The length is set once from the map's size, so the writes below land inside the array.
        Array_SetLength(Array_MakeNew(result), map->Size());
    }
    // Keys and values come in the same order, so two arrays taken from an unchanged map match
    // position by position.
    map->ForEach([&](const CDS_MapEntry* entry) {
        RValue_SetIndexed(result, keys ? &entry->key : &entry->value, self, position++);
    });
}

} // namespace

void ds_map_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    DsLock lock;
    int32_t buckets = CDS_Map::kDefaultBuckets;
    if (argc == 1) {
        int32_t asked = Arg_GetInt32(args, 0);
        // A request of 0 or less keeps the default of 256 buckets.
        if (asked >= 1) buckets = asked;
    }
    // The index is chosen and its slot filled under the same hold, so no other creator can receive
    // it in between.
    int32_t index = DsPool_NewIndex(&g_DsMapPool);
    if (index < 0) return;
    g_DsMapPool.slots[index] = new CDS_Map(buckets);
    DsResult_Handle(result, DS_TAG_MAP, index);
}

void ds_map_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    int32_t index = DsArg_GetIndex(args, 0, g_DsMapPool);
    // The destructor clears the map, which takes the mutex a second time inside this hold and
    // destroys nested containers as well.
    if (index >= 0) delete g_DsMapPool.Take(index);
}

void ds_map_add_list(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    AddNested(result, args, g_DsListPool, DS_MARK_LIST);
}

namespace {

void ds_map_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    if (CDS_Map* map = MapArg(args)) map->Clear();
}

void ds_map_copy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    CDS_Map* destination = MapArg(args);
    if (!destination) return;
    // The source is resolved only after the destination proved to be a map.
    if (CDS_Map* source = DsArg_Get(args, 1, g_DsMapPool)) destination->Copy(source);
}

void ds_map_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    if (CDS_Map* map = MapArg(args)) DsResult_Real(result, map->Size());
}

void ds_map_empty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    if (CDS_Map* map = MapArg(args)) DsResult_Real(result, map->IsEmpty() ? 1 : 0);
}

void ds_map_add(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // A present key keeps its value and answers 0; overwriting is the business of ds_map_set and
    // ds_map_replace.
    if (CDS_Map* map = MapArg(args)) DsResult_Real(result, map->Add(&args[1], &args[2]) ? 1 : 0);
}

void ds_map_set(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // Overwrites a present key or adds a new one. A key kind that the map refuses is reported by
    // Set, and nothing is stored.
    if (CDS_Map* map = MapArg(args)) map->Set(&args[1], &args[2], nullptr);
}

void ds_map_set_pre(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    CDS_Map* map = MapArg(args);
    if (!map) return;
    *result = args[2];
    // The given value is already in the result at this point, so it is answered even when Set
    // refuses the key.
    map->Set(&args[1], &args[2], nullptr);
}

void ds_map_set_post(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // Set fills the result with the value stored before: with "hp" at 5, setting 7 answers 5. For
    // a new key it answers the 7, and for a refused key the result stays untouched.
    if (CDS_Map* map = MapArg(args)) map->Set(&args[1], &args[2], result);
}

void ds_map_add_map(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    AddNested(result, args, g_DsMapPool, DS_MARK_MAP);
}

void ds_map_replace(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    ReplaceNested(result, args, &args[2]);
}

void ds_map_replace_list(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // Settles a bad map before the list index is looked at; ReplaceNested then resolves the map
    // again for the store.
    if (!MapArg(args)) return;
    if (!g_DsListPool.IsLive(Arg_GetInt32(args, 2))) {
        Error_Report("Invalid list index for value");
        return;
    }
    RValue value;
    Marked(&value, &args[2], DS_MARK_LIST);
    ReplaceNested(result, args, &value);
}

void ds_map_replace_map(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // The comparison below needs the index itself, which MapArg does not give.
    int32_t index =
        Arg_GetHandle(args, 0, DS_TAG_MAP, g_DsMapPool.count, g_DsMapPool.slots, false, false);
    if (!g_DsMapPool.IsLive(index)) return;
    int32_t nested = Arg_GetInt32(args, 2);
    // The map's own index names a live map and would pass the test below, so it has to be turned
    // away here.
    if (nested == index) {
        Error_Report("Unable to use same map for replace");
        return;
    }
    if (!g_DsMapPool.IsLive(nested)) {
        Error_Report("Invalid map index for value");
        return;
    }
    RValue value;
    Marked(&value, &args[2], DS_MARK_MAP);
    // The marked view borrows from args[2], which stays alive for the whole call.
    ReplaceNested(result, args, &value);
}

void ds_map_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // An absent key is no error; the map just stays as it is.
    if (CDS_Map* map = MapArg(args)) map->Delete(&args[1]);
}

void ds_map_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // Answers 1 even when the stored value is undefined, a case that ds_map_find_value cannot tell
    // from an absent key.
    if (CDS_Map* map = MapArg(args)) DsResult_Real(result, map->Exists(&args[1]) ? 1 : 0);
}

void ds_map_keys_to_array(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc,
                          RValue* args) {
    DsLock lock;
    ToArray(result, self, argc, args, true);
}

void ds_map_values_to_array(RValue* result, VVObjectBase* self, VVObjectBase*, int32_t argc,
                            RValue* args) {
    DsLock lock;
    ToArray(result, self, argc, args, false);
}

void ds_map_find_value(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    CDS_Map* map = MapArg(args);
    if (!map) return;
    if (const CDS_MapEntry* entry = map->Find(&args[1])) DsValue_CopyOut(result, &entry->value);
}

void ds_map_is_map(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    IsMarked(result, args, DS_MARK_MAP);
}

void ds_map_is_list(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    IsMarked(result, args, DS_MARK_LIST);
}

void ds_map_find_previous(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // The first key and an absent key both leave the result untouched; ds_map_exists tells them
    // apart.
    if (CDS_Map* map = MapArg(args)) CopyKey(result, map->FindPrevious(&args[1]));
}

void ds_map_find_next(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // Starting from ds_map_find_first and passing back the key just received visits the entries in
    // order. The key is looked up anew at each step, so deleting it before asking for the next one
    // ends the walk.
    if (CDS_Map* map = MapArg(args)) CopyKey(result, map->FindNext(&args[1]));
}

void ds_map_find_first(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    if (CDS_Map* map = MapArg(args)) CopyKey(result, map->FindFirst());
}

void ds_map_find_last(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    if (CDS_Map* map = MapArg(args)) CopyKey(result, map->FindLast());
}

void ds_map_write(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    // The text is built under the mutex, so other code that takes it cannot change the map halfway
    // through.
    if (CDS_Map* map = MapArg(args)) DsText_WriteMap(result, map);
}

void ds_map_read(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    DsLock lock;
    CDS_Map* map = MapArg(args);
    if (!map) return;
    // The legacy flag is read and has no effect on maps.
    if (argc > 2) Arg_GetInt32(args, 2);
    DsText_ReadMap(map, Arg_GetString(args, 1));
}

// Pairs script names with handlers. The two array functions carry -1 as their count, and ToArray
// reads argc to see whether a target array was passed.
const BuiltinFunction kMapFunctions[] = {
    {"ds_map_create", ds_map_create, 0},
    {"ds_map_destroy", ds_map_destroy, 1},
    {"ds_map_clear", ds_map_clear, 1},
    {"ds_map_copy", ds_map_copy, 2},
    {"ds_map_size", ds_map_size, 1},
    {"ds_map_empty", ds_map_empty, 1},
    {"ds_map_add", ds_map_add, 3},
    {"ds_map_set", ds_map_set, 3},
    {"ds_map_set_pre", ds_map_set_pre, 3},
    {"ds_map_set_post", ds_map_set_post, 3},
    {"ds_map_add_list", ds_map_add_list, 3},
    {"ds_map_add_map", ds_map_add_map, 3},
    {"ds_map_replace", ds_map_replace, 3},
    {"ds_map_replace_list", ds_map_replace_list, 3},
    {"ds_map_replace_map", ds_map_replace_map, 3},
    {"ds_map_delete", ds_map_delete, 2},
    {"ds_map_exists", ds_map_exists, 2},
    {"ds_map_keys_to_array", ds_map_keys_to_array, -1},
    {"ds_map_values_to_array", ds_map_values_to_array, -1},
    {"ds_map_find_value", ds_map_find_value, 2},
    {"ds_map_is_map", ds_map_is_map, 2},
    {"ds_map_is_list", ds_map_is_list, 2},
    {"ds_map_find_previous", ds_map_find_previous, 2},
    {"ds_map_find_next", ds_map_find_next, 2},
    {"ds_map_find_first", ds_map_find_first, 1},
    {"ds_map_find_last", ds_map_find_last, 1},
    {"ds_map_write", ds_map_write, 1},
    {"ds_map_read", ds_map_read, 2},
};

} // namespace

// The table is private to this source, so the runner learns of the handlers through this call.
void DsMap_AddBuiltins() {
    Function_AddRows(kMapFunctions);
}
