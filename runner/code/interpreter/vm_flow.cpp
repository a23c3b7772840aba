// Calls, returns and branches: b, bt, bf, call (immediate and callv forms), ret, exit, and the
// routines that enter and leave a bytecode script inside the running context.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/compiled/target_instances.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_chain.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_frame.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/code/objects/script_object_functions.h"
#include "runner/code/objects/script_ref_call.h"
#include "runner/code/objects/script_statics.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/system/console.h"
#include "runner/core/system/profiler_marker.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kScriptBase = 100000;
constexpr int32_t kExtensionBase = 500000;
constexpr int32_t kScriptFromArgument = 499999;

int32_t Distance(VMContext* ctx, const void* p) {
    return int32_t(ctx->StackTop() - static_cast<const uint8_t*>(p));
}

void BranchTo(uint32_t word, VMContext* ctx) {
    VM_Jump(ctx, ctx->currentInstruction + VM_BranchOffset(word) * 4);
}

// Stores the result in the deepest argument slot; the new stack pointer.
uint8_t* StoreResult(uint8_t* args, int32_t argc, RValue* result) {
    uint8_t* slot = args + 16 * argc - 16;
    std::memcpy(slot, static_cast<void*>(result), 16);
    return slot;
}

uint8_t* CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMContext* ctx) {
    const BuiltinFunction* row = Builtin_Row(index);
    if (!row || !row->handler)
        return VM_RuntimeError(ctx, sp, "attempting to call invalid function with script index %d", index);
    if (argc == 0 && !VM_Reserve(ctx, &sp, 16)) return sp;
    const ProfilerScope profiled(PROFILER_BUILTIN, uint32_t(index));
    const BuiltinFunction* savedRow = g_CurrentBuiltin;
    g_CurrentBuiltin = row;
    StackTraceRecord record;
    StackTrace_Push(&record, row->name, -1);
    GCOwner_Push(nullptr);
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    auto* args = reinterpret_cast<RValue*>(sp);
    // Called with fewer arguments than its row names, the built-in reads the missing ones as
    // undefined, not past the caller's values (the call's own record lies there).
    try {
        Builtin_RunRow(row, &result, ctx->self, ctx->other, argc, args);
    } catch (...) {
        GCOwner_Pop(1);
        StackTrace_Pop(&record);
        g_CurrentBuiltin = savedRow;
        g_VMCurrentContext = ctx;
        RValue_Free(&result);
        throw;
    }
    GCOwner_Pop(1);
    StackTrace_Pop(&record);
    g_CurrentBuiltin = savedRow;
    g_VMCurrentContext = ctx;
    // The arguments are released also when an exception is in flight: the pending exception
    // holds its own copy, and the catch resumes above them.
    VM_ReleaseArgs(args, argc);
    if (g_VMException.inFlight) {
        RValue_Free(&result);
        return sp;
    }
    return StoreResult(sp, argc, &result);
}

// A script with a compiled entry point, called from bytecode with the arguments on the stack.
uint8_t* CallCompiled(CScript* script, int32_t argc, uint8_t* sp, VMContext* ctx) {
    if (argc == 0 && !VM_Reserve(ctx, &sp, 16)) return sp;
    auto* args = reinterpret_cast<RValue*>(sp);
    std::vector<RValue*> pointers(size_t(argc) + 1);
    for (int32_t i = 0; i < argc; ++i)
        pointers[size_t(i)] = &args[i];
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    RValue* savedArgs = g_CurrentArguments;
    const int32_t savedArgc = g_CurrentArgumentCount;
    g_CurrentArguments = args;
    g_CurrentArgumentCount = argc;
    try {
        script->entry->function.script(ctx->self, ctx->other, &result, argc, pointers.data());
    } catch (...) {
        g_CurrentArguments = savedArgs;
        g_CurrentArgumentCount = savedArgc;
        g_VMCurrentContext = ctx;
        RValue_Free(&result);
        throw;
    }
    g_CurrentArguments = savedArgs;
    g_CurrentArgumentCount = savedArgc;
    g_VMCurrentContext = ctx;
    VM_ReleaseArgs(args, argc);
    return StoreResult(sp, argc, &result);
}

uint8_t* CallScriptIndex(int32_t index, int32_t argc, uint8_t* sp, VMContext* ctx) {
    CScript* script = Script_Data(index);
    if (!script) return VM_RuntimeError(ctx, sp, "call to non-existent script\n");
    if (script->code && script->code->buffer) return VM_CallScript(script, argc, sp, ctx, nullptr, ctx->self);
    if (script->entry && script->entry->function.script) return CallCompiled(script, argc, sp, ctx);
    // A script without code: undefined in place of its arguments.
    if (argc == 0 && !VM_Reserve(ctx, &sp, 16)) return sp;
    VM_ReleaseArgs(reinterpret_cast<RValue*>(sp), argc);
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    return StoreResult(sp, argc, &result);
}

// A native extension function: its result (undefined when no function has the id) replaces the
// arguments.
uint8_t* CallExtension(int32_t id, int32_t argc, uint8_t* sp, VMContext* ctx) {
    if (argc == 0 && !VM_Reserve(ctx, &sp, 16)) return sp;
    auto* args = reinterpret_cast<RValue*>(sp);
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    try {
        Extension_Call(ctx->self, ctx->other, id, argc, args, &result);
    } catch (...) {
        g_VMCurrentContext = ctx;
        RValue_Free(&result);
        throw;
    }
    g_VMCurrentContext = ctx;
    VM_ReleaseArgs(args, argc);
    return StoreResult(sp, argc, &result);
}

uint8_t* CallIndex(int32_t index, int32_t argc, uint8_t* sp, VMContext* ctx) {
    if (argc < 0 || !VM_Need(ctx, sp, uint32_t(argc) * 16)) return sp;
    if (index >= 0 && index < kScriptBase) return CallBuiltin(index, argc, sp, ctx);
    if (index == kScriptFromArgument) {
        if (argc < 1) return VM_RuntimeError(ctx, sp, "call to non-existent script\n");
        RValue first;
        VM_LoadValue(&first, sp);
        const int32_t target = RValue_ToInt32(&first);
        RValue_Free(&first);
        // The callee's arguments start at the second; its result lands in the deepest slot.
        if (argc == 1) {
            VM_SetUndefined(sp);
            return CallIndex(target, 0, sp + 16, ctx);
        }
        return CallIndex(target, argc - 1, sp + 16, ctx);
    }
    if (index >= kScriptBase && index <= kExtensionBase) return CallScriptIndex(index - kScriptBase, argc, sp, ctx);
    if (index > kExtensionBase) return CallExtension(index - kExtensionBase, argc, sp, ctx);
    return VM_RuntimeError(ctx, sp, "attempting to call invalid function with script index %d", index);
}

// A call that ends without calling: callee, target and arguments are released and the call's
// result is undefined, so the stack holds what a call leaves.
uint8_t* Abandon(uint8_t* sp, int32_t argc) {
    VM_ReleaseArgs(reinterpret_cast<RValue*>(sp), argc + 2);
    return sp + 16 + size_t(argc) * 16;
}

// A count a member of the object holds; 0 when it holds no number. Bounded, as it sizes stack.
int32_t MemberCount(VVObjectBase* object, const char* name) {
    RValue v;
    JS_GetProperty(object, &v, name);
    const uint32_t kind = v.Kind();
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL)
        return 0;
    return std::clamp(RValue_ToInt32(&v), 0, 0xFFFF);
}

// A bound function's "[[BoundArgs]]" (an array-like object) go in front of the call's arguments,
// below them on the stack, so the call's result slot stays where the arguments end. False when
// the stack cannot grow.
bool PlaceBoundArgs(CScriptRef* ref, uint8_t** args, int32_t* argc, VMContext* ctx) {
    RValue held;
    JS_GetProperty(ref, &held, "[[BoundArgs]]");
    if (held.Kind() != VALUE_OBJECT || !held.pObj) return true;
    VVObjectBase* bound = held.pObj;
    const int32_t count = MemberCount(bound, "length");
    if (count == 0) return true;
    if (!VM_Reserve(ctx, args, uint32_t(count) * 16)) return false;
    *args -= count * 16;
    for (int32_t i = 0; i < count; ++i) {
        RValue element, copy;
        JS_GetProperty(bound, &element, std::to_string(i).c_str());
        if (element.Kind() == VALUE_UNSET) {
            VM_SetUndefined(*args + 16 * i);
            continue;
        }
        RValue_CopyInto(&copy, &element);
        VM_StoreValue(*args + 16 * i, &copy);
    }
    *argc += count;
    return true;
}

// A bytecode function gets at least as many arguments as its "length": the given ones move down
// and the missing ones are undefined. False when the stack cannot grow.
bool PadToLength(CScriptRef* ref, uint8_t** args, int32_t* argc, VMContext* ctx) {
    const int32_t length = MemberCount(ref, "length");
    if (length <= *argc) return true;
    const int32_t missing = length - *argc;
    if (!VM_Reserve(ctx, args, uint32_t(missing) * 16)) return false;
    std::memmove(*args - missing * 16, *args, size_t(*argc) * 16);
    *args -= missing * 16;
    for (int32_t i = *argc; i < length; ++i)
        VM_SetUndefined(*args + 16 * i);
    *argc = length;
    return true;
}

// The self of a call of a function value: its bound self; else by the target, an object or a
// pointer itself, a reference the first instance it selects (the current self when it selects
// none, and *missing is set), a number the current self, and anything else no self.
VVObjectBase* CallSelf(const CScriptRef* ref, const RValue* target, const VMContext* ctx,
                       bool* missing) {
    if (ref->boundSelf.Kind() == VALUE_OBJECT && ref->boundSelf.pObj) return ref->boundSelf.pObj;
    switch (target->Kind()) {
    case VALUE_OBJECT:
    case VALUE_PTR:
        return target->pObj;
    case VALUE_REF:
        if (VVObjectBase* first = Instance_FirstOfTarget(ctx->self, ctx->other, target->v32))
            return first;
        *missing = true;
        return ctx->self;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        return ctx->self;
    default:
        return nullptr;
    }
}

// callv: the callee value on top, then the target, then the arguments.
uint8_t* CallValue(int32_t argc, uint8_t* sp, VMContext* ctx) {
    if (argc < 0 || !VM_Need(ctx, sp, 32 + uint32_t(argc) * 16)) return sp;
    // AlignedCall put the call's values on their alignment.
    RValue* callee = reinterpret_cast<RValue*>(sp);
    RValue* target = reinterpret_cast<RValue*>(sp + 16);
    uint8_t* args = sp + 32;
    RValue function{};
    function.kind = VALUE_UNDEFINED;
    switch (callee->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        const int32_t index = RValue_ToInt32(callee);
        if (!((index >= 0 && index < Builtin_Count()) || (index >= kScriptBase && Script_Exists(index)))) {
            Error_Report("attempting to call invalid function with script index %d", index);
            return Abandon(sp, argc);
        }
        RValue made[2]{};
        made[0].kind = VALUE_UNDEFINED;
        made[1].val = index;
        made[1].kind = VALUE_REAL;
        method(&function, ctx->self, ctx->other, 2, made);
        break;
    }
    case VALUE_OBJECT:
        RValue_CopyInto(&function, callee);
        break;
    case VALUE_UNSET:
        VM_ThrowReferenceError(ctx, "Invalid callv target");
        return Abandon(sp, argc);
    default:
        if (!g_VMBadRefsIgnored) Error_Report("Invalid callv target #2");
        return Abandon(sp, argc);
    }
    if (function.Kind() != VALUE_OBJECT || !function.pObj || function.pObj->kind != OBJECT_KIND_SCRIPTREF) {
        RValue_Free(&function);
        if (!g_VMBadRefsIgnored) Error_Report("Invalid callv target #2");
        return Abandon(sp, argc);
    }
    auto* ref = static_cast<CScriptRef*>(function.pObj);
    CScript* script = ref->code ? Method_Script(ref) : nullptr;
    if (!script && !ref->nativeHandler && !ref->compiledEntry) {
        RValue_Free(&function);
        if (!g_VMBadRefsIgnored) Error_Report("Invalid callv target #1");
        return Abandon(sp, argc);
    }
    bool missing = false;
    VVObjectBase* self = CallSelf(ref, target, ctx, &missing);
    // A native function's reference that selects no instance is reported.
    if (missing && !script) Error_Report("Unable to get object for index %d\n", target->v32);
    RValue_Free(callee);
    RValue_Free(target);
    const bool bound = ref->boundSelf.Kind() == VALUE_OBJECT && ref->boundSelf.pObj;
    if (bound && !PlaceBoundArgs(ref, &args, &argc, ctx)) {
        RValue_Free(&function);
        return args;
    }
    if (script) {
        if (!PadToLength(ref, &args, &argc, ctx)) {
            RValue_Free(&function);
            return args;
        }
        // The callee's locals link to the function's static scope: the chain of enclosing
        // arguments.
        VVObjectBase* scope = ref->staticScope.Kind() == VALUE_OBJECT ? ref->staticScope.pObj : nullptr;
        CCode* unit = ref->code;
        RValue_Free(&function);
        uint8_t* top = VM_CallScript(script, argc, args, ctx, nullptr, self);
        if (scope && ctx->code == unit && ctx->locals) ctx->locals->reusePrev = scope;
        return top;
    }
    RValue result{};
    result.kind = VALUE_UNDEFINED;
    GCOwner_Push(nullptr);
    try {
        ScriptRef_Call(self, ctx->other, &result, ref, argc, reinterpret_cast<RValue*>(args));
    } catch (...) {
        GCOwner_Pop(1);
        RValue_Free(&function);
        g_VMCurrentContext = ctx;
        throw;
    }
    GCOwner_Pop(1);
    g_VMCurrentContext = ctx;
    RValue_Free(&function);
    if (g_VMException.inFlight) {
        RValue_Free(&result);
        return args;
    }
    VM_ReleaseArgs(reinterpret_cast<RValue*>(args), argc);
    return StoreResult(args, argc, &result);
}

// A call's values (the arguments, and callee and target for callv) lie off their 8-byte
// alignment when a 4-byte item is below them: they are moved down 4 bytes for the call, so that
// callees see aligned values, and the result comes back to the call's deepest slot (a bytecode
// callee's frame keeps the shift for its return). A call that does not complete puts the values
// back where the step's stack has them.
template <class F> uint8_t* AlignedCall(uint8_t* sp, uint32_t bytes, VMContext* ctx, F call) {
    if ((reinterpret_cast<uintptr_t>(sp) & 7) == 0) return call(sp);
    if (!VM_Reserve(ctx, &sp, 4)) return sp;
    const ptrdiff_t distance = ctx->StackTop() - sp;
    const int32_t depth = ctx->callDepth;
    std::memmove(sp - 4, sp, bytes);
    uint8_t* top;
    ctx->callShift = 4;
    try {
        top = call(sp - 4);
    } catch (...) {
        ctx->callShift = 0;
        sp = ctx->StackTop() - distance;
        std::memmove(sp, sp - 4, bytes);
        throw;
    }
    ctx->callShift = 0;
    if (ctx->callDepth > depth) {
        ctx->frame->shift = 4;
        return top;
    }
    sp = ctx->StackTop() - distance;
    if (ctx->stopped || g_VMException.inFlight) {
        std::memmove(sp, sp - 4, bytes);
        return sp;
    }
    std::memmove(sp + bytes - 16, sp + bytes - 20, 16);
    return sp + bytes - 16;
}

} // namespace

namespace {

// Gives the callee the arguments it declares beyond the given ones, undefined, and makes room for
// its frame; false when the stack cannot grow.
inline __attribute__((always_inline)) bool PlaceArguments(const VMBuffer* buffer, uint8_t** args,
                                                          int32_t* argc, VMContext* ctx) {
    const int32_t declared = buffer->ArgumentCount();
    const int32_t missing = declared > *argc ? declared - *argc : 0;
    if (!VM_Reserve(ctx, args, uint32_t(missing) * 16 + sizeof(VMFrame) + 16)) return false;
    if (missing > 0) {
        std::memmove(*args - missing * 16, *args, size_t(*argc) * 16);
        *args -= missing * 16;
        for (int32_t i = *argc; i < declared; ++i)
            VM_SetUndefined(*args + 16 * i);
        *argc = declared;
    }
    return true;
}

// Saves the caller's state in a frame below the arguments and makes the arguments the context's.
// A call that enters the running unit again (kAgain) leaves the context's code and its names as
// they are, so its frame marks them as the callee's rather than saving them.
template <bool kAgain = false>
inline __attribute__((always_inline)) VMFrame* PushFrame(uint8_t* args, int32_t argc,
                                                         VMContext* ctx) {
    auto* frame = reinterpret_cast<VMFrame*>(args - sizeof(VMFrame));
    frame->magic = VM_FRAME_MAGIC;
    frame->savedPc = ctx->pc;
    frame->savedArgc = ctx->argc;
    // A running context always has a frame: its entry frame at least.
    frame->previous = Distance(ctx, ctx->frame);
    frame->savedLocalsBorrowed = ctx->localsBorrowed;
    frame->savedArgs = Distance(ctx, ctx->args);
    frame->shift = 0;
    frame->self = ctx->self;
    frame->other = ctx->other;
    frame->buffer = ctx->buffer;
    if constexpr (kAgain) {
        frame->code = nullptr;
    } else {
        frame->code = ctx->code;
        frame->lineTable = ctx->lineTable;
        frame->source = ctx->source;
        frame->name = ctx->name;
    }
    frame->tries = nullptr;
    frame->locals = ctx->locals;
    ctx->frame = frame;
    ctx->args = reinterpret_cast<RValue*>(args);
    ctx->argc = argc;
    return frame;
}

// Makes the callee's arguments current, gives it its locals and counts the call.
inline __attribute__((always_inline)) void BeginBody(const VMBuffer* buffer, VVObjectBase* locals,
                                                     VMContext* ctx) {
    VM_PublishArguments(ctx);
    if (locals) {
        ctx->locals = locals;
        ctx->localsBorrowed = 1;
    } else {
        ctx->locals = buffer->locals > 0 ? Locals_Create(buffer->locals) : nullptr;
        ctx->localsBorrowed = ctx->locals ? 0 : 1;
    }
    ++ctx->callDepth;
}

// Enters the bytecode script: its frame below the arguments, the context set to it.
inline __attribute__((always_inline)) uint8_t* EnterScript(CScript* script, int32_t argc,
                                                           uint8_t* args, VMContext* ctx,
                                                           VVObjectBase* locals,
                                                           VVObjectBase* self) {
    CCode* unit = script->code;
    VMBuffer* buffer = unit ? unit->buffer : nullptr;
    if (!buffer) {
        VM_ReleaseArgs(reinterpret_cast<RValue*>(args), argc);
        uint8_t* slot = args + 16 * (argc > 0 ? argc : 0) - 16;
        VM_SetUndefined(slot);
        return slot;
    }
    if (g_RunnerSettings.codeTrace) RunnerConsole->Output("script call = %s\n", script->name);
    if (!buffer->Prepare(unit->entryOffset))
        return VM_RuntimeError(ctx, args, "%s cannot run: %s", script->name, buffer->Fault());
    if (!PlaceArguments(buffer, &args, &argc, ctx)) return args;
    VMFrame* frame = PushFrame(args, argc, ctx);
    ctx->self = self;
    ctx->code = unit;
    VM_RunBuffer(ctx, buffer);
    ctx->name = unit->name ? unit->name : script->name;
    ctx->source = unit->source;
    VM_Jump(ctx, unit->entryOffset);
    BeginBody(buffer, locals, ctx);
    return reinterpret_cast<uint8_t*>(frame);
}

// True when a call of `argc` arguments at sp can enter the running unit's code again as it stands
// (a recursive call with the caller's self): its tables (the context's, as it runs the unit's
// buffer), entry, name and self stay the context's, no fault has been found in the code since
// and it declares no more arguments than it is given (both in FewestArguments), and its frame
// fits without the stack growing.
inline __attribute__((always_inline)) bool RunsAgain(int32_t argc, const uint8_t* sp,
                                                     const VMContext* ctx) {
    // A negative count fails the test of the fewest: no unit declares fewer than none.
    return (reinterpret_cast<uintptr_t>(sp) & 7) == 0 &&
           ctx->StackBase() - sp >= ptrdiff_t(argc) * 16 && !g_RunnerSettings.codeTrace &&
           ctx->name == ctx->code->name && ctx->buffer->FewestArguments() <= argc &&
           sp - ctx->stack >= ptrdiff_t(sizeof(VMFrame)) + 16 + VM_STACK_LOW_WATER;
}

// The first step of a unit entered again, once its locals are made.
[[gnu::noinline]] uint8_t* StartWithLocals(VMContext* ctx, uint8_t* sp, int32_t entry) {
    ctx->locals = Locals_Create(ctx->buffer->locals);
    ctx->localsBorrowed = ctx->locals ? 0 : 1;
    return VM_StepAt(ctx, sp, entry, ctx->indexMap[uint32_t(entry) / 4]);
}

// EnterScript for a call that RunsAgain, going straight on with the callee's first step. A unit
// that was entered is prepared for its entry: only a fault found since would refuse it.
inline __attribute__((always_inline)) uint8_t* EnterAgain(int32_t argc, uint8_t* args,
                                                          VMContext* ctx) {
    VMFrame* frame = PushFrame<true>(args, argc, ctx);
    VM_PublishArguments(ctx);
    ++ctx->callDepth;
    const int32_t entry = ctx->code->entryOffset;
    auto* top = reinterpret_cast<uint8_t*>(frame);
    if (ctx->buffer->locals > 0) return StartWithLocals(ctx, top, entry);
    ctx->locals = nullptr;
    ctx->localsBorrowed = 1;
    return VM_StepInto(ctx, top, entry, ctx->indexMap[uint32_t(entry) / 4]);
}

} // namespace

uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* args, VMContext* ctx,
                       VVObjectBase* locals, VVObjectBase* self) {
    if (!script) return VM_RuntimeError(ctx, args, "call to non-existent script\n");
    return EnterScript(script, argc, args, ctx, locals, self);
}

void VM_LostFrame(VMContext* ctx) {
    Error_Report("Execution Error - frame without its mark in %s", ctx->name);
    std::abort();
}

uint8_t* VM_PopFrame(VMContext* ctx) {
    return VM_LeaveFrame(ctx);
}

uint8_t* VM_DoBranch(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    VM_Branched();
    BranchTo(word, ctx);
    return sp;
}

uint8_t* VM_DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    if (!VM_Need(ctx, sp, 4)) return sp;
    VM_Branched();
    if (VM_Read<int32_t>(sp) != 0) BranchTo(word, ctx);
    return sp + 4;
}

uint8_t* VM_DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    if (!VM_Need(ctx, sp, 4)) return sp;
    VM_Branched();
    if (VM_Read<int32_t>(sp) == 0) BranchTo(word, ctx);
    return sp + 4;
}

uint8_t* DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const int32_t argc = VM_Low16(word);
    if (argc < 0) return VM_RuntimeError(ctx, sp, "DoCall :: Execution Engine type error");
    if (VM_Type1(word) == VM_VARIABLE) {
        if (!VM_Need(ctx, sp, 32 + uint32_t(argc) * 16)) return sp;
        return AlignedCall(sp, 32 + uint32_t(argc) * 16, ctx,
                           [&](uint8_t* at) { return CallValue(argc, at, ctx); });
    }
    if (VM_Type1(word) != VM_INT || !(word & VM_OPERAND_FOLLOWS))
        return VM_RuntimeError(ctx, sp, "DoCall :: Execution Engine type error");
    if (!VM_Need(ctx, sp, uint32_t(argc) * 16)) return sp;
    const int32_t index = VM_Read<int32_t>(operand);
    return AlignedCall(sp, uint32_t(argc) * 16, ctx,
                       [&](uint8_t* at) { return CallIndex(index, argc, at, ctx); });
}

uint8_t* VM_CallBuiltinImmediate(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const int32_t argc = VM_Low16(word);
    if (argc < 0 || !VM_Need(ctx, sp, uint32_t(argc) * 16)) return sp;
    const int32_t index = VM_Read<int32_t>(operand);
    return AlignedCall(sp, uint32_t(argc) * 16, ctx,
                       [&](uint8_t* at) { return CallBuiltin(index, argc, at, ctx); });
}

namespace {

// A call by index of a script other than the running unit's, or one that cannot enter it again
// as it stands.
[[gnu::noinline]] uint8_t* CallScriptOther(uint32_t word, uint8_t* sp, const uint8_t* operand,
                                           VMContext* ctx) {
    const int32_t argc = VM_Low16(word);
    if (argc < 0 || !VM_Need(ctx, sp, uint32_t(argc) * 16)) return sp;
    const int32_t index = VM_Read<int32_t>(operand) - kScriptBase;
    // A bytecode script whose arguments lie on their alignment is entered here, and its first
    // step runs straight on.
    if ((reinterpret_cast<uintptr_t>(sp) & 7) == 0) {
        CScript* script = Script_Data(index);
        if (script && script->code && script->code->buffer) {
            script->code->scriptIndex = index;
            const int32_t depth = ctx->callDepth;
            uint8_t* top = EnterScript(script, argc, sp, ctx, nullptr, ctx->self);
            return ctx->callDepth > depth ? VM_StepOn(ctx, top) : top;
        }
    }
    return AlignedCall(sp, uint32_t(argc) * 16, ctx,
                       [&](uint8_t* at) { return CallScriptIndex(index, argc, at, ctx); });
}

} // namespace

uint8_t* VM_CallScriptImmediate(uint32_t word, uint8_t* sp, const uint8_t* operand,
                                VMContext* ctx) {
    // A chain enters without the loop's fields.
    VM_EnterAlone(ctx, sp, int32_t(operand - 4 - ctx->codeBytes), word);
    const int32_t argc = VM_Low16(word);
    // A script's unit learns its index from its first call; a recursive call then needs no lookup.
    if (VM_Read<int32_t>(operand) - kScriptBase == ctx->code->scriptIndex &&
        RunsAgain(argc, sp, ctx))
        return EnterAgain(argc, sp, ctx);
    return CallScriptOther(word, sp, operand, ctx);
}

uint8_t* VM_CallAfterRun(VMContext* ctx, uint8_t* sp, const uint8_t* at, int32_t pc) {
    const uint32_t word = VM_Read<uint32_t>(at);
    const int32_t argc = VM_Low16(word);
    if (word != VM_BREAKPOINT_WORD &&
        VM_Read<int32_t>(at + 4) - kScriptBase == ctx->code->scriptIndex &&
        RunsAgain(argc, sp, ctx)) {
        ctx->pc = pc + 8;
        return EnterAgain(argc, sp, ctx);
    }
    return VM_StepAt<true>(ctx, sp, pc, ctx->indexMap[uint32_t(pc) / 4], false);
}

uint8_t* VM_DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    uint32_t size = 0;
    switch (VM_Type1(word)) {
    case VM_DOUBLE: case VM_LONG: case VM_STRING: size = 8; break;
    case VM_FLOAT: case VM_INT: case VM_BOOL: size = 4; break;
    case VM_VARIABLE: size = 16; break;
    case VM_IMMEDIATE:
        size = 16;
        break;
    default: break;
    }
    uint8_t value[16];
    if (VM_Type1(word) == VM_IMMEDIATE) {
        // Undefined, built here: the stack top need not lie on a value's boundary.
        RValue undefined{};
        undefined.kind = VALUE_UNDEFINED;
        std::memcpy(value, &undefined, 16);
        sp -= 16;
    } else {
        if (!VM_Need(ctx, sp, size)) return sp;
        std::memcpy(value, sp, size);
    }
    uint8_t* at;
    if (ctx->callDepth <= 0) {
        VM_EndRun(ctx);
        ctx->returned = true;
        at = sp + size - 16;
    } else {
        // What the unit holds below its return value goes with its frame.
        VM_ReleaseOperands(ctx->buffer, ctx->currentInstruction, ctx->StackBase(), sp + size,
                           ctx->StackTop());
        at = VM_PopFrame(ctx) - 16;
    }
    std::memcpy(at, value, size);
    if (size != 16) {
        // A raw result becomes a value, as the caller's call left room for one.
        RValue v{};
        VM_RawToValue(VM_Type1(word), value, &v);
        std::memcpy(at, &v, 16);
    }
    return at;
}

void VM_RawToValue(uint32_t type, const uint8_t* raw, RValue* out) {
    out->flags = 0;
    switch (type) {
    case VM_DOUBLE:
        out->val = VM_Read<double>(raw);
        out->kind = VALUE_REAL;
        break;
    case VM_LONG:
        out->v64 = VM_Read<int64_t>(raw);
        out->kind = VALUE_INT64;
        break;
    case VM_STRING:
        out->pRefString = VM_Read<CountedString*>(raw);
        out->kind = VALUE_STRING;
        break;
    case VM_FLOAT:
        out->val = VM_Read<float>(raw);
        out->kind = VALUE_REAL;
        break;
    case VM_BOOL:
        out->val = VM_Read<int32_t>(raw) ? 1 : 0;
        out->kind = VALUE_BOOL;
        break;
    case VM_INT:
        out->val = VM_Read<int32_t>(raw);
        out->kind = VALUE_REAL;
        break;
    case VM_VARIABLE:
        std::memcpy(static_cast<void*>(out), raw, 16);
        break;
    default:
        out->v64 = 0;
        out->kind = VALUE_UNDEFINED;
        break;
    }
}

uint8_t* VM_DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    if (ctx->callDepth <= 0) {
        VM_EndRun(ctx);
        ctx->exited = true;
        return sp;
    }
    VM_ReleaseOperands(ctx->buffer, ctx->currentInstruction, ctx->StackBase(), sp, ctx->StackTop());
    uint8_t* at = VM_PopFrame(ctx) - 16;
    VM_SetUndefined(at);
    return at;
}
