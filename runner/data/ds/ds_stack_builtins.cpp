// The ds_stack built-in functions; none takes DsMutex.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/ds/ds_handle.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_stack.h"
#include "runner/data/ds/ds_text.h"
#include "runner/data/ds/ds_value.h"

namespace {

// Gives scripts their stack functions over g_DsStackPool. A handler resolves its handle first and
// returns without setting a result when there is no stack behind it; create and destroy deal with
// the pool directly. Values then travel between the argument array, the CDS_Stack and the result,
// while the text form is left to DsText. The table at the end binds the names and is handed over
// by DsStack_AddBuiltins.
CDS_Stack* StackArg(RValue* args, int32_t position = 0) {
    return DsArg_Get(args, position, g_DsStackPool);
}

void ds_stack_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    int32_t index = DsPool_NewIndex(&g_DsStackPool);
    // A negative index ends the call before anything is allocated, with the result unset.
    if (index < 0) return;
    g_DsStackPool.slots[index] = new CDS_Stack();
    DsResult_Handle(result, DS_TAG_STACK, index);
}

void ds_stack_destroy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Taking the pointer out of the pool comes before the delete, so the destructor runs on a
    // stack the pool has already given up.
    delete g_DsStackPool.Take(DsArg_GetLive(args, 0, g_DsStackPool));
}

void ds_stack_clear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Stack* stack = StackArg(args)) stack->Clear();
}

void ds_stack_copy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Stack* destination = StackArg(args);
    if (!destination) return;
    // The destination is args[0] and the source args[1]; if either is missing, nothing is copied.
    if (CDS_Stack* source = StackArg(args, 1)) destination->Copy(source);
}

void ds_stack_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Stack* stack = StackArg(args)) DsResult_Real(result, stack->count);
}

void ds_stack_empty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Stack* stack = StackArg(args)) DsResult_Real(result, stack->count == 0 ? 1 : 0);
}

void ds_stack_push(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_Stack* stack = StackArg(args);
    if (!stack) return;
    // Values are pushed from left to right, so the last argument ends on top: pushing 1, 2, 3
    // makes 3 the next one popped.
    for (int32_t i = 1; i < argc; ++i)
        stack->Push(&args[i]);
}

void ds_stack_pop(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Pop leaves the result alone when the stack is empty, and its false is not passed on.
    if (CDS_Stack* stack = StackArg(args)) stack->Pop(result);
}

void ds_stack_top(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CDS_Stack* stack = StackArg(args);
    if (!stack) return;
    // The copy leaves the value on the stack, where pop would remove it; an empty stack gives null
    // and no result.
    if (const RValue* top = stack->Top()) DsValue_CopyOut(result, top);
}

void ds_stack_write(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (CDS_Stack* stack = StackArg(args)) DsText_WriteStack(result, stack);
}

void ds_stack_read(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    CDS_Stack* stack = StackArg(args);
    if (!stack) return;
    const char* text = Arg_GetString(args, 1);
    // The third argument is optional and counts as the legacy flag only when above 0.
    bool legacy = argc > 2 && Arg_GetInt32(args, 2) > 0;
    DsText_ReadStack(stack, text, legacy);
}

const BuiltinFunction kStackFunctions[] = {
    {"ds_stack_create", ds_stack_create, 0}, {"ds_stack_destroy", ds_stack_destroy, 1},
    {"ds_stack_clear", ds_stack_clear, 1},   {"ds_stack_copy", ds_stack_copy, 2},
    {"ds_stack_size", ds_stack_size, 1},     {"ds_stack_empty", ds_stack_empty, 1},
    {"ds_stack_push", ds_stack_push, -1},    {"ds_stack_pop", ds_stack_pop, 1},
    {"ds_stack_top", ds_stack_top, 1},       {"ds_stack_write", ds_stack_write, 1},
    {"ds_stack_read", ds_stack_read, 2},
};

} // namespace

void DsStack_AddBuiltins() {
    Function_AddRows(kStackFunctions);
}
