// conv, neg and not: typed conversions between stack types and the unary operations, with the
// general paths that convert as script objects do.
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/string_number.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// Rewrites the operand on top of a downward-growing byte stack: each handler reads it at sp,
// writes a result that ends at the operand's old upper edge, and returns the new sp, so sp moves
// by the difference in size. Flag or mode bits in the instruction word pick the general path,
// which goes through an RValue and the JS_ helpers. Otherwise the operand's stack type picks the
// case, and a variable is switched on again by the kind it holds. DoConv first reduces its source
// to a Raw, then builds the target from that, while DoNeg and DoNot mostly work in place. Strings
// are counted, so a path that consumes one either releases it or moves its pointer into the
// result.
const char* Text(const CountedString* s) {
    return s && s->text ? s->text : "";
}

// A source reduced to a raw stack type and its value.
struct Raw {
    // Tells which member is live: d for VM_DOUBLE, l for VM_INT, VM_LONG and VM_BOOL, s for
    // VM_STRING. Floats are widened into d, so VM_FLOAT does not occur here.
    uint32_t type;
    double d;
    int64_t l;
    CountedString* s;
};

// Writes a numeric v as type to, ending at end, and sets out to the new stack top. Strings and
// variables must be handled before the call, since for those targets the slot is reserved but
// nothing is written.
void Push(uint8_t* end, uint32_t to, const Raw& v, uint8_t** out) {
    uint8_t* p = end - VM_StackSize(to);
    switch (to) {
    case VM_DOUBLE: VM_Write(p, v.type == VM_DOUBLE ? v.d : double(v.l)); break;
    case VM_FLOAT: VM_Write(p, float(v.type == VM_DOUBLE ? v.d : double(v.l))); break;
    // An integer source keeps its low 32 bits, so 4294967297 becomes 1, while a double goes
    // through the truncating helper.
    case VM_INT: VM_Write(p, int32_t(v.type == VM_DOUBLE ? Double_TruncInt32(v.d) : int32_t(v.l))); break;
    case VM_LONG: VM_Write(p, v.type == VM_DOUBLE ? Double_TruncInt64(v.d) : v.l); break;
    // Truth here is a threshold, not a test against zero: 0.5 and -3.0 give false, 0.6 gives true,
    // and the integer -1 gives false.
    case VM_BOOL: VM_Write<int32_t>(p, v.type == VM_DOUBLE ? v.d > 0.5 : v.l > 0); break;
    default: break;
    }
    *out = p;
}

// neg (negation, to number) and not (logical, bitwise) in modes 1 and 2: the operand as a value,
// converted as script objects are. A missing operand throws; a failed conversion ends the run, as
// the operation leaves no value for the code that follows.
uint8_t* UnaryGeneral(bool neg, uint32_t mode, uint32_t type, uint8_t* sp, VMContext* ctx) {
    RValue v{};
    VM_AsValue(type, sp, &v);
    // The operand is given up only after its value has been taken into v. From here on, returning
    // end means the operand is popped with nothing in its place.
    VM_ReleaseOperand(type, sp);
    uint8_t* end = sp + VM_StackSize(type);
    // Frees v on every return below, including the early ones for a missing operand and a failed
    // conversion.
    struct Free {
        RValue* v;
        ~Free() { RValue_Free(v); }
    } release{&v};
    if (v.Kind() == VALUE_UNSET) {
        const char* text = neg ? (mode == 1 ? "could not find lhs variable in unary-"
                                            : "could not find lhs variable in unary - #2")
                               : (mode == 1 ? "could not find lhs variable in logical not"
                                            : "could not find lhs variable in binary not");
        VM_ThrowReferenceError(ctx, text);
        return end;
    }
    if (!neg && mode == 1) {
        // Logical not leaves a 4-byte 0 or 1, whereas the numeric results further down fill a
        // 16-byte variable.
        VM_Write<int32_t>(end - 4, JS_ToBoolean(&v) ? 0 : 1);
        return end - 4;
    }
    bool ok = true;
    double d = 0;
    if (neg) {
        d = VM_ToNumber(&v, "Unary - could not convert expr to a number", &ok);
        // Only mode 1 changes the sign; mode 2 stops at the number. An operand of 5 gives -5 in
        // mode 1 and 5 in mode 2.
        if (mode == 1) d = -d;
    } else {
        RValue n{};
        // Starting as undefined lets the kind test below catch a conversion that returns 0 without
        // storing a number.
        n.kind = VALUE_UNDEFINED;
        ok = JS_ToInt32(&n, &v) == 0 && n.Kind() == VALUE_REAL;
        if (!ok) Error_Report("Unary ~ could not convert expr to a number");
        // The complement is taken on 32 bits and widened again, so 5 gives -6. After a failed
        // conversion this d is dropped by the check on ok.
        d = double(~Double_TruncInt32(n.val));
        RValue_Free(&n);
    }
    if (!ok) {
        VM_StopRun(ctx);
        return end;
    }
    VM_StoreNumber(end - 16, d);
    return end - 16;
}

} // namespace

// Turns a 4-byte int into a 16-byte real variable, the same result DoConv gives for that pair
// without its flag bits. The int is read before sp moves, because the new slot covers its bytes.
uint8_t* VM_ConvIntToVar(uint32_t, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    if (!VM_Need(ctx, sp, 4)) return sp;
    const int32_t v = VM_Read<int32_t>(sp);
    sp -= 12;
    VM_SetReal(sp, double(v));
    return sp;
}

// Converts the top operand from the word's first type to its second. There are three routes: flag
// bits for script-object rules, parsing for strings, and Raw for the remaining sources.
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    const uint32_t from = VM_Type1(word), to = VM_Type2(word);
    const uint32_t fs = VM_StackSize(from);
    if (fs == 0 || from == VM_IMMEDIATE || from == VM_DSTRING || VM_StackSize(to) == 0 ||
        to == VM_IMMEDIATE || to == VM_DSTRING)
        return VM_RuntimeError(ctx, sp, "DoConv :: Execution Error");
    if (!VM_Need(ctx, sp, fs)) return sp;
    // Fixed upper edge for the result, whatever its size. A double turned into an int ends with sp
    // 4 higher, and an int turned into a double with sp 4 lower.
    uint8_t* end = sp + fs;
    // On this route the target type no longer matters: bit 0x100 yields a 4-byte 0 or 1, and 0x200
    // alone yields a number in a 16-byte variable. With both bits set, 0x100 wins.
    if (word & 0x300) {
        RValue v{};
        switch (from) {
        // The bits are moved, not copied with a new reference, so freeing v later also gives up
        // what the stack slot held.
        case VM_VARIABLE: std::memcpy(static_cast<void*>(&v), sp, 16); break;
        // Text points into the stack string, so the release has to come after the value is built
        // from it.
        case VM_STRING: RValue_InitString(&v, Text(VM_Read<CountedString*>(sp))); VM_ReleaseString(VM_Read<CountedString*>(sp)); break;
        case VM_DOUBLE: RValue_InitReal(&v, 0); v.val = VM_Read<double>(sp); break;
        case VM_INT: RValue_InitReal(&v, VM_Read<int32_t>(sp)); break;
        case VM_LONG: RValue_InitReal(&v, 0); v.val = double(VM_Read<int64_t>(sp)); break;
        case VM_BOOL: RValue_InitBool(&v, VM_Read<int32_t>(sp) ? 1 : 0); break;
        default: RValue_InitReal(&v, 0); v.val = VM_Read<float>(sp); break;
        }
        if (v.Kind() == VALUE_UNSET) {
            VM_ThrowReferenceError(ctx, "could not find lhs variable on conv");
            return sp;
        }
        if (word & 0x100) {
            const bool b = JS_ToBoolean(&v);
            RValue_Free(&v);
            VM_Write<int32_t>(end - 4, b ? 1 : 0);
            return end - 4;
        }
        RValue n{};
        n.kind = VALUE_UNDEFINED;
        if (JS_ToNumber(&n, &v, false) != 0) Error_Report("DoConv - could not convert expr to a number");
        RValue_Free(&v);
        // The slot takes over n bit for bit, so n must not be freed here.
        std::memcpy(end - 16, &n, 16);
        return end - 16;
    }
    Raw raw{};
    // Matters only when a variable is converted to a variable: it lets a bool stay a bool instead
    // of turning into a real.
    uint32_t kind = VALUE_REAL;
    switch (from) {
    case VM_DOUBLE: raw.type = VM_DOUBLE; raw.d = VM_Read<double>(sp); break;
    case VM_FLOAT:
        raw.type = VM_DOUBLE;
        // With 2.75 on the stack, a double target receives 2.0, while a variable target receives
        // 2.75.
        raw.d = VM_Read<float>(sp);
        // Only the double is made of the float truncated to an integer.
        if (to == VM_DOUBLE) raw.d = double(Double_TruncInt32(raw.d));
        break;
    case VM_INT: raw.type = VM_INT; raw.l = VM_Read<int32_t>(sp); break;
    case VM_LONG: raw.type = VM_LONG; raw.l = VM_Read<int64_t>(sp); break;
    // Normalised to 0 or 1, so a stored -1 still counts as true when Push tests for a value above
    // 0.
    case VM_BOOL: raw.type = VM_BOOL; raw.l = VM_Read<int32_t>(sp) ? 1 : 0; break;
    case VM_STRING: raw.type = VM_STRING; raw.s = VM_Read<CountedString*>(sp); break;
    default: {
        RValue held;
        VM_LoadValue(&held, sp);
        const RValue* v = &held;
        switch (v->Kind()) {
        case VALUE_REAL: raw.type = VM_DOUBLE; raw.d = v->val; break;
        case VALUE_BOOL: raw.type = VM_DOUBLE; raw.d = v->val; kind = VALUE_BOOL; break;
        case VALUE_STRING: raw.type = VM_STRING; raw.s = v->pRefString; break;
        // These kinds are all carried as their 64-bit payload, so conversion to a variable yields
        // a VALUE_INT64, even from a pointer or object.
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT64: raw.type = VM_LONG; raw.l = v->v64; break;
        case VALUE_INT32:
        case VALUE_REF: raw.type = VM_INT; raw.l = v->v32; break;
        // Undefined and null convert only to a bool, as false; any other target is a runtime
        // error.
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            if (to != VM_BOOL) return VM_RuntimeError(ctx, sp, "DoConv :1: illegal undefined/null use");
            VM_Write<int32_t>(end - 4, 0);
            return end - 4;
        case VALUE_ARRAY: return VM_RuntimeError(ctx, sp, "DoConv :1: illegal array use");
        case VALUE_UNSET: return VM_RuntimeError(ctx, sp, "DoConv :1: Could not find variable");
        default: return VM_RuntimeError(ctx, sp, "DoConv :1: Malformed variable");
        }
        if (raw.type == VM_STRING) {
            // A string variable keeps its reference through the conversion.
            raw.s = v->pRefString;
            if (to == VM_VARIABLE) return sp;
            if (to == VM_STRING) {
                // The pointer moves from the 16-byte variable to an 8-byte string slot along with
                // its reference, so nothing is added or released.
                VM_Write(end - 8, raw.s);
                return end - 8;
            }
        }
        break;
    }
    }
    uint8_t* out = sp;
    // Reached by stack strings, and by string variables whose target is numeric or bool.
    if (raw.type == VM_STRING) {
        const char* t = Text(raw.s);
        Raw parsed{};
        switch (to) {
        case VM_DOUBLE:
        case VM_FLOAT:
            parsed.type = VM_DOUBLE;
            if (!String_ReadReal(t, &parsed.d)) Error_Report("unable to convert string \"%s\" to float", t);
            break;
        // Both widths are parsed as 64 bits and Push narrows for int, so text holding 4294967297
        // ends as the int 1.
        case VM_INT:
        case VM_LONG:
            parsed.type = VM_LONG;
            if (!String_ReadInt64(t, &parsed.l))
                Error_Report("unable to convert string \"%s\" to int64", t);
            break;
        case VM_BOOL: {
            bool b = false;
            if (!String_ReadBool(t, &b)) Error_Report("unable to convert string \"%s\" to bool", t);
            parsed.type = VM_BOOL;
            parsed.l = b;
            break;
        }
        // Only a stack string gets here, as string variables returned earlier. Its reference
        // passes to the new variable.
        case VM_VARIABLE: {
            RValue v{};
            v.pRefString = raw.s;
            v.kind = VALUE_STRING;
            VM_StoreValue(end - 16, &v);
            return end - 16;
        }
        default:
            return sp;
        }
        // This has to follow the parsing, because t points into the string, and precede Push,
        // which may overwrite the slot holding the pointer. A variable is freed through its slot,
        // a stack string through its pointer.
        if (from == VM_VARIABLE)
            VM_FreeValue(sp);
        else VM_ReleaseString(raw.s);
        Push(end, to, parsed, &out);
        return out;
    }
    // Longs become VALUE_INT64 and keep all 64 bits, stack bools become VALUE_BOOL, and ints and
    // floats become reals.
    if (to == VM_VARIABLE) {
        RValue v{};
        if (raw.type == VM_LONG) {
            v.v64 = raw.l;
            v.kind = VALUE_INT64;
        } else if (raw.type == VM_BOOL) {
            v.val = double(raw.l);
            v.kind = VALUE_BOOL;
        } else {
            v.val = raw.type == VM_DOUBLE ? raw.d : double(raw.l);
            v.kind = from == VM_VARIABLE ? kind : VALUE_REAL;
        }
        VM_StoreValue(end - 16, &v);
        return end - 16;
    }
    if (to == VM_STRING) {
        char text[64];
        // The %g format keeps six significant digits, so 1234567 reads 1.23457e+06. A bool held in
        // a variable arrives as a double and prints 1, while a stack bool prints true.
        if (raw.type == VM_DOUBLE) std::snprintf(text, sizeof text, "%g", raw.d);
        else if (raw.type == VM_BOOL) std::snprintf(text, sizeof text, "%s", raw.l ? "true" : "false");
        else if (raw.type == VM_LONG) std::snprintf(text, sizeof text, "%" PRId64, raw.l);
        else std::snprintf(text, sizeof text, "%d", int32_t(raw.l));
        VM_Write(end - 8, VM_NewString(text));
        return end - 8;
    }
    Push(end, to, raw, &out);
    return out;
}

// Negates in place and keeps the type, except that a stack string becomes a real variable. Modes 1
// and 2 go to UnaryGeneral.
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    const uint32_t type = VM_Type1(word);
    const uint32_t size = VM_StackSize(type);
    if (type > 6 || !VM_Need(ctx, sp, size)) return sp;
    if (VM_Mode(word) == 1 || VM_Mode(word) == 2)
        return UnaryGeneral(true, VM_Mode(word), type, sp, ctx);
    switch (type) {
    case VM_DOUBLE: VM_Write(sp, -VM_Read<double>(sp)); return sp;
    case VM_FLOAT: VM_Write(sp, -VM_Read<float>(sp)); return sp;
    case VM_INT:
    // Subtracting as unsigned avoids signed overflow: the smallest int32, -2147483648, comes back
    // unchanged. The 64-bit cases do the same.
    case VM_BOOL: VM_Write(sp, int32_t(0u - uint32_t(VM_Read<int32_t>(sp)))); return sp;
    case VM_LONG: VM_Write(sp, int64_t(0ull - uint64_t(VM_Read<int64_t>(sp)))); return sp;
    case VM_STRING: {
        auto* s = VM_Read<CountedString*>(sp);
        double d = 0;
        // The string is released only once it has parsed; on failure it is still in its slot when
        // the runtime error is raised.
        if (!String_ReadReal(Text(s), &d)) {
            Error_Report("unable to convert string \"%s\" to float", Text(s));
            return VM_RuntimeError(ctx, sp, "DoNeg :: Execution Engine - Cannot operate on string type");
        }
        VM_ReleaseString(s);
        // An 8-byte string gives way to a 16-byte variable, so the top moves down by 8 and the
        // upper edge stays put. Text 3.5 becomes the real -3.5.
        sp -= 8;
        VM_SetReal(sp, -d);
        return sp;
    }
    default: break;
    }
    RValue held;
    VM_LoadValue(&held, sp);
    RValue* v = &held;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        v->val = -v->val;
        VM_StoreValue(sp, v);
        return sp;
    case VALUE_INT32:
        v->v32 = int32_t(0u - uint32_t(v->v32));
        VM_StoreValue(sp, v);
        return sp;
    case VALUE_INT64:
        v->v64 = int64_t(0ull - uint64_t(v->v64));
        VM_StoreValue(sp, v);
        return sp;
    case VALUE_STRING: {
        double d = 0;
        if (!String_ReadReal(Text(v->pRefString), &d)) {
            Error_Report("unable to convert string \"%s\" to float", Text(v->pRefString));
            return VM_RuntimeError(ctx, sp, "DoNeg :: Execution Engine - Cannot operate on string type");
        }
        // The number is already in d, so the string can go before the slot is overwritten. A
        // variable is 16 bytes already, hence sp stays.
        RValue_Free(v);
        VM_SetReal(sp, -d);
        return sp;
    }
    case VALUE_ARRAY: return VM_RuntimeError(ctx, sp, "DoNeg :1: illegal array use");
    case VALUE_PTR: return VM_RuntimeError(ctx, sp, "DoNeg :1: illegal pointer use");
    case VALUE_UNDEFINED: return VM_RuntimeError(ctx, sp, "DoNeg :1: undefined value");
    case VALUE_REF: return VM_RuntimeError(ctx, sp, "DoNeg :1: illegal reference use");
    default: return VM_RuntimeError(ctx, sp, "DoNeg :1: Malformed variable");
    }
}

// Follows the layout of DoNeg, but complements bits after truncating fractions. A stack bool is
// the exception and is inverted logically.
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    const uint32_t type = VM_Type1(word);
    const uint32_t size = VM_StackSize(type);
    if (type > 6 || !VM_Need(ctx, sp, size)) return sp;
    if (VM_Mode(word) == 1 || VM_Mode(word) == 2)
        return UnaryGeneral(false, VM_Mode(word), type, sp, ctx);
    switch (type) {
    // Goes through a 64-bit integer, so 5.7 is cut to 5 and gives -6. Results beyond 2^53 in size
    // may be rounded on the way back to double.
    case VM_DOUBLE: VM_Write(sp, double(~Double_TruncInt64(VM_Read<double>(sp)))); return sp;
    // A float goes through 32 bits, unlike the 64 used for doubles.
    case VM_FLOAT: VM_Write(sp, float(~Double_TruncInt32(VM_Read<float>(sp)))); return sp;
    case VM_INT: VM_Write(sp, ~VM_Read<int32_t>(sp)); return sp;
    case VM_LONG: VM_Write(sp, ~VM_Read<int64_t>(sp)); return sp;
    // A bitwise complement would turn 1 into -2, which is still nonzero and so still true; the
    // comparison gives a clean 0 or 1.
    case VM_BOOL: VM_Write<int32_t>(sp, VM_Read<int32_t>(sp) == 0 ? 1 : 0); return sp;
    case VM_STRING: {
        auto* s = VM_Read<CountedString*>(sp);
        double d = 0;
        if (!String_ReadReal(Text(s), &d)) {
            Error_Report("unable to convert string \"%s\" to float", Text(s));
            return VM_RuntimeError(ctx, sp, "DoNot :: Execution Engine - Cannot operate on string type");
        }
        VM_ReleaseString(s);
        sp -= 8;
        // Text 7.9 is read as a real, cut to 7 and stored as -8.
        VM_SetReal(sp, double(~Double_TruncInt64(d)));
        return sp;
    }
    default: break;
    }
    RValue held;
    VM_LoadValue(&held, sp);
    RValue* v = &held;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        v->val = double(~Double_TruncInt64(v->val));
        VM_StoreValue(sp, v);
        return sp;
    case VALUE_INT32:
        // Integer kinds are complemented at their own width without passing through a double, so
        // no bits are lost; 0 becomes -1.
        v->v32 = ~v->v32;
        VM_StoreValue(sp, v);
        return sp;
    case VALUE_INT64:
        v->v64 = ~v->v64;
        VM_StoreValue(sp, v);
        return sp;
    case VALUE_STRING: {
        double d = 0;
        if (!String_ReadReal(Text(v->pRefString), &d)) {
            Error_Report("unable to convert string \"%s\" to float", Text(v->pRefString));
            return VM_RuntimeError(ctx, sp, "DoNot :: Execution Engine - Cannot operate on string type");
        }
        RValue_Free(v);
        VM_SetReal(sp, double(~Double_TruncInt64(d)));
        return sp;
    }
    case VALUE_ARRAY: return VM_RuntimeError(ctx, sp, "DoNot :: illegal array use");
    // Undefined, pointer and reference values all end here, whereas DoNeg reports each with its
    // own message.
    default: return VM_RuntimeError(ctx, sp, "DoNot :: Malformed variable");
    }
}
