// The interpreter's loop: entering a unit (CCode::Execute), the fast loop over the prepared
// handlers, stack growth, exception resumption and the fatal error routine.
#include "runner/code/compiled/code_unit.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_chain.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/code/objects/script_statics.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_builtin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

VMContext* g_VMCurrentContext = nullptr;
int64_t g_VMArrayOwner = 0;
uint32_t g_VMBranchCount = 0;
bool g_VMBadRefsIgnored = false;
const uint8_t* g_VMChainFloor = nullptr;

namespace {

constexpr int32_t kBlockSize = 0x8000;
constexpr int32_t kGrowth = 16384;
constexpr int32_t kLowWater = VM_STACK_LOW_WATER;
// Bytecode recursion costs VM stack, not native stack; past this the run stops.
constexpr int32_t kStackLimit = 64 << 20;
// Runs nested through native code (bytecode calling native code calling bytecode).
constexpr int32_t kContextLimit = 256;

int32_t g_contextDepth = 0;

uint8_t* TakeBlock(int32_t size) {
    if (size == kBlockSize)
        if (void* p = g_VMStackBucket.Alloc(false)) return static_cast<uint8_t*>(p);
    return static_cast<uint8_t*>(MM_ALLOC(uint64_t(size), false));
}

void GiveBlock(uint8_t* block) {
    if (!g_VMStackBucket.Free(block)) MM_FREE(block);
}

// Grows the block by 16 KB below its contents; every byte keeps its distance from the top.
bool GrowStack(VMContext* ctx, uint8_t** sp) {
    if (ctx->stackSize + kGrowth > kStackLimit) {
        VM_RuntimeError(ctx, *sp, "Stack overflow in %s: the VM stack is full", ctx->name);
        return false;
    }
    const int32_t size = ctx->stackSize + kGrowth;
    auto* block = static_cast<uint8_t*>(MM_ALLOC(uint64_t(size), false));
    std::memcpy(block + kGrowth, ctx->stack, size_t(ctx->stackSize));
    const ptrdiff_t delta = (block + kGrowth) - ctx->stack;
    auto move = [delta](auto* p) { return reinterpret_cast<decltype(p)>(reinterpret_cast<uint8_t*>(p) + delta); };
    const uint8_t* oldStart = ctx->stack;
    const uint8_t* oldEnd = ctx->stack + ctx->stackSize;
    *sp += delta;
    ctx->frame = move(ctx->frame);
    auto inside = [&](const void* p) {
        return p >= static_cast<const void*>(oldStart) && p < static_cast<const void*>(oldEnd);
    };
    if (inside(ctx->args)) ctx->args = move(ctx->args);
    if (inside(g_CurrentArguments)) g_CurrentArguments = move(g_CurrentArguments);
    GiveBlock(ctx->stack);
    ctx->stack = block;
    ctx->stackSize = size;
    return true;
}

void ReleaseLocals(VMContext* ctx) {
    if (!ctx->localsBorrowed && ctx->locals) ctx->locals->Free(false);
    ctx->locals = nullptr;
}

// A script error ends the run: the values every unit of the context holds on its operand stack
// are released and its frames popped, down to the entry unit.
void ReleaseStack(VMContext* ctx) {
    const uint8_t* low = ctx->thrownSp;
    int32_t at = ctx->currentInstruction;
    for (;;) {
        VM_ReleaseOperands(ctx->buffer, at, ctx->StackBase(), low, ctx->StackTop());
        if (ctx->callDepth <= 0) return;
        low = VM_PopFrame(ctx);
        at = VM_InstructionBefore(ctx, ctx->pc);
    }
}

// Continues in the catching context at the target the unwinder set.
// What the step an exception left from holds once it has returned, from `sp` up to `high`.
void ReleaseFailedStep(VMContext* ctx, const uint8_t* sp, const uint8_t* high) {
    if (ctx->failedUnit)
        VM_ReleaseOperands(ctx->failedUnit, ctx->failedAt, ctx->failedBase, sp, high);
    ctx->failedUnit = nullptr;
}

uint8_t* Resume(VMContext* ctx, uint8_t* failedSp) {
    VMExceptionState& e = g_VMException;
    // What the failing step left above the try's stack position is dropped.
    ReleaseFailedStep(ctx, failedSp, e.resumeStack);
    uint8_t* sp = e.resumeStack - 16;
    VM_DropWalks(ctx, int32_t(ctx->StackTop() - e.resumeStack));
    RValue caught;
    RValue_CopyInto(&caught, &e.pending);
    VM_StoreValue(sp, &caught);
    e.inFlight = false;
    g_CurrentArgumentCount = e.resumeArgc;
    g_CurrentArguments = e.resumeArgs;
    ctx->argc = e.resumeArgc;
    ctx->args = e.resumeArgs;
    GCOwner_Pop(GCOwner_Count() - std::max(e.resumeOwnerDepth, 0));
    g_VMCurrentContext = ctx;
    return sp;
}

// The fast loop over the prepared handlers, or (kDebug) the debug loop over the operation
// table with stepping and stops; returns at the end of the outermost unit or when another
// context caught.
template <bool kDebug> uint8_t* Loop(VMContext* ctx, uint8_t* sp) {
    g_VMChainFloor = VM_NativeStack() - VM_CHAIN_NATIVE_BYTES;
    for (;;) {
        ctx->thrownSp = sp;
        const int32_t start = ctx->indexMap[ctx->pc / 4];
        if (start < 0)
            return VM_RuntimeError(ctx, sp, "Execution Error - no instruction at %d", ctx->pc);
        VMOpHandler handler = ctx->handlers[start];
        ctx->instructionIndex = start + 1;
        bool resumed = false;
        while (ctx->pc < ctx->codeSize) {
            ctx->currentInstruction = ctx->pc;
            // The stack as the step begins, for the release of its values should it fail;
            // a handler that runs the next step itself sets it for that step.
            ctx->thrownSp = sp;
            if (sp - ctx->stack < kLowWater) {
                if (!GrowStack(ctx, &sp)) break;
                ctx->thrownSp = sp;
            }
            const uint8_t* at = ctx->codeBytes + ctx->pc;
            uint32_t word = VM_Read<uint32_t>(at);
            if constexpr (kDebug) {
                const bool unreached = ctx->handlers[ctx->indexMap[ctx->pc / 4]] == VM_Unreached;
                if (VM_DebugBeforeStep(ctx)) word = VM_FORCED_BREAK_WORD;
                handler = unreached ? VM_Unreached : g_VMOperations[VM_Opcode(word) & 0x1F];
            } else if (word == VM_BREAKPOINT_WORD && handler != VM_Unreached) {
                handler = g_VMOperations[31];
            }
            ctx->pc += VM_InstructionSize(word);
            sp = handler(word, sp, at + 4, ctx);
            handler = ctx->handlers[ctx->instructionIndex++];
            if (g_VMException.inFlight) {
                if (g_VMException.catching != ctx) {
                    ReleaseFailedStep(ctx, sp, ctx->StackTop());
                    return sp;
                }
                sp = Resume(ctx, sp);
                resumed = true;
                break;
            }
        }
        if (resumed) continue;
        if (ctx->stopped) {
            ctx->thrownSp = sp;
            ReleaseStack(ctx);
            return sp;
        }
        if (ctx->callDepth <= 0) return sp;
        VM_ReleaseOperands(ctx->buffer, ctx->codeSize, ctx->StackBase(), sp, ctx->StackTop());
        sp = VM_PopFrame(ctx) - 16;
        VM_SetReal(sp, 0);
    }
}

// The loop with script errors caught around every step: a VVLFCException becomes the pending
// exception when an interpreter handler exists, else it goes on to the native caller.
uint8_t* RunLoop(VMContext* ctx, uint8_t* sp) {
    for (;;) {
        try {
            return g_VMDebug.connected || VM_BreakpointsArmed() ? Loop<true>(ctx, sp)
                                                                : Loop<false>(ctx, sp);
        } catch (VVLFCException& thrown) {
            if (!VM_HasTryHandler()) throw;
            g_VMCurrentContext = ctx;
            VM_Throw(&thrown.value);
        }
        if (!g_VMException.inFlight) return sp;
        if (g_VMException.catching != ctx) {
            ReleaseFailedStep(ctx, ctx->thrownSp, ctx->StackTop());
            return sp;
        }
        sp = Resume(ctx, ctx->thrownSp);
    }
}

// The end of the outermost unit: the value it leaves becomes the result (after ret the whole value
// on top, after running off the end the top item as ret would return it), and everything else it
// holds on its stack is released.
void Finish(VMContext* ctx, uint8_t* sp, RValue* result) {
    const VMStackShapes* shapes = ctx->buffer ? ctx->buffer->Shapes() : nullptr;
    const int32_t at = ctx->returned || ctx->exited ? ctx->currentInstruction : ctx->codeSize;
    if (!shapes || !shapes->Reached(uint32_t(at) / 4)) return;
    uint8_t* base = ctx->StackBase();
    uint8_t* low = sp;
    if (ctx->returned) {
        low = sp + 16;
        if (result) {
            RValue_Free(result);
            std::memcpy(static_cast<void*>(result), sp, 16);
        } else {
            RValue v;
            std::memcpy(static_cast<void*>(&v), sp, 16);
            RValue_Free(&v);
        }
    } else if (!ctx->exited && result && shapes->top[size_t(at) / 4] >= 0) {
        const uint32_t type = shapes->items[size_t(shapes->top[size_t(at) / 4])].type;
        if (type <= VM_STRING && VM_StackSize(type) != 0) {
            RValue_Free(result);
            VM_RawToValue(type, sp, result);
            low = sp + VM_StackSize(type);
        }
    }
    VM_ReleaseOperands(ctx->buffer, at, base, low, ctx->StackTop());
}

} // namespace

int32_t VM_InstructionBefore(const VMContext* ctx, int32_t pc) {
    for (int32_t at = pc - 4; at >= 0 && at >= pc - 12; at -= 4) {
        if (ctx->indexMap[at / 4] < 0) continue;
        const uint32_t word = VM_Read<uint32_t>(ctx->codeBytes + at);
        const uint32_t size = VM_InstructionSize(word);
        if (at + int32_t(size) == pc) return at;
    }
    return -1;
}

void VM_ReleaseOperands(const VMBuffer* unit, int32_t at, uint8_t* base, const uint8_t* low,
                        const uint8_t* high) {
    const VMStackShapes* shapes = unit ? unit->Shapes() : nullptr;
    if (at < 0 || !shapes || !shapes->Reached(uint32_t(at) / 4)) return;
    for (int32_t i = shapes->top[size_t(at) / 4]; i >= 0; i = shapes->items[size_t(i)].below) {
        const VMStackShapes::Item& item = shapes->items[size_t(i)];
        uint8_t* p = base - item.bytes;
        if (p < low || p >= high) continue;
        if (item.type == VM_VARIABLE) {
            VM_FreeValue(p);
            VM_SetUndefined(p);
        } else if (item.type == VM_STRING) {
            VM_ReleaseString(VM_Read<CountedString*>(p));
            VM_Write<CountedString*>(p, nullptr);
        }
    }
}

uint8_t* VM_Unreached(uint32_t, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    return VM_RuntimeError(ctx, sp, "Execution Error - no instruction at %d",
                           ctx->currentInstruction);
}

void VM_EndRun(VMContext* ctx) {
    ctx->pc = ctx->codeSize;
    ctx->callDepth = 0;
    ctx->instructionIndex = ctx->indexMap ? ctx->indexMap[ctx->codeSize / 4] : 0;
}

void VM_StopRun(VMContext* ctx) {
    ctx->pc = ctx->codeSize;
    ctx->instructionIndex = ctx->indexMap ? ctx->indexMap[ctx->codeSize / 4] : 0;
    ctx->stopped = true;
}

void VM_ThrowReferenceError(VMContext* ctx, const char* text) {
    JS_ThrowReferenceError(text);
    if (!g_VMException.inFlight) VM_StopRun(ctx);
}

uint8_t* VM_RuntimeError(VMContext* ctx, uint8_t* sp, const char* format, ...) {
    Error_SetOccurred(true);
    if (!g_ErrorSwallow) {
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        Error_Display(text, true, false);
    }
    // Swallowed, or shown without a throw: the run ends here.
    VM_StopRun(ctx);
    return sp;
}

bool VM_Underflow(VMContext* ctx, uint8_t* sp) {
    VM_RuntimeError(ctx, sp, "Stack underflow at %d in %s", ctx->currentInstruction, ctx->name);
    return false;
}

bool VM_Grow(VMContext* ctx, uint8_t** sp, uint32_t bytes) {
    while (*sp - ctx->stack < ptrdiff_t(bytes) + kLowWater)
        if (!GrowStack(ctx, sp)) return false;
    return true;
}

void CCode::Execute(VVObjectBase* self, VVObjectBase* other, RValue* result, VVObjectBase* locals,
                    int32_t argc, RValue* args) {
    if (g_RunnerSettings.codeTrace) RunnerConsole->Output("script = %s\n", name ? name : "<unknown>");
    // While a throw is on its way to a catch in another run, native code between the two may
    // call bytecode again: that run would stop after its first step and lose what it pushed.
    if (!buffer || g_VMException.inFlight) return;
    if (argc < 0) argc = 0;
    if (!buffer->Prepare(entryOffset)) {
        Error_Report("%s cannot run: %s", name ? name : "<unknown>", buffer->Fault());
        return;
    }
    if (g_contextDepth >= kContextLimit) {
        Error_Report("Stack overflow in %s: too many nested runs", name ? name : "<unknown>");
        return;
    }
    VMContext ctx{};
    const int32_t n = std::max(buffer->ArgumentCount(), argc);
    const int32_t needed = n * 16 + 16 + int32_t(sizeof(VMFrame)) + 2 * kLowWater;
    ctx.stackSize = needed <= kBlockSize ? kBlockSize : (needed + kGrowth - 1) / kGrowth * kGrowth;
    ctx.stack = TakeBlock(ctx.stackSize);
    auto* argArray = reinterpret_cast<RValue*>(ctx.StackTop() - 16 - n * 16);
    if (argc > 0) std::memcpy(static_cast<void*>(argArray), args, size_t(argc) * 16);
    for (int32_t i = argc; i < n; ++i)
        VM_SetUndefined(reinterpret_cast<uint8_t*>(&argArray[i]));

    RValue* savedArgs = g_CurrentArguments;
    const int32_t savedArgc = g_CurrentArgumentCount;
    const int64_t savedOwner = g_VMArrayOwner;
    const uint8_t* savedFloor = g_VMChainFloor;
    g_CurrentArguments = argArray;
    g_CurrentArgumentCount = n;
    g_VMArrayOwner = reinterpret_cast<int64_t>(self);

    auto* frame =
        reinterpret_cast<VMFrame*>(reinterpret_cast<uint8_t*>(argArray) - sizeof(VMFrame));
    std::memset(static_cast<void*>(frame), 0, sizeof(VMFrame));
    frame->magic = VM_FRAME_MAGIC;
    frame->previous = -1;
    frame->savedArgc = n;
    const ptrdiff_t entryDistance = ctx.StackTop() - reinterpret_cast<uint8_t*>(frame);

    ctx.self = self;
    ctx.other = other;
    ctx.code = this;
    VM_RunBuffer(&ctx, buffer);
    ctx.name = name ? name : "<unknown>";
    ctx.source = source;
    ctx.pc = entryOffset;
    ctx.frame = frame;
    ctx.args = argArray;
    ctx.argc = n;
    ctx.firstArgumentSlot = instanceBuiltinCount + 2;
    ctx.outer = g_VMCurrentContext;
    if (ctx.outer) ctx.outer->inner = &ctx;
    g_VMCurrentContext = &ctx;
    ++g_contextDepth;

    if (locals) {
        ctx.locals = locals;
        ctx.localsBorrowed = 1;
    } else {
        ctx.locals = Locals_Create(buffer->locals);
        ctx.localsBorrowed = ctx.locals ? 0 : 1;
    }

    auto unlink = [&]() {
        VM_DropWalks(&ctx, -1);
        auto* entry = reinterpret_cast<VMFrame*>(ctx.StackTop() - entryDistance);
        VM_FreeTryRecords(entry->tries);
        entry->tries = nullptr;
        --g_contextDepth;
        if (ctx.outer) ctx.outer->inner = nullptr;
        g_VMCurrentContext = ctx.outer;
        g_CurrentArguments = savedArgs;
        g_CurrentArgumentCount = savedArgc;
        g_VMArrayOwner = savedOwner;
        g_VMChainFloor = savedFloor;
        ReleaseLocals(&ctx);
    };
    // The caller's argument slots take what the unit left in them, however the run ended: a
    // value the unit wrote there released the caller's old one.
    auto copyBack = [&]() {
        if (argc > 0) std::memcpy(static_cast<void*>(args), ctx.args, size_t(argc) * 16);
    };
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame);
    try {
        sp = RunLoop(&ctx, sp);
    } catch (...) {
        ReleaseStack(&ctx);
        copyBack();
        unlink();
        GiveBlock(ctx.stack);
        throw;
    }
    copyBack();
    // A stopped run released its stack as its failing step held it.
    if (!g_VMException.inFlight && !ctx.stopped) Finish(&ctx, sp, result);
    unlink();
    GiveBlock(ctx.stack);
}
