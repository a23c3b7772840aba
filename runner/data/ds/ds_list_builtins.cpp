// The ds_list built-in functions. Only creation and clearing take DsMutex (the clears inside
// destroy and read take it themselves).
#include "runner/data/ds/ds_list_builtins.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_text.h"
#include "runner/data/ds/ds_value.h"

namespace {

// Turns script calls on ds_lists into CDS_List calls. Apart from creation, a handler resolves
// argument 0 to a live list through g_DsListPool, converts the other arguments and lets the list
// do the work; when no list comes back it returns with the result untouched. Mark bits in a stored
// value's kind word tell that its number names a nested map or list, and they are set and tested
// here without changing the number. The handlers reach the runner through one table, which
// DsList_AddBuiltins registers.
CDS_List* ListArg(RValue* args) {
    return DsArg_Get(args, 0, g_DsListPool);
}

// bool of the mark on the value at the position; undefined outside the list.
void IsMarked(RValue* result, RValue* args, uint32_t mark) {
    CDS_List* list = ListArg(args);
    if (!list) return;
    if (const RValue* value = list->Get(Arg_GetInt32(args, 1)))
        DsResult_Bool(result, (value->kind & mark) != 0);
}

// Sets the mark on the value at the position and answers the value; -1 outside the list.
void Mark(RValue* result, RValue* args, uint32_t mark) {
    CDS_List* list = ListArg(args);
    if (!list) return;
    RValue* value = list->Get(Arg_GetInt32(args, 1));
    if (!value) {
        DsResult_Real(result, -1);
        return;
    }
    // Or-ing leaves the other bits of the kind word alone, so the value keeps its own kind and any
    // mark set earlier.
    value->kind |= mark;
    DsValue_CopyOut(result, value);
}

} // namespace

void ds_list_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // Choosing the index and filling its slot happen under one hold, so a second creator cannot be
    // given the same index in between.
    DsLock lock;
    int32_t index = DsPool_NewIndex(&g_DsListPool);
    // The result stays as the caller set it; ListNew relies on this to recognise a failed
    // creation.
    if (index < 0) return;
    g_DsListPool.slots[index] = new CDS_List();
    DsResult_Handle(result, DS_TAG_LIST, index);
}

namespace {

void ds_list_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t index = DsArg_GetIndex(args, 0, g_DsListPool);
    // A negative index means that argument 0 named no list. Otherwise Take hands the list over
    // from the pool and the delete ends it.
    if (index >= 0) delete g_DsListPool.Take(index);
}

void ds_list_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    DsLock lock;
    if (CDS_List* list = ListArg(args)) list->Clear();
}

void ds_list_copy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_List* destination = ListArg(args);
    if (!destination) return;
    // The source is looked up only once the destination is known to exist, so a call with two bad
    // indices stops at the first.
    if (CDS_List* source = DsArg_Get(args, 1, g_DsListPool)) destination->Copy(source);
}

void ds_list_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_List* list = ListArg(args)) DsResult_Real(result, list->Count());
}

void ds_list_empty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Answers a real 1 or 0, whereas the mark tests answer a bool.
    if (CDS_List* list = ListArg(args)) DsResult_Real(result, list->IsEmpty() ? 1 : 0);
}

void ds_list_add(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_List* list = ListArg(args);
    if (!list) return;
    // Arguments 1 to argc - 1 are appended in the order given: a call with a list and 3 values has
    // argc 4 and adds 3.
    for (int32_t i = 1; i < argc; ++i)
        list->Add(&args[i]);
}

void ds_list_insert(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Only the position is converted to an integer; the value goes on as the script passed it,
    // whatever its kind.
    if (CDS_List* list = ListArg(args)) list->Insert(Arg_GetInt32(args, 1), &args[2]);
}

void ds_list_replace(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_List* list = ListArg(args)) list->Replace(Arg_GetInt32(args, 1), &args[2]);
}

void ds_list_delete(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_List* list = ListArg(args)) list->Delete(Arg_GetInt32(args, 1));
}

void ds_list_find_index(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_List* list = ListArg(args)) DsResult_Real(result, list->FindIndex(&args[1]));
}

void ds_list_find_value(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_List* list = ListArg(args);
    if (!list) return;
    // Get yields null outside the list, so such a position leaves the result untouched, where the
    // marking functions answer -1.
    if (const RValue* value = list->Get(Arg_GetInt32(args, 1))) DsValue_CopyOut(result, value);
}

void ds_list_is_map(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IsMarked(result, args, DS_MARK_MAP);
}

void ds_list_is_list(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    IsMarked(result, args, DS_MARK_LIST);
}

void ds_list_mark_as_list(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Mark(result, args, DS_MARK_LIST);
}

void ds_list_mark_as_map(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Mark(result, args, DS_MARK_MAP);
}

void ds_list_sort(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_List* list = ListArg(args)) list->Sort(Arg_GetBool(args, 1));
}

void ds_list_shuffle(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_List* list = ListArg(args)) list->Shuffle();
}

void ds_list_write(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_List* list = ListArg(args)) DsText_WriteList(result, list);
}

void ds_list_read(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_List* list = ListArg(args);
    if (!list) return;
    const char* text = Arg_GetString(args, 1);
    // An absent third argument, 0 and negative numbers all give false; 1 and above select the
    // legacy form.
    bool legacy = argc > 2 && Arg_GetInt32(args, 2) > 0;
    DsText_ReadList(list, text, legacy);
}

void ds_list_set(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_List* list = ListArg(args);
    if (!list) return;
    int32_t position = Arg_GetInt32(args, 1);
    // A negative position is written to the console and the store is dropped without a script
    // error. The two variants below have no such step and hand their position straight to Set.
    if (position < 0) {
        StartupConsole->Output("LIST %d index is negative (%d)\n", Arg_GetInt32(args, 0), position);
        return;
    }
    list->Set(position, &args[2], nullptr);
}

void ds_list_set_post(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The result itself is handed to Set to be filled in, while ds_list_set and ds_list_set_pre
    // pass null there.
    if (CDS_List* list = ListArg(args)) list->Set(Arg_GetInt32(args, 1), &args[2], result);
}

void ds_list_set_pre(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_List* list = ListArg(args);
    // The given value is answered only when Set reports success; otherwise the result stays as it
    // was, so a script can notice a store that did not happen.
    if (list && list->Set(Arg_GetInt32(args, 1), &args[2], nullptr)) *result = args[2];
}

// Pairs script names with handlers. ds_list_add carries -1 as its count and reads argc itself to
// find out how many values came.
const BuiltinFunction kListFunctions[] = {
    {"ds_list_create", ds_list_create, 0},
    {"ds_list_destroy", ds_list_destroy, 1},
    {"ds_list_clear", ds_list_clear, 1},
    {"ds_list_copy", ds_list_copy, 2},
    {"ds_list_size", ds_list_size, 1},
    {"ds_list_empty", ds_list_empty, 1},
    {"ds_list_add", ds_list_add, -1},
    {"ds_list_insert", ds_list_insert, 3},
    {"ds_list_replace", ds_list_replace, 3},
    {"ds_list_delete", ds_list_delete, 2},
    {"ds_list_find_index", ds_list_find_index, 2},
    {"ds_list_find_value", ds_list_find_value, 2},
    {"ds_list_is_map", ds_list_is_map, 2},
    {"ds_list_is_list", ds_list_is_list, 2},
    {"ds_list_mark_as_list", ds_list_mark_as_list, 2},
    {"ds_list_mark_as_map", ds_list_mark_as_map, 2},
    {"ds_list_sort", ds_list_sort, 2},
    {"ds_list_shuffle", ds_list_shuffle, 1},
    {"ds_list_write", ds_list_write, 1},
    {"ds_list_read", ds_list_read, 2},
    {"ds_list_set", ds_list_set, 3},
    {"ds_list_set_post", ds_list_set_post, 3},
    {"ds_list_set_pre", ds_list_set_pre, 3},
};

} // namespace

// The table is private to this source, so this call is how the handlers become known to the
// runner.
void DsList_AddBuiltins() {
    Function_AddRows(kListFunctions);
}
