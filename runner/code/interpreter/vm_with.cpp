// pushenv and popenv: the `with` statement of bytecode. The walk over the targets is the one
// compiled code uses; the VM stack holds a 16-byte block that names the walk, checked against
// the context's open walks before it is trusted.
#include "runner/code/compiled/with_iterator.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"

#include <vector>

namespace {

constexpr uint32_t kWithMark = 0x57495448;
constexpr uint32_t kStructForm = 1u << 23;
constexpr uint32_t kLeaveForm = 0xF0;

struct OpenWalk {
    VMContext* ctx;
    int32_t distance; // of its block from the top of the stack block
    WithIterator it;
};

std::vector<OpenWalk> g_walks;

int32_t Distance(VMContext* ctx, const uint8_t* p) {
    return int32_t(ctx->StackTop() - p);
}

uint8_t* Open(VMContext* ctx, uint8_t* sp, const WithIterator& it) {
    sp -= 16;
    VM_Write<uint32_t>(sp, kWithMark);
    VM_Write<uint32_t>(sp + 4, uint32_t(g_walks.size()));
    VM_Write<uint64_t>(sp + 8, 0);
    g_walks.push_back({ctx, Distance(ctx, sp), it});
    g_VMOpenWalks = int32_t(g_walks.size());
    return sp;
}

// The walk whose block is on top, or null after the error.
OpenWalk* TopWalk(VMContext* ctx, uint8_t* sp) {
    if (!VM_Need(ctx, sp, 16)) return nullptr;
    const uint32_t index = VM_Read<uint32_t>(sp + 4);
    if (VM_Read<uint32_t>(sp) != kWithMark || index + 1 != g_walks.size() ||
        g_walks[index].ctx != ctx || g_walks[index].distance != Distance(ctx, sp)) {
        VM_RuntimeError(ctx, sp, "popenv :: Execution Error - no with block on the stack");
        return nullptr;
    }
    return &g_walks[index];
}

} // namespace

int32_t g_VMOpenWalks = 0;

// Forgets the open walks of the context that lie deeper than the distance (all for -1).
void VM_DropWalks(VMContext* ctx, int32_t distance) {
    while (!g_walks.empty() && g_walks.back().ctx == ctx &&
           (distance < 0 || g_walks.back().distance > distance)) {
        VVObjectBase* self = nullptr;
        VVObjectBase* other = nullptr;
        With_End(&g_walks.back().it, &self, &other);
        g_walks.pop_back();
    }
    g_VMOpenWalks = int32_t(g_walks.size());
}

uint8_t* VM_DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    WithIterator it{};
    if (word & kStructForm) {
        if (!VM_Need(ctx, sp, 16)) return sp;
        RValue held;
        VM_LoadValue(&held, sp);
        RValue* v = &held;
        if (v->Kind() != VALUE_OBJECT || !v->pObj) return VM_RuntimeError(ctx, sp, "FOo");
        it.savedSelf = ctx->self;
        it.savedOther = ctx->other;
        ctx->other = ctx->self;
        ctx->self = v->pObj;
        RValue_Free(v);
        return Open(ctx, sp + 16, it);
    }
    if (!VM_Need(ctx, sp, 4)) return sp;
    const int32_t target = VM_Read<int32_t>(sp);
    sp += 4;
    RValue value{};
    if (target == -9) {
        if (!VM_Need(ctx, sp, 16)) return sp;
        std::memcpy(static_cast<void*>(&value), sp, 16);
        sp += 16;
    } else {
        if (target == -5) return VM_RuntimeError(ctx, sp, "Cannot use global in with statement");
        if (target == -7) return VM_RuntimeError(ctx, sp, "Cannot use local in with statement");
        RValue_InitReal(&value, target);
    }
    const int32_t count = With_Begin(&it, &ctx->self, &ctx->other, &value);
    RValue_Free(&value);
    sp = Open(ctx, sp, it);
    if (count <= 0) VM_Jump(ctx, ctx->currentInstruction + VM_BranchOffset(word) * 4);
    return sp;
}

uint8_t* VM_DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    OpenWalk* walk = TopWalk(ctx, sp);
    if (!walk) return sp;
    const bool leave = ((word >> 16) & 0xFF) == kLeaveForm;
    if (!leave && With_Next(&walk->it, &ctx->self)) {
        VM_Jump(ctx, ctx->currentInstruction + VM_BranchOffset(word) * 4);
        return sp;
    }
    With_End(&walk->it, &ctx->self, &ctx->other);
    g_walks.pop_back();
    g_VMOpenWalks = int32_t(g_walks.size());
    return sp + 16;
}
