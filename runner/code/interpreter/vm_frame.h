// Leaving a bytecode script: the frame below its arguments gives the caller's context back.
#pragma once

#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/rvalue_copy.h"

// True when an argument of the kind holds a value that leaving its frame releases.
inline bool VM_ArgumentHeld(uint32_t kind) {
    return kind == VALUE_STRING || kind == VALUE_ARRAY || kind == VALUE_PTR;
}

// Releases every value of the frame's arguments and sets them undefined.
inline void VM_ReleaseArgs(RValue* args, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (VM_ArgumentHeld(args[i].Kind())) RValue_Free(&args[i]);
        VM_SetUndefined(reinterpret_cast<uint8_t*>(&args[i]));
    }
}

// Reports a frame that lost its mark and ends the process.
[[noreturn]] void VM_LostFrame(VMContext* ctx);

// Makes the context's arguments and self those that built-ins and array writes see.
inline __attribute__((always_inline)) void VM_PublishArguments(const VMContext* ctx) {
    g_CurrentArguments = ctx->args;
    g_CurrentArgumentCount = ctx->argc;
    g_VMArrayOwner = reinterpret_cast<int64_t>(ctx->self);
}

// Gives the context back the caller's instance, code names, frame and locals the frame saved.
inline __attribute__((always_inline)) void VM_RestoreCaller(VMContext* ctx, const VMFrame* frame) {
    ctx->self = frame->self;
    ctx->other = frame->other;
    // A frame without code returns into the callee's code, which the context still runs.
    if (frame->code) {
        ctx->code = frame->code;
        ctx->lineTable = frame->lineTable;
        ctx->source = frame->source;
        ctx->name = frame->name;
    }
    // Only a call's frame is left, never the entry frame: a frame before it is always there.
    ctx->frame = reinterpret_cast<VMFrame*>(ctx->StackTop() - frame->previous);
    ctx->locals = frame->locals;
    ctx->localsBorrowed = frame->savedLocalsBorrowed;
}

// VM_PopFrame in the handler that calls it: the return that goes straight on with the caller's
// next step.
inline __attribute__((always_inline)) uint8_t* VM_LeaveFrame(VMContext* ctx) {
    VMFrame* frame = ctx->frame;
    if (!frame || frame->magic != VM_FRAME_MAGIC) VM_LostFrame(ctx);
    --ctx->callDepth;
    if (g_VMOpenWalks)
        VM_DropWalks(ctx, int32_t(ctx->StackTop() - reinterpret_cast<uint8_t*>(frame)));
    uint8_t* above = reinterpret_cast<uint8_t*>(frame) + sizeof(VMFrame);
    VMBuffer* buffer = frame->buffer;
    if (!buffer) return above;
    const int32_t argc = ctx->argc;
    RValue* args = ctx->args;
    if (!ctx->localsBorrowed && ctx->locals) ctx->locals->Free(false);
    VM_RestoreCaller(ctx, frame);
    // A callee in the caller's buffer (a recursive call) leaves the context's code fields, and so
    // its tables, as they are; any other has the caller's tables prepared again.
    if (buffer != ctx->buffer) {
        buffer->Prepare();
        VM_RunBuffer(ctx, buffer);
    }
    VM_Jump(ctx, frame->savedPc);
    if (frame->tries) {
        VM_FreeTryRecords(frame->tries);
        frame->tries = nullptr;
    }
    VM_ReleaseArgs(args, argc);
    ctx->args = reinterpret_cast<RValue*>(ctx->StackTop() - frame->savedArgs);
    ctx->argc = frame->savedArgc;
    VM_PublishArguments(ctx);
    uint8_t* end = above + size_t(argc) * 16 + frame->shift;
    // Arguments moved down for their alignment leave the caller's slots as undefined values too,
    // as the caller's stack sees them.
    if (frame->shift)
        for (int32_t i = 1; i <= argc; ++i)
            VM_SetUndefined(end - 16 * i);
    return end;
}

// True when the frame can be left without releasing anything but its arguments: it holds no try
// records, no with-walk is open, the callee's locals are borrowed (so it owns none) and the caller
// runs in the callee's buffer (and so in the context's tables).
inline __attribute__((always_inline)) bool VM_LeavesQuietly(const VMContext* ctx,
                                                            const VMFrame* frame) {
    return frame->magic == VM_FRAME_MAGIC && frame->buffer == ctx->buffer && !frame->tries &&
           !g_VMOpenWalks && ctx->localsBorrowed;
}

// Sets the running call's arguments undefined while they hold no counted value; false at the first
// that holds one, which is left for VM_LeaveFrame to release (those before it are undefined, as its
// release leaves them).
inline __attribute__((always_inline)) bool VM_ClearPlainArguments(const VMContext* ctx) {
    RValue* args = ctx->args;
    const int32_t argc = ctx->argc;
    for (int32_t i = 0; i < argc; ++i) {
        if (VM_ArgumentHeld(args[i].Kind())) return false;
        VM_SetUndefined(reinterpret_cast<uint8_t*>(&args[i]));
    }
    return true;
}

// VM_LeaveFrame for a frame that VM_LeavesQuietly, once VM_ClearPlainArguments cleared its
// arguments: the caller's pc and instruction index are given back in *pc and *index rather than
// set in the context.
inline __attribute__((always_inline)) uint8_t* VM_LeaveQuietly(VMContext* ctx, VMFrame* frame,
                                                               int32_t* pc, int32_t* index) {
    --ctx->callDepth;
    const int32_t argc = ctx->argc;
    VM_RestoreCaller(ctx, frame);
    *pc = frame->savedPc;
    *index = ctx->indexMap[uint32_t(frame->savedPc) / 4];
    ctx->args = reinterpret_cast<RValue*>(ctx->StackTop() - frame->savedArgs);
    ctx->argc = frame->savedArgc;
    VM_PublishArguments(ctx);
    uint8_t* end =
        reinterpret_cast<uint8_t*>(frame) + sizeof(VMFrame) + size_t(argc) * 16 + frame->shift;
    if (frame->shift)
        for (int32_t i = 1; i <= argc; ++i)
            VM_SetUndefined(end - 16 * i);
    return end;
}
