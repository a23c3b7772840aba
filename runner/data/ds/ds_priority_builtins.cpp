// The ds_priority built-in functions; none takes DsMutex.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_priority.h"
#include "runner/data/ds/ds_text.h"
#include "runner/data/ds/ds_value.h"

namespace {

// Turns script calls into operations on a priority queue: the handle argument is resolved to a
// container, which then does the work. When no container is found, the function returns without
// touching its result. Calls that name a value first search for its position, and the minimum and
// maximum calls select a position, which is then read or removed at once, before anything can move
// it. The table at the end ties script names to the functions, and the registration call hands it
// to the registry.
CDS_Priority* PriorityArg(RValue* args, int32_t position = 0) {
    return DsArg_Get(args, position, g_DsPriorityPool);
}

// The value of the selected entry; undefined when empty.
void FindSelected(RValue* result, const CDS_Priority* priority, int32_t selected) {
    if (selected >= 0) DsValue_CopyOut(result, &priority->values[selected]);
}

// The selected entry removed and its value moved to the result; the real 0 when empty.
void DeleteSelected(RValue* result, CDS_Priority* priority, int32_t selected) {
    if (selected < 0) {
        DsResult_Real(result, 0);
        return;
    }
    priority->Remove(selected, result);
}

// The container is stored in its slot straight after the index is obtained, since the index alone
// does not reserve a reused slot. Without an index nothing is created and the result is not
// written.
void ds_priority_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    int32_t index = DsPool_NewIndex(&g_DsPriorityPool);
    if (index < 0) return;
    g_DsPriorityPool.slots[index] = new CDS_Priority();
    DsResult_Handle(result, DS_TAG_PRIORITY, index);
}

void ds_priority_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Take empties the slot before the destructor runs, so the pool never points at a container
    // that is being torn down. Deleting null does nothing.
    delete g_DsPriorityPool.Take(DsArg_GetLive(args, 0, g_DsPriorityPool));
}

void ds_priority_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args)) priority->Clear();
}

// The first argument is the destination and the second the source. If either is not found the
// destination keeps its contents, and copying a queue onto itself changes nothing.
void ds_priority_copy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Priority* destination = PriorityArg(args);
    if (!destination) return;
    if (CDS_Priority* source = PriorityArg(args, 1)) destination->Copy(source);
}

// Counts entries, not distinct values: a value added twice counts as 2.
void ds_priority_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args)) DsResult_Real(result, priority->count);
}

void ds_priority_empty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The answer is the real 1 or 0.
    if (CDS_Priority* priority = PriorityArg(args))
        DsResult_Real(result, priority->count == 0 ? 1 : 0);
}

// The value is argument 1 and its priority argument 2. No search is made for an equal value, so
// adding the same one again makes a second entry.
void ds_priority_add(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args)) priority->Add(&args[1], &args[2]);
}

// Where a value was added more than once, only the entry at the lowest position changes. An
// unknown value is ignored, not added.
void ds_priority_change_priority(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Priority* priority = PriorityArg(args);
    if (!priority) return;
    int32_t position = priority->FindValue(&args[1]);
    if (position >= 0) priority->ChangePriority(position, &args[2]);
}

void ds_priority_find_priority(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                               RValue* args) {
    CDS_Priority* priority = PriorityArg(args);
    if (!priority) return;
    int32_t position = priority->FindValue(&args[1]);
    // Copied out, so the entry keeps its priority. For an unknown value the result is not written.
    if (position >= 0) DsValue_CopyOut(result, &priority->priorities[position]);
}

void ds_priority_delete_value(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Priority* priority = PriorityArg(args);
    if (!priority) return;
    int32_t position = priority->FindValue(&args[1]);
    // The null result makes Remove release the value instead of handing it over. One call removes
    // one entry, so a value added twice is still present once.
    if (position >= 0) priority->Remove(position, nullptr);
}

// With priorities 3, 1, 1 this removes position 1, and the last entry moves into that place. On an
// empty queue the selection is -1 and the result is the real 0, unlike the find functions, which
// write nothing.
void ds_priority_delete_min(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args))
        DeleteSelected(result, priority, priority->SelectMin());
}

// Leaves the queue as it is, so repeated calls select the same entry until the contents change.
void ds_priority_find_min(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args))
        FindSelected(result, priority, priority->SelectMin());
}

// With priorities 4, 9, 9 the entry at position 1 goes first, and the next call takes the other 9.
void ds_priority_delete_max(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args))
        DeleteSelected(result, priority, priority->SelectMax());
}

void ds_priority_find_max(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args))
        FindSelected(result, priority, priority->SelectMax());
}

void ds_priority_write(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Priority* priority = PriorityArg(args)) DsText_WritePriority(result, priority);
}

void ds_priority_read(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_Priority* priority = PriorityArg(args);
    if (!priority) return;
    const char* text = Arg_GetString(args, 1);
    // argc is tested first because the third argument is optional and args[2] exists only when it
    // was passed.
    bool legacy = argc > 2 && Arg_GetBool(args, 2);
    DsText_ReadPriority(priority, text, legacy);
}

// The number in each row equals the arguments the function needs, handle included;
// ds_priority_read can take one more.
const BuiltinFunction kPriorityFunctions[] = {
    {"ds_priority_create", ds_priority_create, 0},
    {"ds_priority_destroy", ds_priority_destroy, 1},
    {"ds_priority_clear", ds_priority_clear, 1},
    {"ds_priority_copy", ds_priority_copy, 2},
    {"ds_priority_size", ds_priority_size, 1},
    {"ds_priority_empty", ds_priority_empty, 1},
    {"ds_priority_add", ds_priority_add, 3},
    {"ds_priority_change_priority", ds_priority_change_priority, 3},
    {"ds_priority_find_priority", ds_priority_find_priority, 2},
    {"ds_priority_delete_value", ds_priority_delete_value, 2},
    {"ds_priority_delete_min", ds_priority_delete_min, 1},
    {"ds_priority_find_min", ds_priority_find_min, 1},
    {"ds_priority_delete_max", ds_priority_delete_max, 1},
    {"ds_priority_find_max", ds_priority_find_max, 1},
    {"ds_priority_write", ds_priority_write, 1},
    {"ds_priority_read", ds_priority_read, 2},
};

} // namespace

// The functions and the table are local to this source file, so scripts can reach them only
// through this registration.
void DsPriority_AddBuiltins() {
    Function_AddRows(kPriorityFunctions);
}
