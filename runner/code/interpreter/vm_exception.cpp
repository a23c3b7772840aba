// Interpreter exceptions: try records hooked on frames, the pending exception, the unwinder over
// frames and contexts, ReferenceErrors, and the exception built-ins.
#include "runner/code/interpreter/vm_exception.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"

#include <cstdio>
#include <cstdlib>
#include <string>

VMExceptionState g_VMException{};

namespace {

void FatalFrame() {
    std::fprintf(stderr, "VM frame without its mark 0xAABBCCDD\n");
    std::abort();
}

VMFrame* Previous(VMContext* ctx, VMFrame* frame) {
    return frame->previous < 0 ? nullptr
                               : reinterpret_cast<VMFrame*>(ctx->StackTop() - frame->previous);
}

void SetPending(const RValue* value) {
    RValue copy{};
    RValue_CopyInto(&copy, value);
    RValue_Free(&g_VMException.pending);
    std::memcpy(static_cast<void*>(&g_VMException.pending), &copy, 16);
    g_VMException.pendingSet = true;
}

// The struct's member "callstack" when it is a string.
const char* Callstack(const RValue* value) {
    if (value->Kind() != VALUE_OBJECT || !value->pObj) return nullptr;
    const int32_t id = Variable_FindSlot("callstack");
    const RValue* member = id < 0 ? nullptr : value->pObj->FindOwnVar(id);
    return member && member->Kind() == VALUE_STRING ? RValue_GetText(member) : nullptr;
}

void try_hook(RValue*, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    VMContext* ctx = g_VMCurrentContext;
    if (!ctx || !ctx->frame || argc < 2) return;
    if (ctx->frame->magic != VM_FRAME_MAGIC) FatalFrame();
    // Only a hook the code check saw resumes where the stack is known.
    const int32_t catchTarget = Arg_GetInt32(args, 0);
    const int32_t finallyTarget = Arg_GetInt32(args, 1);
    if (!ctx->buffer || !ctx->buffer->HookAllowed(ctx->currentInstruction, catchTarget, finallyTarget)) {
        VM_RuntimeError(ctx, nullptr, "@@try_hook@@ :: Execution Error - the try was not checked with its code");
        return;
    }
    auto* record = static_cast<TryRecord*>(MM_ALLOC(sizeof(TryRecord), true));
    record->previous = ctx->frame->tries;
    record->self = self;
    record->other = other;
    record->stackPosition =
        int32_t(ctx->StackTop() - (reinterpret_cast<uint8_t*>(args) + 32 + ctx->callShift));
    record->catchTarget = catchTarget;
    record->finallyTarget = finallyTarget;
    record->argc = ctx->argc;
    record->argsPosition = int32_t(ctx->StackTop() - reinterpret_cast<uint8_t*>(ctx->args));
    record->ownerDepth = GCOwner_Count() - 1;
    ctx->frame->tries = record;
}

void try_unhook(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    VMContext* ctx = g_VMCurrentContext;
    if (!ctx || !ctx->frame || !ctx->frame->tries) return;
    TryRecord* record = ctx->frame->tries;
    ctx->self = record->self;
    ctx->other = record->other;
    ctx->frame->tries = record->previous;
    MM_FREE(record);
}

void throw_value(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValue undefined{};
    undefined.kind = VALUE_UNDEFINED;
    VM_Throw(argc > 0 ? &args[0] : &undefined);
}

void finish_catch(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    g_VMException.pendingSet = false;
    g_VMException.catching = nullptr;
}

void finish_finally(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    if (!g_VMException.pendingSet) return;
    RValue_Free(result);
    RValue_CopyInto(result, &g_VMException.pending);
    Exception_Unwind();
}

void report_failure(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    Error_Report("%s", argc > 0 ? Arg_GetString(args, 0) : "");
}

const BuiltinFunction kRows[] = {
    {"@@try_hook@@", try_hook, 2},     {"@@try_unhook@@", try_unhook, 0},
    {"@@throw@@", throw_value, 1},     {"@@finish_catch@@", finish_catch, 0},
    {"@@finish_finally@@", finish_finally, 0},
    {"$FAIL", report_failure, 1},      {"$ERROR", report_failure, 1},
    {"ERROR", report_failure, 1},      {"testFailed", report_failure, 1},
};

} // namespace

void VM_FreeTryRecords(TryRecord* head) {
    while (head) {
        TryRecord* previous = head->previous;
        MM_FREE(head);
        head = previous;
    }
}

// The try record that decides for the context: the first one on its frames from the current
// frame outward. *unit is the buffer of the unit that frame runs: the context's own for the
// current frame, else the one saved in the frame just inside it.
TryRecord* DecidingRecord(VMContext* ctx, int32_t* target, VMBuffer** unit = nullptr) {
    VMBuffer* running = ctx->buffer;
    for (VMFrame* frame = ctx->frame; frame; frame = Previous(ctx, frame)) {
        if (frame->magic != VM_FRAME_MAGIC) FatalFrame();
        TryRecord* record = frame->tries;
        if (!record) {
            running = frame->buffer;
            continue;
        }
        *target = record->catchTarget != -1 ? record->catchTarget : record->finallyTarget;
        if (*target == -1) return nullptr;
        if (unit) *unit = running;
        return record;
    }
    return nullptr;
}

namespace {

// Notes the failing step and pops the context's frames down to the one holding `record` (all
// of them for none), releasing the items each leaves below `high`.
void PopToRecord(VMContext* ctx, const TryRecord* record, const uint8_t* high) {
    ctx->failedUnit = ctx->buffer;
    ctx->failedAt = ctx->currentInstruction;
    ctx->failedBase = ctx->StackBase();
    while ((!record || ctx->frame->tries != record) && ctx->callDepth > 0) {
        VM_PopFrame(ctx);
        VM_ReleaseOperands(ctx->buffer, VM_InstructionBefore(ctx, ctx->pc), ctx->StackBase(),
                           ctx->stack, high);
    }
}

} // namespace

bool VM_HasTryHandler() {
    int32_t target = -1;
    for (VMContext* ctx = g_VMCurrentContext; ctx; ctx = ctx->outer)
        if (DecidingRecord(ctx, &target)) return true;
    return false;
}

void VM_Throw(const RValue* value) {
    SetPending(value);
    Exception_Unwind();
}

// Frames are popped only once a handler is known to exist, so a search that finds none leaves
// every context as it was.
void Exception_Unwind() {
    VMContext* found = nullptr;
    TryRecord* record = nullptr;
    int32_t target = -1;
    for (VMContext* ctx = g_VMCurrentContext; ctx && !found; ctx = ctx->outer) {
        VMBuffer* unit = nullptr;
        record = DecidingRecord(ctx, &target, &unit);
        if (record && unit && unit->indexMap && target >= 0 && target < unit->length && target % 4 == 0 &&
            unit->indexMap[target / 4] >= 0)
            found = ctx;
    }
    if (found) {
        // The failing step of each context gives back its items when it has returned; the
        // frames left give back what they pushed after the try began, the contexts left all.
        for (VMContext* ctx = g_VMCurrentContext; ctx != found; ctx = ctx->outer)
            PopToRecord(ctx, nullptr, ctx->StackTop());
        uint8_t* resumeStack = found->StackTop() - record->stackPosition;
        PopToRecord(found, record, resumeStack);
        g_VMException.inFlight = true;
        VM_Jump(found, target);
        found->currentInstruction = target;
        g_VMException.catching = found;
        g_VMException.resumeStack = resumeStack;
        g_VMException.resumeArgc = record->argc;
        g_VMException.resumeArgs = reinterpret_cast<RValue*>(found->StackTop() - record->argsPosition);
        g_VMException.resumeOwnerDepth = record->ownerDepth;
        return;
    }
    g_VMException.inFlight = false;
    const RValue* value = &g_VMException.pending;
    if (VVLFCException_Is(value)) throw VVLFCException(value);
    RValue text{};
    text.kind = VALUE_UNDEFINED;
    JS_ToString(&text, value);
    const char* t = RValue_GetText(&text);
    if (t) {
        std::string copy = t;
        RValue_Free(&text);
        if (const char* stack = Callstack(value))
            Error_Report("Unable to find a handler for exception %s\n%s\n", copy.c_str(), stack);
        else
            Error_Report("Unable to find a handler for exception %s\n", copy.c_str());
        return;
    }
    RValue_Free(&text);
}

void JS_CreateError(const char* name, VVObjectBase* prototype, RValue* result, int32_t argc,
                    RValue* args) {
    JS_CreateObject(result);
    VVObjectBase* e = result->pObj;
    e->className = "Error";
    e->prototype = prototype;
    const char* message = argc > 0 ? RValue_GetText(&args[0]) : nullptr;
    e->AddString("message", message ? message : "", 0);
    e->AddString("name", name, 0);
    e->AddString("callstack", "", 0);
}

void JS_ThrowReferenceError(const char* text) {
    RValue message{};
    RValue_InitString(&message, text);
    RValue error{};
    JS_CreateError("ReferenceError", nullptr, &error, 1, &message);
    SetPending(&error);
    RValue_Free(&error);
    RValue_Free(&message);
    Exception_Unwind();
}

void VM_AddExceptionFunctions() {
    Function_AddRows(kRows);
}
