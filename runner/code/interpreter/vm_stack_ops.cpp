// Moving values between the VM stack and variables: push (constants and variables), push of
// locals, globals, built-ins and immediates, pop into variables, dup and popz.
#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/instances/instance.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/objects/script_elements.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_global.h"
#include "runner/core/variables/variable_names.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A decoded variable operand and the stack it consumed.
struct VariableRef {
    int32_t slot;
    int32_t target;
    // ARRAY_INDEX_NONE when the instruction takes no index from the stack.
    int32_t index;
    bool prepare;
    // Set when the no-index and prepare bits come together; that pair still takes an index from
    // the stack.
    bool grow;
    // Both pointers lead into this same struct, so a copied VariableRef would point at the fields
    // of the first one. Pass it by reference.
    RValue* targetValue; // -9: the target value; -10: the target above the key
    RValue* keyValue;
    // The values the two point at, read whole off the stack.
    RValue targetHeld;
    RValue keyHeld;
    // The handlers move sp by this only once the access is done, so an error path still finds the
    // operands in place.
    uint32_t consumed; // bytes of index, target and values
    bool inWord;       // the target came from the instruction word
};

// Reads the operands from the top of the stack down: the index, then the target, then the value or
// values of a -9 or -10 target. Nothing is popped, as sp is a local copy. An index and a target
// both on the stack give 8 consumed bytes; a target of -10 in the word with no index gives 32. On
// false the error has already been raised, so the caller just returns its sp.
bool Decode(uint32_t word, uint32_t ref, uint8_t* sp, VMContext* ctx, VariableRef* out) {
    out->slot = int32_t(ref & VM_VAR_SLOT_MASK);
    out->prepare = (ref & VM_VAR_PREPARE) != 0;
    out->grow = (ref & VM_VAR_NO_INDEX) && (ref & VM_VAR_PREPARE);
    uint32_t at = 0;
    const bool indexed = !(ref & VM_VAR_NO_INDEX) || out->grow;
    const bool inWord = (ref & VM_VAR_TARGET_IN_WORD) != 0;
    if (!VM_Need(ctx, sp, (indexed ? 4 : 0) + (inWord ? 0 : 4))) return false;
    out->index = ARRAY_INDEX_NONE;
    if (indexed) {
        out->index = VM_Read<int32_t>(sp);
        at += 4;
    }
    if (inWord) {
        out->target = VM_Low16(word);
    } else {
        out->target = VM_Read<int32_t>(sp + at);
        at += 4;
    }
    // Added before the tests for -9 and -10 below, so those see the final target: 5 becomes
    // 100005.
    if (ref & VM_VAR_ADD_USER_BASE) out->target += 100000;
    out->inWord = inWord;
    out->targetValue = nullptr;
    out->keyValue = nullptr;
    // The value targets take their values only when the word names them: a target read from
    // the stack cannot change how much of the stack the instruction takes.
    if (!inWord && (out->target == -9 || out->target == -10)) {
        VM_RuntimeError(ctx, sp, "Variable references invalid object (%d).%s", out->target,
                        Variable_GetName(0, out->slot));
        return false;
    }
    if (out->target == -9 || out->target == -10) {
        const uint32_t values = out->target == -9 ? 16 : 32;
        // The check counts the bytes already taken as well, since both are measured from the same
        // sp.
        if (!VM_Need(ctx, sp, at + values)) return false;
        // A plain byte copy that gains no reference. The held value borrows the one the stack slot
        // owns until ReleaseTargets gives it up.
        VM_LoadValue(&out->targetHeld, sp + at);
        out->targetValue = &out->targetHeld;
        if (out->target == -10) {
            VM_LoadValue(&out->keyHeld, sp + at + 16);
            out->keyValue = &out->keyHeld;
        }
        at += values;
    }
    out->consumed = at;
    return true;
}

// The locals object's cell of the slot (fixed slot, else map entry made).
RValue* LocalCell(VVObjectBase* locals, int32_t slot) {
    return locals->GetSlot(slot);
}

// An argument of an enclosing function (instance type -13): the slot holds the argument number
// in bits 0 to 7 and the scope depth in bits 8 to 15. Null when a scope link is missing;
// *inRange is false for an argument number past the arguments.
RValue* EnclosingArgument(VMContext* ctx, int32_t slot, bool* linked, bool* inRange) {
    // A slot of 0x0102 means argument 2 of the function one scope out. The number is masked to 0
    // to 255, so only its upper bound needs a test.
    const int32_t n = slot & 0xFF;
    const int32_t depth = (slot >> 8) & 0xFF;
    *linked = true;
    *inRange = false;
    if (depth == 0) {
        if (n >= ctx->argc) return nullptr;
        *inRange = true;
        return &ctx->args[n];
    }
    // Each step out follows reusePrev, so depth 1 ends at the scope just outside the running
    // locals. Running out of links is the one case that clears *linked, and the callers treat it
    // differently from a missing argument.
    VVObjectBase* scope = ctx->locals;
    for (int32_t d = 0; d < depth && scope; ++d) scope = scope->reusePrev;
    if (!scope) {
        *linked = false;
        return nullptr;
    }
    // An outer scope keeps its arguments behind the object in its slot 0. Without such an object
    // the result is null with the link still good: a read then gives undefined and a write fails.
    if (!scope->slots || scope->slotCapacity < 1 || scope->slots[0].Kind() != VALUE_OBJECT) return nullptr;
    VVObjectBase* holder = JS_ElementHolder(scope->slots[0].pObj);
    if (!holder || n >= holder->slotCount) return nullptr;
    *inRange = true;
    return &holder->slots[n];
}

// The key of an array-style access as a member name; false when it has none.
bool KeyName(const RValue* key, std::string* name) {
    // Starts as undefined so that the release below has a well-formed value even when the
    // conversion fails. The name is copied out before that release, because the text belongs to
    // the converted value. On failure *name keeps what it had.
    RValue text{};
    text.kind = VALUE_UNDEFINED;
    const bool ok = JS_ToString(&text, key) == 0 && RValue_GetText(&text);
    if (ok) *name = RValue_GetText(&text);
    RValue_Free(&text);
    return ok;
}

int32_t KeyIndex(const RValue* key) {
    return RValue_ToInt32(key);
}

// Reads the variable into out (unset when absent); false for a failed read.
bool ReadVariable(VMContext* ctx, const VariableRef& r, RValue* out) {
    // Leaves the stack and the held targets alone; PushVariable handles both. The result has three
    // outcomes: false for a failed read, true with a value, and true with out still unset, which
    // PushVariable turns into the not-set error. Paths that report their own error therefore put
    // undefined in out and return true.
    switch (r.target) {
    case -1:
    case -2: {
        VVObjectBase* o = r.target == -1 ? ctx->self : ctx->other;
        if (!o) return false;
        return Variable_GetFromObject(o, r.slot, r.index, out, r.prepare, r.grow);
    }
    case -4:
        // Makes PushVariable report a missing instance instead of the general read error.
        VariableInstanceNotFound = true;
        return false;
    case -5:
        return Variable_Global_Get(r.slot, r.index, out, r.prepare, r.grow);
    case -6:
        // The order decides which variable a bare name means: a flagged global first, then a
        // built-in at or above instanceBuiltinCount, then self. Built-in slots below that count
        // are read through the self object.
        if (Variable_Global_GetFlag(r.slot))
            return Variable_Global_Get(r.slot, r.index, out, r.prepare, r.grow);
        if (r.slot >= instanceBuiltinCount && r.slot < BUILTIN_VARIABLE_LIMIT) {
            Variable_BuiltIn_Get(ctx->self, r.slot, r.index, out);
            return true;
        }
        return ctx->self && Variable_GetFromObject(ctx->self, r.slot, r.index, out, r.prepare, r.grow);
    case -7: {
        if (!ctx->locals) return false;
        RValue* cell = LocalCell(ctx->locals, r.slot);
        CVariableOwnerScope owner(ctx->locals);
        return RValue_GetIndexed(out, cell, ctx->self, r.index, r.prepare, r.grow);
    }
    case -8:
        // A local hides a variable of self only when it exists, is set and its indexed read
        // succeeds; otherwise the read goes on to self. FindOwnVar may find nothing, whereas the
        // -7 case makes the cell.
        if (r.slot >= USER_VARIABLE_BASE && ctx->locals) {
            RValue* cell = ctx->locals->FindOwnVar(r.slot);
            if (cell && cell->Kind() != VALUE_UNSET &&
                RValue_GetIndexed(out, cell, ctx->self, r.index, false, false))
                return true;
        }
        return ctx->self && Variable_GetFromObject(ctx->self, r.slot, r.index, out, r.prepare, r.grow);
    case -9: {
        const RValue* t = r.targetValue;
        switch (t->Kind()) {
        case VALUE_OBJECT:
        case VALUE_PTR:
            return t->pObj && Variable_GetFromObject(t->pObj, r.slot, r.index, out, r.prepare, r.grow);
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
            // While bad references are ignored, both kinds quietly read as undefined. Otherwise an
            // unset target throws a ReferenceError that a script can catch, and an undefined one
            // goes to Error_Report and yields undefined.
            if (g_VMBadRefsIgnored) {
                out->kind = VALUE_UNDEFINED;
                return true;
            }
            if (t->Kind() == VALUE_UNSET) {
                char text[256];
                std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.",
                              "<unknown_object>", Variable_GetName(0, r.slot), r.slot, r.index);
                VM_ThrowReferenceError(ctx, text);
                return true;
            }
            Error_Report("Variable %s.%s(%d, %d) cannot be resolved.", "undefined",
                         Variable_GetName(0, r.slot), r.slot, r.index);
            out->kind = VALUE_UNDEFINED;
            return true;
        default: {
            // A number as target follows the same convention as a target in the word: -1 is self
            // and -2 is other. Other numbers are looked up among the instances, and a miss is
            // reported and reads as undefined.
            const int32_t target = RValue_ToInt32(t);
            if (target == -1 || target == -2) {
                VVObjectBase* o = target == -1 ? ctx->self : ctx->other;
                return o && Variable_GetFromObject(o, r.slot, r.index, out, r.prepare, r.grow);
            }
            if (Variable_GetFromInstances(target, r.slot, r.index, out, r.prepare, r.grow)) return true;
            Error_Report("Unable to find instance for object index %d", target);
            out->kind = VALUE_UNDEFINED;
            return true;
        }
        }
    }
    case -10: {
        RValue* t = r.targetValue;
        switch (t->Kind()) {
        case VALUE_ARRAY:
            return RValue_GetIndexed(out, t, ctx->self, KeyIndex(r.keyValue), false, false);
        case VALUE_OBJECT:
        case VALUE_PTR: {
            VVObjectBase* o = t->pObj;
            if (!o) return false;
            // Elements of an Array object live in its holder's slots, so the key is used as an
            // index here and not as a property name. A missing holder, a negative index or one
            // past the end gives undefined without an error.
            if (o->className && std::strcmp(o->className, "Array") == 0) {
                VVObjectBase* holder = JS_ElementHolder(o);
                const int32_t index = KeyIndex(r.keyValue);
                if (holder && index >= 0 && index < holder->slotCount) RValue_CopyInto(out, &holder->slots[index]);
                else out->kind = VALUE_UNDEFINED;
                return true;
            }
            std::string name;
            if (KeyName(r.keyValue, &name)) JS_GetProperty(o, out, name.c_str());
            // A property that was not found must not stay unset, or PushVariable would stop the
            // run with its not-set error.
            if (out->Kind() == VALUE_UNSET) out->kind = VALUE_UNDEFINED;
            return true;
        }
        case VALUE_UNDEFINED:
            Error_Report("Variable %s.%s(%d, %d) cannot be resolved.", "undefined",
                         Variable_GetName(0, r.slot), r.slot, r.index);
            out->kind = VALUE_UNDEFINED;
            return true;
        case VALUE_UNSET: {
            char text[256];
            std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.",
                          "<unknown_object>", Variable_GetName(0, r.slot), r.slot, r.index);
            VM_ThrowReferenceError(ctx, text);
            return true;
        }
        default: {
            const int32_t target = RValue_ToInt32(t);
            std::string name;
            // For a numeric target the key names a variable of the instance. A key with no text
            // gives slot -1, which skips the lookup and ends in the report below.
            const int32_t slot = KeyName(r.keyValue, &name) ? Variable_FindSlot(name.c_str()) : -1;
            if (slot >= 0 && Variable_GetFromInstances(target, slot, ARRAY_INDEX_NONE, out, false, false))
                return true;
            Error_Report("Unable to get object for index %d\n", target);
            out->kind = VALUE_UNDEFINED;
            return true;
        }
        }
    }
    case -13: {
        bool linked, inRange;
        RValue* cell = EnclosingArgument(ctx, r.slot, &linked, &inRange);
        if (!linked) return false;
        // With the scope chain intact, an argument that was not passed reads as undefined; a
        // broken chain is a failed read.
        if (!cell) {
            out->kind = VALUE_UNDEFINED;
            return true;
        }
        RValue_CopyInto(out, cell);
        return true;
    }
    case -15: {
        int32_t n = -1;
        int32_t index = r.index;
        // The slot just below firstArgumentSlot stands for the arguments as an array, so its index
        // picks the argument and is then used up. If firstArgumentSlot is 100, slot 99 with index
        // 2 reads args[2] whole, while slot 102 with index 4 reads element 4 of args[2].
        if (r.slot == ctx->firstArgumentSlot - 1) {
            n = index;
            index = ARRAY_INDEX_NONE;
        } else if (r.slot >= ctx->firstArgumentSlot) {
            n = r.slot - ctx->firstArgumentSlot;
        } else {
            return false;
        }
        // Reading past the passed arguments gives undefined; WriteVariable fails in the same case.
        if (n < 0 || n >= ctx->argc) {
            out->kind = VALUE_UNDEFINED;
            return true;
        }
        return RValue_GetIndexed(out, &ctx->args[n], ctx->self, index, false, false);
    }
    case -16: {
        if (!ctx->code) return false;
        VVObjectBase* statics = Code_StaticsOf(ctx->code);
        return Variable_GetFromObject(statics, r.slot, r.index, out, r.prepare, r.grow);
    }
    case -14:
        // Leaves out unset, so PushVariable ends such a read with the not-set error.
        return true;
    default:
        // Negative targets with no case of their own fail, except -3, -11 and -12, which go to the
        // instance lookup with the non-negative ones.
        if (r.target < 0 && r.target != -3 && r.target != -11 && r.target != -12) return false;
        return Variable_GetFromInstances(r.target, r.slot, r.index, out, r.prepare, r.grow);
    }
}

const char* TargetName(VMContext* ctx, int32_t target, int32_t slot) {
    return Variable_GetTargetTypeName(ctx->self, ctx->other, target, slot);
}

// Releases the consumed values of -9 and -10 targets.
void ReleaseTargets(const VariableRef& r) {
    // Frees through the held copies, while the stack keeps the stale bytes. Call it once, and then
    // move sp past the consumed bytes so that nothing releases them again.
    if (r.targetValue) RValue_Free(r.targetValue);
    if (r.keyValue) RValue_Free(r.keyValue);
}

// Decodes the operand, reads the variable into a local value, sorts out the kinds of failure and
// only then swaps the operands for a 16-byte result. Until that swap sp is unchanged, so each
// error path returns with the operands still on the stack.
uint8_t* PushVariable(uint32_t word, uint8_t* sp, uint32_t ref, VMContext* ctx) {
    VariableRef r;
    if (!Decode(word, ref, sp, ctx, &r)) return sp;
    RValue out{};
    // Unset marks a read that found nothing, which the test below tells apart from a variable
    // holding undefined.
    out.kind = VALUE_UNSET;
    // Both flags outlive a single access, so they are cleared first; a leftover would select the
    // wrong error below.
    VariableIndexOutOfRange.pending = 0;
    VariableInstanceNotFound = false;
    bool ok;
    {
        // The null owner is in force only during the read. The destructor of pop takes it off at
        // the closing brace, which keeps the owner stack balanced before any error is handled.
        GCOwner_Push(nullptr);
        struct Pop {
            ~Pop() { GCOwner_Pop(1); }
        } pop;
        ok = ReadVariable(ctx, r, &out);
    }
    // Comes before the other tests because a throwing read leaves out without a meaningful result,
    // and a second error would be raised on top of the exception.
    if (g_VMException.inFlight) {
        RValue_Free(&out);
        return sp;
    }
    // Used for the message only: self shows as the instance's id instead of -1.
    const int32_t shownTarget = r.target == -1 && ctx->self && ctx->self->kind == OBJECT_KIND_INSTANCE
                                    ? static_cast<CInstance*>(ctx->self)->id
                                    : r.target;
    // Covers a successful read that found nothing, and also a failed one on the listed targets
    // when no more exact cause was flagged. A missing variable of self thus reports as not set and
    // not as a general read failure.
    if (out.Kind() == VALUE_UNSET && !VariableIndexOutOfRange.pending && !VariableInstanceNotFound &&
        (ok || r.target == -1 || r.target == -2 || r.target == -5 || r.target == -6 || r.target == -8)) {
        RValue_Free(&out);
        return VM_RuntimeError(ctx, sp, "Variable %s.%s(%d, %d) not set before reading it.",
                               TargetName(ctx, r.target, r.slot), Variable_GetName(0, r.slot),
                               r.slot, r.index);
    }
    if (!ok) {
        RValue_Free(&out);
        if (VariableIndexOutOfRange.pending)
            return VM_RuntimeError(
                ctx, sp, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                VariableIndexOutOfRange.index, VariableIndexOutOfRange.length, r.target,
                Variable_GetName(0, r.slot), r.slot, r.index);
        if (VariableInstanceNotFound)
            return VM_RuntimeError(ctx, sp,
                                   "Unable to find any instance for object index '%d' name '%s'",
                                   r.target, TargetName(ctx, r.target, r.slot));
        return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Variable Get %d.%s(%d, %d)",
                               shownTarget, Variable_GetName(0, r.slot), r.slot, r.index);
    }
    // The targets are released after the read, since the object being read may be kept alive only
    // by the stack's reference.
    ReleaseTargets(r);
    sp += r.consumed;
    // Done as a separate step because consumed is unsigned: with 0 consumed bytes, consumed - 16
    // would wrap around. A -10 target with 32 bytes ends 16 above the old sp, a plain variable 16
    // below it.
    sp -= 16;
    RValue copy;
    // The copy is built in an aligned local and stored as bytes, since the slot may be off 8-byte
    // alignment below a 4-byte item. The copy's reference passes to the stack, and out then gives
    // up its own.
    RValue_CopyRefcountedVM(&copy, &out);
    VM_StoreValue(sp, &copy);
    RValue_Free(&out);
    return sp;
}

// Writes the value; false for a failed write.
bool WriteVariable(VMContext* ctx, const VariableRef& r, const RValue* value, uint8_t** sp) {
    // False makes DoPop raise the write-failed error. Paths that have reported an error themselves
    // return true so that it is not reported twice. The value is borrowed from the caller, who
    // releases it afterwards.
    switch (r.target) {
    case -1:
    case -2: {
        VVObjectBase* o = r.target == -1 ? ctx->self : ctx->other;
        return o && Variable_SetOnObject(o, r.slot, r.index, value);
    }
    case -5:
        // No result is taken here; an index out of range shows up in VariableIndexOutOfRange,
        // which DoPop tests after the write.
        Variable_Global_Set(r.slot, r.index, value);
        return true;
    case -6:
        if (Variable_Global_GetFlag(r.slot)) {
            Variable_Global_Set(r.slot, r.index, value);
            return true;
        }
        if (r.slot >= instanceBuiltinCount && r.slot < BUILTIN_VARIABLE_LIMIT) {
            // A built-in must both allow writing and have a setter. Failing here leads to the
            // read-only message in SetFailed.
            if (!g_BuiltinVariables[r.slot].canSet || !g_BuiltinVariables[r.slot].setter) {
                Error_Report("unable to set built in variable %s\n",
                             Variable_BuiltIn_GetName(r.slot));
                return false;
            }
            return Variable_BuiltIn_Set(ctx->self, r.slot, r.index, value);
        }
        return ctx->self && Variable_SetOnObject(ctx->self, r.slot, r.index, value);
    case -7:
        if (!ctx->locals) return false;
        // The locals own whatever is stored during this write. Push and pop are paired by hand, so
        // an early return added between them would unbalance the owner stack.
        GCOwner_Push(ctx->locals);
        RValue_SetIndexed(LocalCell(ctx->locals, r.slot), value, ctx->locals, r.index);
        GCOwner_Pop(1);
        return true;
    case -8:
        // Unlike the read for -8, the write does not look at the locals: it goes to a flagged
        // global or to self.
        if (Variable_Global_GetFlag(r.slot)) {
            Variable_Global_Set(r.slot, r.index, value);
            return true;
        }
        return ctx->self && Variable_SetOnObject(ctx->self, r.slot, r.index, value);
    case -9: {
        const RValue* t = r.targetValue;
        switch (t->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            return Variable_SetOnInstances(RValue_ToInt32(t), r.slot, r.index, value);
        case VALUE_OBJECT:
        case VALUE_PTR:
            // A null object pointer drops the write and still counts as success.
            return !t->pObj || Variable_SetOnObject(t->pObj, r.slot, r.index, value);
        default:
            if (!g_VMBadRefsIgnored)
                Error_Report("Variable %s.%s(%d, %d) cannot be resolved.", "<unknown_object>",
                             Variable_GetName(0, r.slot), r.slot, r.index);
            return true;
        }
    }
    case -10: {
        // This is the held copy and not the stack slot, so ReleaseTargets later frees whatever it
        // holds after the write.
        RValue* t = r.targetValue;
        if (t->Kind() == VALUE_ARRAY) {
            RValue_SetIndexed(t, value, ctx->self, KeyIndex(r.keyValue));
            return true;
        }
        if ((t->Kind() == VALUE_OBJECT || t->Kind() == VALUE_PTR) && t->pObj) {
            std::string name;
            if (!KeyName(r.keyValue, &name)) {
                Error_Report("could not convert array-style access key to a string");
                return true;
            }
            JS_PutProperty(t->pObj, value, name.c_str(), false);
            return true;
        }
        if (!g_VMBadRefsIgnored) {
            std::string name;
            // The message prints an empty key when the key has no text.
            if (!KeyName(r.keyValue, &name)) name.clear();
            Error_Report("Variable %s[%s](%d, %d) cannot be resolved.", "<unknown_object>", name.c_str(),
                         r.slot, r.index);
        }
        return true;
    }
    case -13: {
        bool linked, inRange;
        RValue* cell = EnclosingArgument(ctx, r.slot, &linked, &inRange);
        // A broken scope chain is reported here and counts as handled, while a missing argument
        // returns false and becomes DoPop's error.
        if (!linked) {
            Error_Report("Unable to find any instance for argument scope '%d / %d'", r.slot & 0xFF,
                         (r.slot >> 8) & 0xFF);
            return true;
        }
        if (!cell) return false;
        // The new value is copied before the old one is freed, because the value may be reachable
        // only through this cell. The bytes then move into the cell along with their reference, so
        // copy must not be freed.
        RValue copy{};
        RValue_CopyInto(&copy, value);
        RValue_Free(cell);
        std::memcpy(static_cast<void*>(cell), &copy, sizeof copy);
        return true;
    }
    case -15: {
        int32_t n = -1;
        int32_t index = r.index;
        // Uses the same slot scheme as the read. A slot below both forms leaves n at -1, which
        // fails together with numbers at or past argc: a script cannot add arguments by storing to
        // them.
        if (r.slot == ctx->firstArgumentSlot - 1) {
            n = index;
            index = ARRAY_INDEX_NONE;
        } else if (r.slot >= ctx->firstArgumentSlot) {
            n = r.slot - ctx->firstArgumentSlot;
        }
        if (n < 0 || n >= ctx->argc) return false;
        RValue_SetIndexed(&ctx->args[n], value, ctx->self, index);
        return true;
    }
    case -16: {
        if (!ctx->code) return true;
        VVObjectBase* statics = Code_StaticsOf(ctx->code);
        return Variable_SetOnObject(statics, r.slot, r.index, value);
    }
    default:
        if (r.target >= 0 || r.target == -3)
            return Variable_SetOnInstances(r.target, r.slot, r.index, value);
        // The returned pointer is not needed: DoPop looks at the exception and at pc before it
        // does anything more with the stack.
        VM_RuntimeError(ctx, *sp, "Pop :: Execution Error - Variable references invalid object (%d).%s",
                        r.target, Variable_GetName(0, r.slot));
        return true;
    }
}

// The value to store, typed by the second type, as a value; its stack size.
bool StoredValue(uint32_t type, uint8_t* p, RValue* value, uint32_t* size) {
    value->flags = 0;
    switch (type) {
    case VM_DOUBLE:
        value->val = VM_Read<double>(p);
        value->kind = VALUE_REAL;
        *size = 8;
        return true;
    case VM_INT:
        // Variables keep a stack int as a real, so 7 is stored as 7.0; only the 8-byte integer
        // type stays an integer.
        value->val = VM_Read<int32_t>(p);
        value->kind = VALUE_REAL;
        *size = 4;
        return true;
    case VM_LONG:
        value->v64 = VM_Read<int64_t>(p);
        value->kind = VALUE_INT64;
        *size = 8;
        return true;
    case VM_BOOL:
        // Every nonzero int becomes exactly 1.0.
        value->val = VM_Read<int32_t>(p) ? 1.0 : 0.0;
        value->kind = VALUE_BOOL;
        *size = 4;
        return true;
    case VM_VARIABLE:
        // Takes over the slot's bytes, flags included, without gaining a reference. DoPop frees
        // this value once after a successful write, which stands for releasing the slot.
        std::memcpy(static_cast<void*>(value), p, 16);
        *size = 16;
        return true;
    case VM_STRING:
        // The pointer is borrowed from the stack slot in the same way as a variable's value.
        value->pRefString = VM_Read<CountedString*>(p);
        value->kind = VALUE_STRING;
        *size = 8;
        return true;
    default:
        return false;
    }
}

// Stops the run on a write that failed; in a rollback game the rollback layer says why.
uint8_t* SetFailed(VMContext* ctx, uint8_t* sp, int32_t slot) {
    if (Rollback_GameRunning)
        return VM_RuntimeError(ctx, sp, "Pop :: Execution Error - Variable set failed %s. %s",
                               Variable_GetName(0, slot), Rollback_WriteGuardState.lastError);
    return VM_RuntimeError(ctx, sp,
                           "Pop :: Execution Error - Variable set failed %s - read only variable?",
                           Variable_GetName(0, slot));
}

} // namespace

void RValue_CopyRefcountedVM(RValue* destination, const RValue* source) {
    RValue_CopyInto(destination, source);
}

CountedString* VM_NewString(const char* text) {
    auto* s = static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
    CountedString_InitCopy(s, text ? text : "");
    return s;
}

void VM_ReleaseString(CountedString* s) {
    if (s) CountedString_Release(s);
}

// A whole argument by number (argument0, argument1, ...) holding no counted value: copied
// straight from the argument array; null for every other read.
inline uint8_t* PushArgument(uint32_t word, uint8_t* sp, uint32_t ref, VMContext* ctx) {
    // The target must be in the word as -15, with no index, no preparation and no user base; each
    // of those needs the full decoding in PushVariable.
    if (VM_Low16(word) != -15 ||
        (ref & (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD | VM_VAR_PREPARE | VM_VAR_ADD_USER_BASE)) !=
            (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD))
        return nullptr;
    const int32_t n = int32_t(ref & VM_VAR_SLOT_MASK) - ctx->firstArgumentSlot;
    // Also turns away the slot just below firstArgumentSlot, the array form, whose number comes
    // from an index.
    if (n < 0) return nullptr;
    if (n >= ctx->argc) {
        VM_SetUndefined(sp - 16);
        return sp - 16;
    }
    // Nothing guards args beyond the two range tests above. The kinds listed below hold no
    // reference, so their bytes can be copied as they are; strings, arrays, objects and unset
    // cells take the general path.
    const RValue* cell = &ctx->args[n];
    switch (cell->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_UNDEFINED:
        std::memcpy(sp - 16, static_cast<const void*>(cell), 16);
        return sp - 16;
    default:
        return nullptr;
    }
}

// Pushes by the instruction's first type, and the slot size follows that type: 4 bytes for ints,
// bools and immediates, 8 for doubles, longs, floats and string pointers, 16 for variables. Code
// that consumes the item must use the same type, since the stack itself carries no type tags for
// the smaller items.
uint8_t* VM_DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const bool hasOperand = VM_HasOperand(word);
    switch (VM_Type1(word)) {
    case VM_DOUBLE:
    case VM_LONG:
        if (!hasOperand) return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Instruction malformed");
        sp -= 8;
        std::memcpy(sp, operand, 8);
        return sp;
    case VM_FLOAT:
        // A float's operand is 4 bytes, its stack slot 8.
        if (!hasOperand) return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Instruction malformed");
        sp -= 8;
        std::memset(sp, 0, 8);
        std::memcpy(sp, operand, 4);
        return sp;
    case VM_INT:
    case VM_BOOL:
        if (!hasOperand) return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Instruction malformed");
        sp -= 4;
        std::memcpy(sp, operand, 4);
        return sp;
    case VM_IMMEDIATE:
        // The value is the signed low half of the word, so 0xFFF1 pushes -15 and no operand is
        // read.
        sp -= 4;
        VM_Write<int32_t>(sp, VM_Low16(word));
        return sp;
    case VM_STRING: {
        if (!hasOperand) return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Instruction malformed");
        const uint32_t n = VM_Read<uint32_t>(operand);
        if (n >= g_Bytecode.stringCount)
            return VM_RuntimeError(ctx, sp, "Push :: Execution Error - string %u out of range [%u]",
                                   n, g_Bytecode.stringCount);
        sp -= 8;
        // Each push makes a string of its own, and the stack slot holds its reference until an
        // operation consumes or releases it.
        VM_Write(sp, VM_NewString(Wad_StringAt(n)));
        return sp;
    }
    case VM_DSTRING: {
        if (!hasOperand)
            return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Instruction malformed");
        const uint32_t n = VM_Read<uint32_t>(operand);
        if (n >= g_VMEvalStrings.count)
            return VM_RuntimeError(ctx, sp, "Push :: Execution Error - string %u out of range [%u]",
                                   n, g_VMEvalStrings.count);
        sp -= 8;
        VM_Write(sp, VM_NewString(g_VMEvalStrings.items[n]));
        return sp;
    }
    case VM_VARIABLE:
        if (hasOperand) {
            // Null only means that the short path does not fit; it has changed nothing, so the
            // general path starts from the same sp.
            if (uint8_t* pushed = PushArgument(word, sp, VM_Read<uint32_t>(operand), ctx)) return pushed;
        }
        return PushVariable(word, sp, hasOperand ? VM_Read<uint32_t>(operand) : 0xFFFFFFFFu, ctx);
    // Other types push nothing and leave sp as it was.
    default:
        return sp;
    }
}

// push.l and push.g: a cell of the locals or the global object, copied as a whole value.
static uint8_t* PushCell(uint32_t, uint8_t* sp, const uint8_t* operand, VMContext* ctx,
                         VVObjectBase* owner, bool local) {
    const int32_t slot = int32_t(VM_Read<uint32_t>(operand) & VM_VAR_SLOT_MASK);
    RValue* cell = nullptr;
    // Slots within slotCapacity sit in an array and are indexed directly; higher ones are searched
    // for. A missing owner, a missing cell and an unset cell all end in the same error.
    if (owner) cell = owner->slots && slot < owner->slotCapacity ? &owner->slots[slot] : owner->FindOwnVar(slot);
    if (!cell || cell->Kind() == VALUE_UNSET) {
        if (local)
            return VM_RuntimeError(ctx, sp, "local variable %s(%d) not set before reading it.",
                                   Variable_GetName(-7, slot), slot);
        return VM_RuntimeError(ctx, sp,
                               "global variable name '%s' index (%d) not set before reading it.",
                               Variable_GetName(-5, slot), slot);
    }
    sp -= 16;
    // A counted value needs a reference for the new slot, or a later release of the slot would
    // free what the variable still holds.
    if (RValue_IsRefcounted(cell->kind)) {
        RValue copy;
        RValue_CopyRefcountedVM(&copy, cell);
        VM_StoreValue(sp, &copy);
    } else
        std::memcpy(sp, static_cast<void*>(cell), 16);
    return sp;
}

uint8_t* VM_DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    if (!VM_HasOperand(word))
        return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Instruction malformed");
    // A set slot of the locals' fixed slots holding no counted value is copied as it is.
    const VVObjectBase* locals = ctx->locals;
    const int32_t slot = int32_t(VM_Read<uint32_t>(operand) & VM_VAR_SLOT_MASK);
    // An unset, counted or out-of-range slot falls through to PushCell, which repeats the lookup
    // and also raises the not-set error.
    if (locals && locals->slots && slot < locals->slotCapacity) {
        const RValue* cell = &locals->slots[slot];
        if (cell->Kind() != VALUE_UNSET && !RValue_IsRefcounted(cell->kind)) {
            std::memcpy(sp - 16, static_cast<const void*>(cell), 16);
            return sp - 16;
        }
    }
    return PushCell(word, sp, operand, ctx, ctx->locals, true);
}

uint8_t* VM_DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    if (!VM_HasOperand(word))
        return VM_RuntimeError(ctx, sp, "Push :: Execution Error - Instruction malformed");
    return PushCell(word, sp, operand, ctx, g_GlobalObject, false);
}

// Reads the built-in with no instance, which restricts it to variables that need none. An
// instruction without an operand gives slot -1 and so ends in the range error.
uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const int32_t slot =
        VM_HasOperand(word) ? int32_t(VM_Read<uint32_t>(operand) & VM_VAR_SLOT_MASK) : -1;
    if (slot < 0 || slot >= builtinVariableCount)
        return VM_RuntimeError(ctx, sp, "DoPushBuiltin :: variable index is out of range %d max is %d",
                               slot, builtinVariableCount);
    sp -= 16;
    // Written first so that the slot holds a real 0 if the getter hands back an unset value.
    VM_SetReal(sp, 0);
    RValue out{};
    Variable_BuiltIn_Get(nullptr, slot, ARRAY_INDEX_NONE, &out);
    if (out.Kind() != VALUE_UNSET) std::memcpy(sp, &out, 16);
    return sp;
}

uint8_t* VM_DoPushImmediate(uint32_t word, uint8_t* sp, const uint8_t*, VMContext*) {
    sp -= 4;
    VM_Write<int32_t>(sp, VM_Low16(word));
    return sp;
}

// Handles three forms: an immediate first type rearranges stack items, a second type of none or
// unset writes or deletes without a value on the stack, and the rest store a stack value in a
// variable. The store decodes first, writes next and releases last, so a failed write returns with
// its operands still on the stack.
uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    if (t1 == VM_IMMEDIATE) {
        const uint32_t size = t2 <= 6 ? VM_StackSize(t2) : 0;
        // The low half of the word holds two signed counts of 4-byte units. A low byte of 2 with a
        // 16-byte type moves the top value below the next 8 bytes; a high byte of 1 then drops 4
        // bytes from the top.
        const int32_t e = int8_t(word & 0xFF) * 4;
        const int32_t move = int8_t((word >> 8) & 0xFF) * 4;
        // A negative e is rejected before it is cast to unsigned. When the stack is too short,
        // VM_Need has already raised the error and sp is returned as it is.
        if (e < 0 || !VM_Need(ctx, sp, uint32_t(e) + size) || (move > 0 && !VM_Need(ctx, sp, uint32_t(move))))
            return e < 0 ? VM_RuntimeError(ctx, sp, "Pop :: Execution Error - Instruction malformed") : sp;
        uint8_t saved[16];
        std::memcpy(saved, sp, size);
        // The two ranges overlap when e is larger than size, hence memmove; the saved copy is what
        // survives being overwritten.
        std::memmove(sp, sp + size, size_t(e));
        std::memcpy(sp + e, saved, size);
        return sp + move;
    }
    if (t1 != VM_VARIABLE && t1 != VM_INT)
        return VM_RuntimeError(ctx, sp, "Pop :: Execution Error - Instruction malformed");
    const uint32_t ref = VM_HasOperand(word) ? VM_Read<uint32_t>(operand) : 0xFFFFFFFFu;
    VariableRef r;
    RValue value{};
    uint32_t valueSize = 0;
    uint8_t* valueAt;
    if (t2 == VM_NONE || t2 == VM_UNSET) {
        if (!Decode(word, ref, sp, ctx, &r)) return sp;
        // A deletion or an unset store: no value on the stack.
        if (t2 == VM_NONE && (r.target == -9 || r.target == -10) && r.targetValue->Kind() == VALUE_UNSET) {
            VM_ThrowReferenceError(ctx, "Cannot find variable to delete");
            return sp;
        }
        if (t2 == VM_NONE && r.inWord && r.target == -10) {
            // The result stays undefined when the target is no object or the key has no text.
            RValue deleted{};
            deleted.kind = VALUE_UNDEFINED;
            RValue* t = r.targetValue;
            std::string name;
            if ((t->Kind() == VALUE_OBJECT || t->Kind() == VALUE_PTR) && t->pObj) {
                if (KeyName(r.keyValue, &name)) JS_DeleteProperty(t->pObj, &deleted, name.c_str(), false);
                else Error_Report("could not convert array-style access key to a string");
            } else if (!g_VMBadRefsIgnored) {
                Error_Report("Variable %s[%s](%d, %d) cannot be resolved.", "<unknown_object>",
                             KeyName(r.keyValue, &name) ? name.c_str() : "", r.slot, r.index);
            }
            ReleaseTargets(r);
            // The 16-byte result takes the place of the deepest consumed value: 32 consumed bytes
            // leave sp 16 higher.
            sp += r.consumed - 16;
            std::memcpy(sp, static_cast<void*>(&deleted), 16);
            return sp;
        }
        if (t2 == VM_NONE && r.inWord && (r.target == -7 || r.target == -13)) {
            bool undefinedLocal = false;
            if (r.target == -7 && ctx->locals) {
                RValue* cell = LocalCell(ctx->locals, r.slot);
                undefinedLocal = cell->Kind() == VALUE_UNDEFINED;
            }
            ReleaseTargets(r);
            sp += r.consumed - 4;
            VM_Write<int32_t>(sp, undefinedLocal ? 1 : 0);
            return sp;
        }
        // Both forms go through the ordinary write, one storing unset and the other undefined.
        value.kind = t2 == VM_UNSET ? VALUE_UNSET : VALUE_UNDEFINED;
        const bool ok = WriteVariable(ctx, r, &value, &sp);
        ReleaseTargets(r);
        if (!ok && !g_VMException.inFlight && ctx->pc < ctx->codeSize)
            return SetFailed(ctx, sp, r.slot);
        return sp + r.consumed;
    }
    if (t1 == VM_VARIABLE) {
        if (!Decode(word, ref, sp, ctx, &r)) return sp;
        // With a variable first type the reference operands lie on top and the value beneath them.
        valueAt = sp + r.consumed;
        if (!VM_Need(ctx, valueAt, VM_StackSize(t2))) return sp;
    } else {
        valueAt = sp;
        if (!VM_Need(ctx, sp, VM_StackSize(t2))) return sp;
        // With an int first type the order is reversed: the value is on top, so decoding starts
        // just past it.
        const uint32_t size = VM_StackSize(t2);
        if (!Decode(word, ref, sp + size, ctx, &r)) return sp;
    }
    if (!StoredValue(t2, valueAt, &value, &valueSize))
        return VM_RuntimeError(ctx, sp, "Pop :: Execution Engine");
    if (ref & VM_VAR_PREPARE) value.flags &= ~2u;
    // Cleared before the write because some writes report a bad index only through this flag.
    VariableIndexOutOfRange.pending = 0;
    const bool ok = WriteVariable(ctx, r, &value, &sp);
    // The operands stay unreleased here: once the run is stopped, the loop releases what lies on
    // the stack, and freeing them now would release them twice.
    if (g_VMException.inFlight || ctx->pc >= ctx->codeSize) return sp;
    if (!ok || VariableIndexOutOfRange.pending) {
        if (VariableIndexOutOfRange.pending)
            return VM_RuntimeError(
                ctx, sp, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                VariableIndexOutOfRange.index, VariableIndexOutOfRange.length, r.target,
                Variable_GetName(0, r.slot), r.slot, r.index);
        return SetFailed(ctx, sp, r.slot);
    }
    // The stored value's slot is released.
    if (t2 == VM_VARIABLE || t2 == VM_STRING) RValue_Free(&value);
    ReleaseTargets(r);
    // The sum holds for both operand orders. An index and target on the stack with a 16-byte value
    // move sp by 24.
    return sp + r.consumed + valueSize;
}

// A short path for storing a whole value in a local. It reads the operand without testing for one
// and takes the value as 16 bytes, so it may be chosen only for instructions of that shape.
// Whatever it cannot handle goes to DoPop with sp untouched.
uint8_t* VM_PopLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    const uint32_t ref = VM_Read<uint32_t>(operand);
    if ((ref & (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD | VM_VAR_PREPARE | VM_VAR_ADD_USER_BASE)) !=
            (VM_VAR_NO_INDEX | VM_VAR_TARGET_IN_WORD) ||
        !ctx->locals)
        return DoPop(word, sp, operand, ctx);
    if (!VM_Need(ctx, sp, 16)) return sp;
    const int32_t slot = int32_t(ref & VM_VAR_SLOT_MASK);
    VVObjectBase* locals = ctx->locals;
    // GetSlot makes the entry for a slot outside the fixed ones, so cell can be used without a
    // null test.
    RValue* cell = locals->slots && slot < locals->slotCapacity ? &locals->slots[slot] : locals->GetSlot(slot);
    RValue value;
    VM_LoadValue(&value, sp);
    // Both sides matter: a counted new value would need a reference, and a counted old one would
    // have to be released. With neither, the store is a plain 16-byte copy.
    if (!RValue_IsRefcounted(value.kind) && !RValue_IsRefcounted(cell->kind)) {
        VM_LoadValue(cell, sp);
        return sp + 16;
    }
    return DoPop(word, sp, operand, ctx);
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    const uint32_t type = VM_Type1(word);
    if (word & 0x8000) {
        // Swap mode exchanges the top d items with the e items below them. Low bits 0x8801 give d
        // = 1 and e = 1, which swaps the top two. The items only change places, so no reference
        // counts change.
        const uint32_t d = word & 0x7FF;
        const uint32_t e = (word >> 11) & 0xF;
        if (type != VM_INT && type != VM_VARIABLE) {
            Error_Report("Argument type %d currently unhandled by DoDup swap mode", int(type));
            return sp;
        }
        const uint32_t unit = type == VM_INT ? 4 : 16;
        if (!VM_Need(ctx, sp, (d + e) * unit)) return sp;
        // The extra byte keeps the request above zero when d is 0.
        uint8_t* saved = static_cast<uint8_t*>(MM_ALLOC(d * unit + 1, false));
        std::memcpy(saved, sp, d * unit);
        // The ranges overlap when e is larger than d, so this has to be memmove.
        std::memmove(sp, sp + d * unit, e * unit);
        std::memcpy(sp + e * unit, saved, d * unit);
        MM_FREE(saved);
        return sp;
    }
    if (type > 6) return sp;
    // The count is stored less one: low bits of 0 duplicate one item, and 1 with an int type
    // duplicates two items, 8 bytes.
    const uint32_t n = (word & 0x7FFF) + 1;
    const uint32_t size = VM_StackSize(type);
    // Reserving may move the whole block and updates sp with it, so the destination is worked out
    // only afterwards. A pointer into the stack taken earlier would be stale.
    if (!VM_Need(ctx, sp, n * size) || !VM_Reserve(ctx, &sp, n * size)) return sp;
    uint8_t* to = sp - n * size;
    std::memcpy(to, sp, n * size);
    // The byte copy above left two slots sharing one reference. Each copied value is therefore
    // replaced by a counted copy from its source slot, so that both can be released independently.
    if (type == VM_VARIABLE) {
        for (uint32_t i = 0; i < n; ++i) {
            RValue from, copy;
            VM_LoadValue(&from, sp + 16 * i);
            RValue_CopyRefcountedVM(&copy, &from);
            VM_StoreValue(to + 16 * i, &copy);
        }
    } else if (type == VM_STRING) {
        for (uint32_t i = 0; i < n; ++i) {
            auto* s = VM_Read<CountedString*>(sp + 8 * i);
            // A string gets a new string with the same text, and a null pointer becomes the empty
            // text.
            VM_Write(to + 8 * i, VM_NewString(s ? s->text : ""));
        }
    }
    return to;
}
