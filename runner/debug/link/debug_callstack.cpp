// The call stack record of a paused frame: its arguments, then every caller up the chain of
// interpreter runs, newest first.
#include "runner/code/interpreter/vm_buffer.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/debug/link/debug_records.h"

namespace {

// Nested calls sent per run at most.
constexpr int32_t kNestedLimit = 100;

// A null pointer or a count below 1 is written as a count of 0, so the fields after it keep their
// place.
void WriteArguments(CDebugWriter& out, const RValue* args, int32_t argc) {
    const int32_t n = args && argc > 0 ? argc : 0;
    out.U32(uint32_t(n));
    for (int32_t i = 0; i < n; ++i)
        Debug_WriteValue(out, &args[i]);
}

// Shared by whole runs and by the calls nested in them, so that both kinds of entry have the same
// layout.
void WriteEntry(CDebugWriter& out, const uint8_t* code, int32_t pc, VVObjectBase* self,
                VVObjectBase* other, const RValue* args, int32_t argc, VVObjectBase* locals) {
    out.U64(reinterpret_cast<uint64_t>(code));
    out.U32(uint32_t(pc));
    Debug_WriteSelf(out, self);
    Debug_WriteSelf(out, other);
    WriteArguments(out, args, argc);
    Debug_WriteObjectVariables(out, locals, true);
}

// The calls a run holds on its stack, newest first; the run's entry record has no buffer.
uint32_t WriteNested(CDebugWriter& out, const VMContext* ctx) {
    uint32_t n = 0;
    const VMFrame* frame = ctx->frame;
    const int32_t limit = ctx->callDepth < kNestedLimit ? ctx->callDepth : kNestedLimit;
    for (int32_t i = 0; i < limit && frame; ++i, ++n) {
        // The walk ends at the first record without the frame mark or a buffer, and the count
        // returned covers just the entries written.
        if (frame->magic != VM_FRAME_MAGIC || !frame->buffer) break;
        // savedArgs and previous are distances back from the stack top, not pointers; a negative
        // previous ends the chain.
        const auto* args = reinterpret_cast<const RValue*>(ctx->StackTop() - frame->savedArgs);
        WriteEntry(out, frame->buffer->code, frame->savedPc, frame->self, frame->other, args,
                   frame->savedArgc, frame->locals);
        frame = frame->previous < 0
                    ? nullptr
                    : reinterpret_cast<const VMFrame*>(ctx->StackTop() - frame->previous);
    }
    return n;
}

} // namespace

// An instance is sent as its id alone. Anything else is sent as 0xFFFFFFFF followed by a full
// value, which is unset for null.
void Debug_WriteSelf(CDebugWriter& out, VVObjectBase* object) {
    if (object && object->kind == OBJECT_KIND_INSTANCE) {
        out.U32(uint32_t(static_cast<CInstance*>(object)->id));
        return;
    }
    out.U32(0xFFFFFFFFu);
    RValue self{};
    self.kind = VALUE_UNSET;
    if (object) {
        self.kind = VALUE_OBJECT;
        self.pObj = object;
    }
    Debug_WriteValue(out, &self);
}

void Debug_WriteCallStack(CDebugWriter& out, VMContext* frame, bool on) {
    if (!on || !frame) {
        out.U32(0xFFFFFFFFu);
        return;
    }
    WriteArguments(out, frame->args, frame->argc);
    // The number of entries is known only after the walk, so its place is kept here and patched at
    // the end.
    const size_t count = out.Count();
    uint32_t n = 0;
    for (const VMContext* ctx = frame; ctx; ctx = ctx->outer) {
        // The paused run gets no entry of its own, only its nested calls. With 2 of those, and one
        // outer run holding 1, n is 2 + 1 + 1 = 4.
        if (ctx != frame) {
            WriteEntry(out, ctx->codeBytes, ctx->pc, ctx->self, ctx->other, ctx->args, ctx->argc,
                       ctx->locals);
            ++n;
        }
        n += WriteNested(out, ctx);
    }
    out.Patch(count, n);
}
