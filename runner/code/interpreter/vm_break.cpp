// popz and the break family: discarding the top value, array element access through ptr
// values, the statics marker, owner stamps, nullish tests and asset references.
#include "runner/code/compiled/code_unit.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"

namespace {

// Carries out popz and the instructions that share its handler under opcode 0xFF. DoPopNull hands
// opcode 0xFF to Break, which picks the operation from the signed low 16 bits of the word and
// returns the new stack pointer. The stack grows downward, so adding to sp pops and subtracting
// pushes. A nested array write spans several instructions: -4 turns an array and an index into a
// ptr to the inner array and notes the owner, then -3 stores through such a ptr and clears the
// owner. In between, the owner lives in globals that -8 and -9 set aside and bring back.
constexpr int32_t kIndexLimit = 32000;
// Variable id used as a flag on the statics object: -7 writes it and -6 tests for it, so both must
// use the same id.
constexpr int32_t kStaticsMarker = 99999;

// The pending array owner pair of savearef and restorearef.
VVObjectBase* g_pendingOwner = nullptr;
// Holds one owner only: a second save overwrites the first, and a restore with nothing saved
// leaves the pending owner null.
VVObjectBase* g_savedOwner = nullptr;

// The array a value holds directly, or through a ptr to a cell.
RValue* ArrayCell(RValue* v) {
    // A direct array yields v itself, so the result is usable only as long as the caller's v is.
    if (v->Kind() == VALUE_ARRAY) return v;
    if (v->Kind() == VALUE_PTR && v->ptr && static_cast<RValue*>(v->ptr)->Kind() == VALUE_ARRAY)
        return static_cast<RValue*>(v->ptr);
    return nullptr;
}

VVObjectBase* Statics(VMContext* ctx) {
    return ctx->code ? Code_StaticsOf(ctx->code) : nullptr;
}

uint8_t* Break(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    switch (VM_Low16(word)) {
    case 0:
        return VM_DoBreakpoint(word, sp, ctx);
    case -1: {
        if (!VM_Need(ctx, sp, 4)) return sp;
        // The index is only checked and stays on the stack for the next instruction: 31999 passes,
        // 32000 raises the error.
        const int32_t index = VM_Read<int32_t>(sp);
        if (index < 0) return VM_RuntimeError(ctx, sp, "Array index must be positive");
        if (index >= kIndexLimit) return VM_RuntimeError(ctx, sp, "Array index must be < %d", kIndexLimit);
        return sp;
    }
    case -2: {
        if (!VM_Need(ctx, sp, 20)) return sp;
        const int32_t index = VM_Read<int32_t>(sp);
        RValue v;
        VM_LoadValue(&v, sp + 4);
        RValue* cell = ArrayCell(&v);
        RValue out{};
        out.kind = VALUE_UNDEFINED;
        if (cell) {
            // Cleared first, so that a flag left by an earlier access is not reported as this
            // one's.
            VariableIndexOutOfRange.pending = 0;
            if (!RValue_GetIndexed(&out, cell, ctx->self, index, false, false) &&
                VariableIndexOutOfRange.pending)
                Error_Report("Variable Index [%d] out of range [%d]", index, VariableIndexOutOfRange.length);
        }
        // Freed only after the read, because cell may point at v itself.
        RValue_Free(&v);
        VM_StoreValue(sp + 4, &out);
        return sp + 4;
    }
    case -3: {
        if (!VM_Need(ctx, sp, 36)) return sp;
        const int32_t index = VM_Read<int32_t>(sp);
        RValue target, held;
        VM_LoadValue(&target, sp + 4);
        VM_LoadValue(&held, sp + 20);
        RValue* value = &held;
        if (target.Kind() != VALUE_PTR || !target.ptr) {
            Error_Report("Array setup incorrect");
        } else {
            // The owner is on the owner stack just for the duration of the store, and is then
            // forgotten so that a later store does not inherit it.
            if (g_pendingOwner) GCOwner_Push(g_pendingOwner);
            VariableIndexOutOfRange.pending = 0;
            RValue_SetIndexed(static_cast<RValue*>(target.ptr), value, ctx->self, index);
            if (g_pendingOwner) GCOwner_Pop(1);
            g_pendingOwner = nullptr;
            if (VariableIndexOutOfRange.pending)
                Error_Report("Variable Index [%d] out of range [%d]", index, VariableIndexOutOfRange.length);
        }
        RValue_Free(value);
        // Drops all three operands, also after a setup error: 4 bytes of index, 16 of target and
        // 16 of value.
        return sp + 36;
    }
    case -4: {
        if (!VM_Need(ctx, sp, 20)) return sp;
        const int32_t index = VM_Read<int32_t>(sp);
        RValue held;
        VM_LoadValue(&held, sp + 4);
        RValue* v = &held;
        RValue* cell = ArrayCell(v);
        if (!cell) {
            // The error paths drop only the index and leave the 16-byte value in its slot, so the
            // stack has the same depth as after success.
            Error_Report("variable is not an array");
            return sp + 4;
        }
        RValueArray* array = cell->pRefArray;
        if (index < 0 || !array) {
            Error_Report("Variable Index [%d] out of range [%d]", index, array ? array->length : 0);
            return sp + 4;
        }
        // An index past the end grows the array: with length 3 and index 5 the length becomes 6.
        if (index >= array->length) Array_SetLength(array, index + 1);
        RValue* element = array->Item(index);
        // The element must be an array for the next index to apply, so any other value in it is
        // freed and replaced by a new array.
        if (element->Kind() != VALUE_ARRAY) {
            RValue_Free(element);
            Array_MakeNew(element);
        }
        if (array->owner) g_pendingOwner = array->owner;
        RValue_Free(v);
        // The ptr refers to the element inside the outer array, not to a copy, so a later -3
        // changes the array in place.
        v->ptr = element;
        v->flags = 0;
        v->kind = VALUE_PTR;
        VM_StoreValue(sp + 4, v);
        return sp + 4;
    }
    case -5:
        if (!VM_Need(ctx, sp, 4)) return sp;
        g_VMArrayOwner = VM_Read<int32_t>(sp);
        return sp + 4;
    case -6: {
        VVObjectBase* statics = Statics(ctx);
        sp -= 4;
        // Pushes 1 once -7 has set the marker, and 0 before that or when the context has no code
        // unit.
        VM_Write<int32_t>(sp, statics && statics->FindOwnVar(kStaticsMarker) ? 1 : 0);
        return sp;
    }
    case -7:
        if (VVObjectBase* statics = Statics(ctx)) {
            RValue* cell = statics->GetSlot(kStaticsMarker);
            RValue_Free(cell);
            VM_SetReal(reinterpret_cast<uint8_t*>(cell), 1);
        }
        return sp;
    case -8:
        g_savedOwner = g_pendingOwner;
        return sp;
    case -9:
        g_pendingOwner = g_savedOwner;
        g_savedOwner = nullptr;
        return sp;
    case -10: {
        if (!VM_Need(ctx, sp, 16)) return sp;
        RValue v;
        VM_LoadValue(&v, sp);
        const bool nullish = v.Kind() == VALUE_UNDEFINED || (v.Kind() == VALUE_PTR && !v.ptr);
        // The tested value stays on the stack and the answer goes on top of it, so nothing is
        // freed here.
        sp -= 4;
        VM_Write<int32_t>(sp, nullish ? 1 : 0);
        return sp;
    }
    case -11: {
        if (!VM_HasOperand(word) || VM_Type1(word) != VM_INT)
            return VM_RuntimeError(ctx, sp, "Unhandled break instruction %08x", word & 0xFFFF);
        const uint32_t d = VM_Read<uint32_t>(operand);
        // The top byte selects the tag and the low 24 bits are the index: 0x05000007 gives
        // 0x0100000500000007, while 0x0E000003 takes the special tag and gives 0x0400000100000003.
        const uint32_t top = d >> 24;
        const uint64_t tag = top == 14 ? 0x4000001u : (0x1000000u | top);
        sp -= 16;
        RValue v{};
        v.v64 = int64_t(tag << 32 | (d & 0xFFFFFF));
        v.kind = VALUE_REF;
        VM_StoreValue(sp, &v);
        return sp;
    }
    default:
        return VM_RuntimeError(ctx, sp, "Unhandled break instruction %08x", word & 0xFFFF);
    }
}

} // namespace

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    if (VM_Opcode(word) == 0xFF) return Break(word, sp, operand, ctx);
    const uint32_t type = VM_Type1(word);
    if (type > 6) return sp;
    const uint32_t size = VM_StackSize(type);
    if (!VM_Need(ctx, sp, size)) return sp;
    if (type == VM_STRING) VM_ReleaseString(VM_Read<CountedString*>(sp));
    if (type == VM_VARIABLE) {
        RValue v;
        VM_LoadValue(&v, sp);
        // An unset value raises the reference error and is left on the stack, as sp is returned
        // unchanged.
        if (v.Kind() == VALUE_UNSET) {
            VM_ThrowReferenceError(ctx, "DoPopNull : Could not find variable");
            return sp;
        }
        RValue_Free(&v);
        // The popped slot is overwritten so that it no longer shows the value just freed.
        VM_SetUndefined(sp);
    }
    return sp + size;
}
