// Arithmetic and logic of the interpreter: the typed paths over the static types and the
// kinds of variable operands, and the general paths that convert as script objects do.
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/interpreter/vm_numeric.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/string_number.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The values index kOps, so both lists must keep the same order.
enum Op { ADD, SUB, MUL, DIV, REM, MOD, AND, OR, XOR, SHL, SHR };

// The name goes into error texts. The two notFound texts are for General, when an operand turns
// out to be an unset variable.
struct OpInfo {
    const char* name;
    const char* notFoundLeft;
    const char* notFoundRight;
};

constexpr OpInfo kOps[] = {
    {"DoAdd", "could not find variable before '+'", "could not find variable after '+'"},
    {"DoSub", "could not find variable before '-'", "could not find variable after '-'"},
    {"DoMul", "could not find lhs variable on multiply", "could not find lhs variable on multiply"},
    {"DoDiv", "could not find lhs variable on div", "could not find lhs variable on div"},
    {"DoRem", "could not find lhs variable on div", "could not find lhs variable on div"},
    {"DoMod", "could not find lhs variable on mod", "could not find lhs variable on mod"},
    {"DoAnd", "could not find variable before '&'", "could not find variable after '&'"},
    {"DoOr", "could not find variable before '|'", "could not find variable after '|'"},
    {"DoXor", "could not find variable before '^'", "could not find variable after '^'"},
    {"DoShl", "could not find variable before '<<'", "could not find variable after '<<'"},
    {"DoShr", "could not find variable before '>>'", "could not find variable after '>>'"},
};

// An operand resolved to its effective type: .d, .i, .l, .b or .s.
struct Operand {
    // The type says which field is live. Int and bool share i, so a bool can be turned into an int
    // by changing the type alone.
    uint32_t type;
    double d;
    int32_t i;
    int64_t l;
    // Borrowed from the stack slot, so it must not be used once the operand has been released.
    CountedString* s;
};

// A failure already raised: the handler returns at once.
struct Stop {};

// A null record and a record without text both read as the empty string.
const char* Text(const CountedString* s) {
    return s && s->text ? s->text : "";
}

// Raises the error, then unwinds to the catch in Binary, which returns the stack pointer
// unchanged. Code after a call to this is not reached.
[[noreturn]] void Fail(VMContext* ctx, uint8_t* sp, const char* format, const char* a = "", const char* b = "") {
    VM_RuntimeError(ctx, sp, format, a, b);
    throw Stop{};
}

// Side 1 is the operand on top of the stack, which is the right-hand one, and side 2 the left-hand
// one. A static type is read straight from the slot, while a variable is looked into and takes the
// type of what it holds.
Operand Resolve(Op op, uint32_t type, uint8_t* p, int side, VMContext* ctx, uint8_t* sp) {
    Operand o{};
    o.type = type;
    const char* mark = side == 1 ? ":1:" : ":2:";
    const char* name = kOps[op].name;
    switch (type) {
    case VM_DOUBLE: o.d = VM_Read<double>(p); return o;
    case VM_INT: o.i = VM_Read<int32_t>(p); return o;
    case VM_LONG: o.l = VM_Read<int64_t>(p); return o;
    case VM_BOOL: o.i = VM_Read<int32_t>(p); return o;
    case VM_STRING: o.s = VM_Read<CountedString*>(p); return o;
    case VM_VARIABLE: break;
    default: Fail(ctx, sp, "%s :: Execution Error", name);
    }
    // The load takes no reference (VM_FreeValue releases a slot through the same load), so held is
    // not freed here and the slot goes on owning any string.
    RValue held;
    VM_LoadValue(&held, p);
    const RValue* v = &held;
    switch (v->Kind()) {
    case VALUE_REAL:
    // A bool in a variable becomes a double, so the bool rules in Numeric apply just to operands
    // whose static type is bool.
    case VALUE_BOOL: o.type = VM_DOUBLE; o.d = v->val; return o;
    case VALUE_STRING: o.type = VM_STRING; o.s = v->pRefString; return o;
    case VALUE_INT32: o.type = VM_INT; o.i = v->v32; return o;
    case VALUE_INT64: o.type = VM_LONG; o.l = v->v64; return o;
    case VALUE_ARRAY:
        // Fail does not return, so none of these cases runs on into the next.
        if (op == MUL) Fail(ctx, sp, side == 1 ? "illegal array use" : "Variable is malformed");
        Fail(ctx, sp, "%s %s illegal array use", name, mark);
    case VALUE_PTR:
        if (op == MUL) Fail(ctx, sp, "illegal pointer use");
        if (op == SHL && side == 1) Fail(ctx, sp, "DoShl :: illegal pointer use");
        Fail(ctx, sp, "%s %s illegal pointer use", name, mark);
    case VALUE_UNDEFINED:
        if (op == MUL) Fail(ctx, sp, "undefined value");
        if (op == SHL && side == 1) Fail(ctx, sp, "DoShl :: undefined value");
        Fail(ctx, sp, "%s %s undefined value", name, mark);
    default:
        if (op == MUL) Fail(ctx, sp, "Variable is malformed");
        if (op == SHL && side == 1) Fail(ctx, sp, "DoShl :: Malformed variable");
        Fail(ctx, sp, "%s %s Malformed variable", name, mark);
    }
    return o;
}

// A string operand of an operation without a string rule is read as a real.
void StringToReal(Op op, Operand* o, VMContext* ctx, uint8_t* sp) {
    // Changes the operand in place to a double. Text that is no number ends the instruction,
    // unlike in StringToInt64.
    double d = 0;
    if (!String_ReadReal(Text(o->s), &d)) {
        Error_Report("unable to convert string \"%s\" to float", Text(o->s));
        Fail(ctx, sp, "%s :: Execution Engine - Cannot operate on string type", kOps[op].name);
    }
    o->type = VM_DOUBLE;
    o->d = d;
}

// Text that cannot be read is reported, but the operation carries on with 0.
int64_t StringToInt64(const CountedString* s) {
    int64_t v = 0;
    if (!String_ReadInt64(Text(s), &v)) {
        Error_Report("unable to convert string \"%s\" to int64", Text(s));
        return 0;
    }
    return v;
}

// Strings must have been converted before this, since any type other than double and int64 is read
// from i. Large int64 values round to the nearest double.
double AsDouble(const Operand& o) {
    return o.type == VM_DOUBLE ? o.d : o.type == VM_LONG ? double(o.l) : double(o.i);
}
int64_t AsInt64(const Operand& o) {
    return o.type == VM_DOUBLE ? Double_TruncInt64(o.d) : o.type == VM_LONG ? o.l : int64_t(o.i);
}

// The result: a number (kind 0), int32 (7), int64 (10), bool (13) or string (1).
struct Result {
    // The kind selects the live field. A bool travels in i and becomes a number in val when Binary
    // stores it into a variable slot.
    uint32_t kind;
    double d;
    int32_t i;
    int64_t l;
    CountedString* s;
};

Result Real(double d) { return {VALUE_REAL, d, 0, 0, nullptr}; }
Result Int32(int32_t i) { return {VALUE_INT32, 0, i, 0, nullptr}; }
Result Int64(int64_t l) { return {VALUE_INT64, 0, 0, l, nullptr}; }
Result Bool(bool b) { return {VALUE_BOOL, 0, b ? 1 : 0, 0, nullptr}; }

[[noreturn]] void DivideByZero(Op op, VMContext* ctx, uint8_t* sp) {
    Fail(ctx, sp, "%s :: Divide by zero", kOps[op].name);
    throw Stop{};
}

// Works out two operands that are numbers or bools. A double on either side makes the operation
// real, two integers stay integers, and an int64 on either side widens the result to int64. Typed
// has already dealt with strings and has refused bools for anything but AND, OR and XOR.
Result Numeric(Op op, Operand l, Operand r, uint32_t word, VMContext* ctx, uint8_t* sp) {
    // Left type in the high digit, right type in the low one: 0x20 is an int32 on the left and a
    // double on the right.
    const uint32_t c = l.type << 4 | r.type;
    const bool ints = (l.type == VM_INT || l.type == VM_LONG) && (r.type == VM_INT || r.type == VM_LONG);
    const bool wide = ints && (l.type == VM_LONG || r.type == VM_LONG);
    // Read by the right shifts alone, where it clears the sign bit of the result.
    const bool unsignedShift = word & 0x8000;
    switch (op) {
    case ADD:
    case SUB:
    case MUL:
    case DIV:
        if (!ints) {
            const double a = AsDouble(l), b = AsDouble(r);
            // Real division has no zero check: 1.0 / 0 gives infinity, while the integer division
            // below raises an error.
            return Real(op == ADD ? a + b : op == SUB ? a - b : op == MUL ? a * b : a / b);
        }
        if (op == DIV && AsInt64(r) == 0) DivideByZero(op, ctx, sp);
        if (wide) {
            // The sums are done unsigned so that overflow wraps, which would be undefined
            // behaviour on signed integers.
            const uint64_t a = uint64_t(AsInt64(l)), b = uint64_t(AsInt64(r));
            // The lowest int64 divided by -1 does not fit and can trap, so -1 is handled by a
            // wrapping negation that leaves that value as it is.
            if (op == DIV)
                return Int64(AsInt64(r) == -1 ? int64_t(0 - a) : AsInt64(l) / AsInt64(r));
            return Int64(int64_t(op == ADD ? a + b : op == SUB ? a - b : a * b));
        } else {
            // Same wrapping in 32 bits: 2147483647 + 1 gives -2147483648. Division drops the
            // fraction, so 7 / 2 gives 3.
            const uint32_t a = uint32_t(l.i), b = uint32_t(r.i);
            if (op == DIV) return Int32(r.i == -1 ? int32_t(0 - a) : l.i / r.i);
            return Int32(int32_t(op == ADD ? a + b : op == SUB ? a - b : a * b));
        }
    // This operation yields the truncated quotient and not the remainder, which is MOD's job.
    case REM: {
        if (c == 0x20) {
            // The divisor loses its fraction before the division: 7 by 2.9 becomes 7 / 2 and gives
            // 3.0, and a divisor of 0.5 counts as zero and raises.
            const int32_t b = Double_TruncInt32(r.d);
            if (b == 0) DivideByZero(op, ctx, sp);
            // Negating as a double lets the lowest int32 give 2147483648.0 without overflow.
            return Real(b == -1 ? -double(l.i) : double(l.i / b));
        }
        if (!ints) {
            // Both sides are cut to whole numbers first, so 7.9 by 2.0 gives 3.0.
            const int64_t a = AsInt64(l), b = AsInt64(r);
            if (r.type == VM_DOUBLE ? Double_TruncInt32(std::fabs(r.d)) == 0 : b == 0) DivideByZero(op, ctx, sp);
            const int64_t q = b == -1 ? int64_t(0 - uint64_t(a)) : a / b;
            // A double by an int64 is the one mixed pair whose quotient stays an int64. The others
            // return a real.
            return c == 0x03 ? Int64(q) : Real(double(q));
        }
        if (AsInt64(r) == 0) DivideByZero(op, ctx, sp);
        if (wide) return Int64(AsInt64(r) == -1 ? int64_t(0 - uint64_t(AsInt64(l))) : AsInt64(l) / AsInt64(r));
        return Int32(r.i == -1 ? int32_t(0 - uint32_t(l.i)) : l.i / r.i);
    }
    case MOD:
        if (!ints) {
            const double b = AsDouble(r);
            // A divisor closer to zero than 1e-10 counts as zero. QuickBinary and TypedBinary use
            // the same limit to hand such cases over to here.
            if (std::fabs(b) < 1e-10) DivideByZero(op, ctx, sp);
            return Real(VM_Remainder(AsDouble(l), b));
        }
        if (AsInt64(r) == 0) DivideByZero(op, ctx, sp);
        // Any integer modulo -1 is 0, and answering that directly avoids the overflow of the
        // lowest value divided by -1.
        if (wide) return Int64(AsInt64(r) == -1 ? 0 : AsInt64(l) % AsInt64(r));
        return Int32(r.i == -1 ? 0 : l.i % r.i);
    case AND:
    case OR:
    case XOR: {
        // Two bools combine by truth value and give a bool, so stored values such as 2 and 1 count
        // as equal under XOR.
        if (l.type == VM_BOOL && r.type == VM_BOOL) {
            const bool a = l.i != 0, b = r.i != 0;
            return Bool(op == AND ? a && b : op == OR ? a || b : a != b);
        }
        // A single bool is relabelled as an int32. After that neither type is a bool, so the
        // recursive call below goes at most one level deep.
        if (l.type == VM_BOOL || r.type == VM_BOOL) {
            if (l.type == VM_BOOL) l.type = VM_INT;
            if (r.type == VM_BOOL) r.type = VM_INT;
            if (op == OR) {
                // Here b is the int32 side and d the other. When d is a double, b must be the
                // former bool, and it adds bit 0 just when it is exactly 1: true OR 4.0 gives 5.0.
                const Operand& b = l.type == VM_INT ? l : r;
                const Operand& d = l.type == VM_INT ? r : l;
                if (d.type == VM_DOUBLE) return Real(double((b.i == 1 ? 1 : 0) | AsInt64(d)));
            }
            return Numeric(op, l, r, word, ctx, sp);
        }
        if (!ints) {
            // Fractions are dropped before the bits are combined: 5.7 AND 3 works on 5 and 3 and
            // gives 1.0.
            const int64_t a = AsInt64(l), b = AsInt64(r);
            return Real(double(op == AND ? a & b : op == OR ? a | b : a ^ b));
        }
        if (wide) {
            // An int32 beside an int64 is sign-extended, so -1 keeps every bit of the other side
            // under AND.
            const int64_t a = AsInt64(l), b = AsInt64(r);
            return Int64(op == AND ? a & b : op == OR ? a | b : a ^ b);
        }
        return Int32(op == AND ? l.i & r.i : op == OR ? l.i | r.i : l.i ^ r.i);
    }
    case SHL:
    case SHR: {
        const bool left = op == SHL;
        if (ints && !wide) {
            // Masking keeps the count in range, as a shift by the full width or more is undefined:
            // a count of 33 shifts by 1.
            const int32_t n = r.i & 31;
            // The left shift goes through unsigned so that bits may move into and past the sign.
            int32_t v = left ? int32_t(uint32_t(l.i) << n) : l.i >> n;
            if (!left && unsignedShift) v &= 0x7FFFFFFF;
            return Int32(v);
        }
        if (ints) {
            // One int64 on either side is enough for a 64-bit shift with counts up to 63.
            const int32_t n = int32_t(AsInt64(r) & 63);
            int64_t v = left ? int64_t(uint64_t(AsInt64(l)) << n) : AsInt64(l) >> n;
            if (!left && unsignedShift) v &= INT64_MAX;
            return Int64(v);
        }
        if (c == 0x20) {
            // An int32 shifted by a double stays a 32-bit shift, but its bits are then read as
            // unsigned: 1 shifted left by 31.0 gives 2147483648.0 and not a negative number.
            const int32_t n = Double_TruncInt32(r.d) & 31;
            int32_t v = left ? int32_t(uint32_t(l.i) << n) : l.i >> n;
            if (!left && unsignedShift) v &= 0x7FFFFFFF;
            return Real(double(uint32_t(v)));
        }
        // The remaining pairs are cut to int64, shifted in 64 bits and read back as unsigned.
        const int32_t n = int32_t(AsInt64(r) & 63);
        int64_t v = left ? int64_t(uint64_t(AsInt64(l)) << n) : AsInt64(l) >> n;
        if (!left && unsignedShift) v &= INT64_MAX;
        return Real(double(uint64_t(v)));
    }
    }
    // Not reached, since each operation above returns or raises.
    return Real(0);
}

// Applies the string rules of ADD and MUL, turns strings into reals for the other operations, and
// passes what is left to Numeric.
Result Typed(Op op, Operand l, Operand r, uint32_t word, VMContext* ctx, uint8_t* sp) {
    const bool boolsAllowed = op == AND || op == OR || op == XOR;
    if (op == ADD && (l.type == VM_STRING || r.type == VM_STRING)) {
        if (l.type == VM_STRING && r.type == VM_STRING) {
            std::string joined = std::string(Text(l.s)) + Text(r.s);
            return {VALUE_STRING, 0, 0, 0, VM_NewString(joined.c_str())};
        }
        // The order of the operands matters: 1 + "5" reads the string as a number and gives 6, but
        // "5" + 1 raises an error.
        if (l.type == VM_STRING) Fail(ctx, sp, "DoAdd :: Execution Error");
        if (l.type == VM_DOUBLE) {
            double d = 0;
            if (!String_ReadReal(Text(r.s), &d))
                Error_Report("unable to convert string \"%s\" to float", Text(r.s));
            // The number from the string loses its fraction before the addition, while the left
            // side keeps its own: 1.5 + "2.7" gives 3.5.
            return Real(l.d + double(Double_TruncInt32(d)));
        }
        // Just the low 32 bits of the parsed number take part, and the sum wraps.
        if (l.type == VM_INT) return Int32(int32_t(uint32_t(l.i) + uint32_t(StringToInt64(r.s))));
        if (l.type == VM_LONG) return Int64(int64_t(uint64_t(l.l) + uint64_t(StringToInt64(r.s))));
        Fail(ctx, sp, "DoAdd :: Execution Error");
    }
    if (op == MUL && (l.type == VM_STRING || r.type == VM_STRING)) {
        // Repetition needs the count on the left and the string on the right.
        if (l.type == VM_STRING || !(l.type == VM_DOUBLE || l.type == VM_INT || l.type == VM_LONG))
            Fail(ctx, sp, "DoMul :: Execution Error");
        const int32_t n = l.type == VM_INT ? l.i : l.type == VM_LONG ? int32_t(l.l) : Double_TruncInt32(l.d);
        std::string text;
        const std::string unit = Text(r.s);
        // 3 * "ab" gives "ababab", and a count of zero or less gives an empty string. The length
        // is tested before each append, so the text stops growing once it has reached 2^28 bytes
        // but can pass that by less than one unit.
        for (int32_t k = 0; k < n && text.size() < (1u << 28); ++k) text += unit;
        return {VALUE_STRING, 0, 0, 0, VM_NewString(text.c_str())};
    }
    // Since the string becomes a double, the whole operation turns real: "10" - 4 gives 6.0 even
    // beside an int32.
    if (l.type == VM_STRING) StringToReal(op, &l, ctx, sp);
    if (r.type == VM_STRING) StringToReal(op, &r, ctx, sp);
    if ((l.type == VM_BOOL || r.type == VM_BOOL) && !boolsAllowed) {
        Fail(ctx, sp, op == SUB ? "DoSub:: Execution Error" : "%s :: Execution Error", kOps[op].name);
    }
    return Numeric(op, l, r, word, ctx, sp);
}

// Converts by the script rules and returns the 32 bits, signed or unsigned. On failure ok becomes
// false. It is never set back to true, so one flag can serve several calls.
int32_t ToInt32(const RValue* v, bool unsignedForm, bool* ok) {
    RValue n{};
    // Starting from undefined gives the number test and the free below a defined value even if the
    // conversion writes nothing.
    n.kind = VALUE_UNDEFINED;
    const int32_t status = unsignedForm ? JS_ToUint32(&n, v) : JS_ToInt32(&n, v);
    if (status != 0) *ok = false;
    const double d = n.Kind() == VALUE_REAL ? n.val : 0;
    RValue_Free(&n);
    // The unsigned form passes through int64 because values above 2147483647 do not fit an int32
    // directly: 4294967295 comes back as -1, with the same bits.
    return unsignedForm ? int32_t(uint32_t(int64_t(d))) : int32_t(d);
}

// Handles operands by script conversion rules instead of by their static types. Success returns a
// 16-byte value slot. A failed conversion or an unset variable mostly returns the end of the
// operands, so both are popped and nothing is pushed, whereas a Stop in Binary leaves the stack
// pointer where it was.
uint8_t* General(Op op, uint32_t word, uint8_t* sp, uint32_t tr, uint32_t tl, VMContext* ctx) {
    const uint32_t rs = VM_StackSize(tr), ls = VM_StackSize(tl);
    RValue right{}, left{};
    // Copies are taken before the slots are released, so the strings and objects the operands
    // refer to outlast the release.
    VM_AsValue(tr, sp, &right);
    VM_AsValue(tl, sp + rs, &left);
    VM_ReleaseOperand(tr, sp);
    VM_ReleaseOperand(tl, sp + rs);
    uint8_t* end = sp + rs + ls;
    // Frees both copies on each of the many returns below.
    struct Free {
        RValue* a;
        RValue* b;
        ~Free() { RValue_Free(a); RValue_Free(b); }
    } release{&right, &left};
    // For ADD, mode 1 may join strings, while mode 2 goes to the purely numeric code at the
    // bottom.
    const bool addPrimitive = op == ADD && VM_Mode(word) == 1;
    if (left.Kind() == VALUE_UNSET) {
        VM_ThrowReferenceError(ctx, addPrimitive ? "could not find variable before '+' operator" : kOps[op].notFoundLeft);
        return end;
    }
    if (right.Kind() == VALUE_UNSET) {
        VM_ThrowReferenceError(ctx, addPrimitive ? "could not find variable after '+' operator" : kOps[op].notFoundRight);
        return end;
    }
    // The result is a full value even when the operands took less room. Two int32 operands fill 8
    // bytes, so the slot then begins 8 bytes below sp.
    uint8_t* result = end - 16;
    if (addPrimitive) {
        RValue pl{}, pr{};
        pl.kind = pr.kind = VALUE_UNDEFINED;
        if (F_JS_ToPrimitive(&pl, &left, HINT_NONE) != 0) {
            Error_Report("Could not convert left-hand-side of add operator to a primitive");
            return end;
        }
        if (F_JS_ToPrimitive(&pr, &right, HINT_NONE) != 0) {
            RValue_Free(&pl);
            Error_Report("Could not convert right-hand-side of add operator to a primitive");
            return end;
        }
        // One string is enough to make this a join: 1 + "2" gives "12" here, where the typed path
        // gives 3.
        if (pl.Kind() == VALUE_STRING || pr.Kind() == VALUE_STRING) {
            RValue sl{}, sr{};
            JS_ToString(&sl, &pl);
            JS_ToString(&sr, &pr);
            const char* a = RValue_GetText(&sl);
            const char* b = RValue_GetText(&sr);
            std::string joined = std::string(a ? a : "") + (b ? b : "");
            RValue joinedValue{};
            RValue_InitString(&joinedValue, joined.c_str());
            // The joined string now belongs to the stack slot, which is why joinedValue is not
            // freed with the others.
            VM_StoreValue(result, &joinedValue);
            RValue_Free(&sl);
            RValue_Free(&sr);
        } else {
            bool ok = true;
            const double a = VM_ToNumber(
                &pl, "Could not convert left-hand-side of add operator to a number", &ok);
            // The right side is converted only after the left has succeeded, so at most one
            // failure is reported.
            const double b =
                ok ? VM_ToNumber(
                         &pr, "Could not convert right-hand-side of add operator to a number", &ok)
                   : 0;
            if (ok) VM_StoreNumber(result, a + b);
        }
        RValue_Free(&pl);
        RValue_Free(&pr);
        return result;
    }
    bool ok = true;
    if (op == AND || op == OR || op == XOR || op == SHL || op == SHR) {
        const bool unsignedForm = word & 0x8000;
        // The left side is unsigned only for the unsigned right shift. The count of any right
        // shift is read as unsigned, which changes nothing after the mask with 31.
        const int32_t a = ToInt32(&left, op == SHR && unsignedForm, &ok);
        const int32_t b = ToInt32(&right, op == SHR, &ok);
        if (!ok) {
            Error_Report("%s - could not convert expr to a number", kOps[op].name);
            return end;
        }
        int32_t v = 0;
        switch (op) {
        case AND: v = a & b; break;
        case OR: v = a | b; break;
        case XOR: v = a ^ b; break;
        case SHL: v = int32_t(uint32_t(a) << (b & 31)); break;
        default:
            // Right shifts store their own result because the unsigned form can exceed an int32:
            // -1 shifted by 0 gives 4294967295, and by 28 gives 15.
            VM_StoreNumber(result,
                           unsignedForm ? double(uint32_t(a) >> (b & 31)) : double(a >> (b & 31)));
            return result;
        }
        VM_StoreNumber(result, v);
        return result;
    }
    // These default texts serve DIV. The other operations that get this far replace them, and REM
    // has no general path.
    std::string lhs = std::string("Could not convert left-hand-side of ") + kOps[op].name + " to a number";
    std::string rhs = std::string("Could not convert right-hand-side of ") + kOps[op].name + " to a number";
    if (op == ADD) {
        lhs = "Could not convert left-hand-side of add operator to a number # 2";
        rhs = "Could not convert right-hand-side of add operator to a number # 2";
    } else if (op == SUB) {
        lhs = "Could not convert left-hand-side of subtraction operator to a number";
        rhs = "Could not convert right-hand-side of subtraction operator to a number";
    } else if (op == MUL) {
        lhs = "Could not convert left-hand-side of '*' operator to a number";
        rhs = "Could not convert right-hand-side of '*' operator to a number";
    } else if (op == MOD) {
        lhs = "Could not convert left-hand-side of '%' operator to a number";
        rhs = "Could not convert right-hand-side of '%' operator to a number";
    }
    const double a = VM_ToNumber(&left, lhs.c_str(), &ok);
    const double b = ok ? VM_ToNumber(&right, rhs.c_str(), &ok) : 0;
    if (!ok) return end;
    double v = 0;
    switch (op) {
    case ADD: v = a + b; break;
    case SUB: v = a - b; break;
    case MUL: v = a * b; break;
    // No error for a zero divisor here: the result is infinity or NaN.
    case DIV: v = a / b; break;
    default:
        // Only MOD arrives here. A NaN on either side, an infinite left side or a zero divisor
        // gives NaN, and an infinite divisor returns the left side. Otherwise the result takes the
        // sign of the left side: -7 by 3 gives -1.
        if (std::isnan(b) || std::isnan(a) || std::isinf(a) || b == 0) v = NAN;
        else if (std::isinf(b) || a == 0) v = a;
        else v = std::fmod(a, b);
        break;
    }
    VM_StoreNumber(result, v);
    return result;
}

// Mode 0 stays on the typed path, and so does any mode an operation does not list here, such as
// mode 2 for SUB.
bool HasGeneralPath(Op op, uint32_t mode) {
    if (mode == 0 || op == REM) return false;
    if (op == ADD) return mode == 1 || mode == 2;
    if (op == AND || op == OR || op == XOR || op == SHL || op == SHR) return true;
    return mode == 1;
}

// A real operand read without the general machinery: .d, or a variable holding a number.
inline bool QuickReal(uint32_t type, const uint8_t* p, double* out) {
    if (type == VM_DOUBLE) {
        *out = VM_Read<double>(p);
        return true;
    }
    // The kind sits 12 bytes into the 16-byte value, with the number at its start. Any kind but a
    // plain real, an int32 for example, is left to the slower path.
    if (type == VM_VARIABLE && VM_Read<uint32_t>(p + 12) == VALUE_REAL) {
        *out = VM_Read<double>(p);
        return true;
    }
    return false;
}

// The commonest arithmetic: numbers beside numbers or 32-bit integers, in a typed instruction
// whose operands the unit's stack holds.
template <Op op>
inline __attribute__((always_inline)) bool QuickBinary(uint32_t word, uint8_t** sp, VMContext* ctx) {
    // Each false return comes before sp or the stack is changed, so the caller can start again
    // with Binary.
    if (VM_Mode(word) != 0) return false;
    const uint32_t tr = VM_Type1(word), tl = VM_Type2(word);
    // Both types are looked at before either operand is read.
    const auto numeric = [](uint32_t t) { return t == VM_INT || t == VM_DOUBLE || t == VM_VARIABLE; };
    // Two int32 operands are turned away because their result must be an int32 with wrapping, and
    // this path computes in doubles.
    if (!numeric(tr) || !numeric(tl) || (tr == VM_INT && tl == VM_INT)) return false;
    const uint32_t rs = VM_StackSize(tr), ls = VM_StackSize(tl);
    // The stack grows down from its base, so the difference is the number of bytes held. A
    // shortage goes to Binary, whose VM_Need check deals with it.
    if (ctx->StackBase() - *sp < std::ptrdiff_t(rs + ls)) return false;
    double a, b;
    if (tr == VM_INT) b = VM_Read<int32_t>(*sp);
    else if (!QuickReal(tr, *sp, &b)) return false;
    if (tl == VM_INT) a = VM_Read<int32_t>(*sp + rs);
    else if (!QuickReal(tl, *sp + rs, &a)) return false;
    double v;
    if constexpr (op == ADD) v = a + b;
    else if constexpr (op == SUB) v = a - b;
    else if constexpr (op == MUL) v = a * b;
    else if constexpr (op == DIV) v = a / b;
    else {
        // Leaves the divide-by-zero error to Binary.
        if (std::fabs(b) < 1e-10) return false;
        v = VM_Remainder(a, b);
    }
    // The result ends where the left operand ended: 16 bytes if either side was a variable,
    // otherwise a bare double of 8.
    uint8_t* end = *sp + rs + ls;
    if (tr == VM_VARIABLE || tl == VM_VARIABLE) {
        *sp = end - 16;
        VM_SetReal(*sp, v);
    } else {
        *sp = end - 8;
        VM_Write(*sp, v);
    }
    return true;
}

// The full route for every operation: checks the types and the stack depth, then goes to General
// or resolves, computes and stores by type. The right operand lies at sp and the left one above
// it.
uint8_t* Binary(Op op, uint32_t word, uint8_t* sp, VMContext* ctx) {
    const uint32_t tr = VM_Type1(word), tl = VM_Type2(word);
    const uint32_t rs = VM_StackSize(tr), ls = VM_StackSize(tl);
    // Refused before anything is read, as these types have no stack size or no arithmetic rule
    // here.
    if (rs == 0 || ls == 0 || tr == VM_FLOAT || tl == VM_FLOAT || tr == VM_DSTRING || tl == VM_DSTRING ||
        tr == VM_IMMEDIATE || tl == VM_IMMEDIATE)
        return VM_RuntimeError(ctx, sp, op == SUB ? "DoSub:: Execution Error" : "%s :: Execution Error",
                               kOps[op].name);
    if (!VM_Need(ctx, sp, rs + ls)) return sp;
    if (HasGeneralPath(op, VM_Mode(word))) return General(op, word, sp, tr, tl, ctx);
    try {
        const Operand r = Resolve(op, tr, sp, 1, ctx, sp);
        const Operand l = Resolve(op, tl, sp + rs, 2, ctx, sp);
        const Result res = Typed(op, l, r, word, ctx, sp);
        // Released only now, because the resolved operands borrow their strings from these slots
        // and Typed has just read them.
        VM_ReleaseOperand(tr, sp);
        VM_ReleaseOperand(tl, sp + rs);
        uint8_t* end = sp + rs + ls;
        if (tr == VM_VARIABLE || tl == VM_VARIABLE) {
            uint8_t* slot = end - 16;
            RValue v{};
            v.kind = res.kind;
            switch (res.kind) {
            case VALUE_REAL:
                v.val = res.d;
                break;
            case VALUE_INT32:
                v.v32 = res.i;
                break;
            case VALUE_INT64:
                v.v64 = res.l;
                break;
            case VALUE_BOOL:
                // A bool inside a value is held as a number in val, as Immediate_Read also stores
                // it.
                v.val = res.i;
                break;
            default:
                v.pRefString = res.s;
                break;
            }
            VM_StoreValue(slot, &v);
            return slot;
        }
        switch (res.kind) {
        case VALUE_REAL: VM_Write(end - 8, res.d); return end - 8;
        case VALUE_INT64: VM_Write(end - 8, res.l); return end - 8;
        case VALUE_STRING: VM_Write(end - 8, res.s); return end - 8;
        // Int32 and bool take 4 bytes, so two int32 operands shrink from 8 bytes to 4.
        default: VM_Write(end - 4, res.i); return end - 4;
        }
    } catch (Stop&) {
        // The error has been raised already. The operands were not released and still lie on the
        // stack at sp.
        return sp;
    }
}

} // namespace

uint8_t* DoAdd(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) {
    // On success QuickBinary has already moved sp to the result. Otherwise sp is untouched and
    // Binary does the whole job.
    return QuickBinary<ADD>(w, &sp, c) ? sp : Binary(ADD, w, sp, c);
}
uint8_t* DoSub(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) {
    return QuickBinary<SUB>(w, &sp, c) ? sp : Binary(SUB, w, sp, c);
}
uint8_t* DoMul(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) {
    return QuickBinary<MUL>(w, &sp, c) ? sp : Binary(MUL, w, sp, c);
}
uint8_t* DoDiv(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) {
    return QuickBinary<DIV>(w, &sp, c) ? sp : Binary(DIV, w, sp, c);
}
// No quick path, since the quotient needs the truncation and zero rules in Numeric.
uint8_t* DoRem(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) { return Binary(REM, w, sp, c); }
uint8_t* DoMod(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) {
    return QuickBinary<MOD>(w, &sp, c) ? sp : Binary(MOD, w, sp, c);
}
uint8_t* DoAnd(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) { return Binary(AND, w, sp, c); }
uint8_t* DoOr(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) { return Binary(OR, w, sp, c); }
uint8_t* DoXor(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) { return Binary(XOR, w, sp, c); }
uint8_t* DoShl(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) { return Binary(SHL, w, sp, c); }
uint8_t* DoShr(uint32_t w, uint8_t* sp, const uint8_t*, VMContext* c) { return Binary(SHR, w, sp, c); }

namespace {

// An arithmetic instruction of fixed types: the quick path without decoding the word, else the
// operation's handler.
constexpr uint32_t SlotOf(Op op) {
    // The same numbers as the cases in VM_TypedArithmetic, so the two must change together.
    // Anything not named counts as SUB, which holds for the five operations used here.
    return op == MUL ? 8 : op == DIV ? 9 : op == MOD ? 11 : op == ADD ? 12 : 13;
}

// Does what QuickBinary does, but with the operand types fixed at compile time, so the word is not
// decoded unless the fallback runs.
template <Op op, uint32_t tr, uint32_t tl>
uint8_t* TypedBinary(uint32_t w, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    // These sizes must agree with VM_StackSize, or the left operand would be read from the wrong
    // place.
    constexpr uint32_t rs = tr == VM_INT ? 4 : tr == VM_DOUBLE ? 8 : 16;
    constexpr uint32_t ls = tl == VM_INT ? 4 : tl == VM_DOUBLE ? 8 : 16;
    double a = 0, b = 0;
    // The flag is carried through the reads below, so nothing is read once the depth test or an
    // earlier operand has failed.
    bool quick = ctx->StackBase() - sp >= std::ptrdiff_t(rs + ls);
    if constexpr (tr == VM_INT) b = quick ? VM_Read<int32_t>(sp) : 0;
    else quick = quick && QuickReal(tr, sp, &b);
    if constexpr (tl == VM_INT) a = quick ? VM_Read<int32_t>(sp + rs) : 0;
    else quick = quick && QuickReal(tl, sp + rs, &a);
    if constexpr (op == MOD) quick = quick && std::fabs(b) >= 1e-10;
    // Nothing has been written yet, so the operation's ordinary handler can take the instruction
    // from the start.
    if (!quick) return g_VMOperations[SlotOf(op)](w, sp, operand, ctx);
    double v;
    if constexpr (op == ADD) v = a + b;
    else if constexpr (op == SUB) v = a - b;
    else if constexpr (op == MUL) v = a * b;
    else if constexpr (op == DIV) v = a / b;
    else v = VM_Remainder(a, b);
    uint8_t* end = sp + rs + ls;
    if constexpr (tr == VM_VARIABLE || tl == VM_VARIABLE) {
        VM_SetReal(end - 16, v);
        return end - 16;
    } else {
        VM_Write(end - 8, v);
        return end - 8;
    }
}

template <Op op> VMOpHandler TypedFor(uint32_t tr, uint32_t tl) {
    constexpr uint32_t D = VM_DOUBLE, I = VM_INT, V = VM_VARIABLE;
    if (tr == D && tl == D) return TypedBinary<op, D, D>;
    if (tr == D && tl == I) return TypedBinary<op, D, I>;
    if (tr == D && tl == V) return TypedBinary<op, D, V>;
    if (tr == I && tl == D) return TypedBinary<op, I, D>;
    if (tr == I && tl == V) return TypedBinary<op, I, V>;
    if (tr == V && tl == D) return TypedBinary<op, V, D>;
    if (tr == V && tl == I) return TypedBinary<op, V, I>;
    if (tr == V && tl == V) return TypedBinary<op, V, V>;
    // Covers int32 beside int32, which needs integer rules, and every type other than double,
    // int32 and variable.
    return nullptr;
}

} // namespace

// Picks a handler made for the word's exact operand types, or null if there is none. Modes other
// than 0 may need General, so they get null.
VMOpHandler VM_TypedArithmetic(uint32_t word) {
    if (VM_Mode(word) != 0) return nullptr;
    const uint32_t tr = VM_Type1(word), tl = VM_Type2(word);
    switch (VM_Opcode(word) & 0x1F) {
    case 8: return TypedFor<MUL>(tr, tl);
    case 9: return TypedFor<DIV>(tr, tl);
    case 11: return TypedFor<MOD>(tr, tl);
    case 12: return TypedFor<ADD>(tr, tl);
    case 13: return TypedFor<SUB>(tr, tl);
    default: return nullptr;
    }
}

// Gives up the reference the slot owns but leaves its bytes as they were, so a slot must not be
// freed twice.
void VM_FreeValue(uint8_t* p) {
    RValue v;
    VM_LoadValue(&v, p);
    RValue_Free(&v);
}

// Builds a value that the caller must free, independent of the slot: General releases the slots
// while still using these. The old content of out is overwritten for an int64, so out should own
// nothing.
void VM_AsValue(uint32_t type, const uint8_t* p, RValue* out) {
    switch (type) {
    case VM_LONG:
        out->flags = 0;
        // Int64 operands become reals on the general path, so those beyond 2^53 may lose their low
        // digits.
        out->val = double(VM_Read<int64_t>(p));
        out->kind = VALUE_REAL;
        break;
    case VM_VARIABLE: {
        RValue v;
        VM_LoadValue(&v, p);
        RValue_CopyInto(out, &v);
        break;
    }
    case VM_STRING:
        RValue_InitString(out, Text(VM_Read<CountedString*>(p)));
        break;
    default:
        VM_RawToValue(type, p, out);
        break;
    }
}

// Variables and strings are the operands that hold references. The other types need no release.
void VM_ReleaseOperand(uint32_t type, uint8_t* p) {
    if (type == VM_VARIABLE)
        VM_FreeValue(p);
    else if (type == VM_STRING)
        VM_ReleaseString(VM_Read<CountedString*>(p));
}

// The returned number means something only while ok is still true. Failure clears ok, and success
// leaves it as it was.
double VM_ToNumber(const RValue* v, const char* failure, bool* ok) {
    RValue n{};
    n.kind = VALUE_UNDEFINED;
    const int32_t status = JS_ToNumber(&n, v, false);
    double d = n.Kind() == VALUE_INT64 ? double(n.v64) : n.val;
    if (status != 0 ||
        (n.Kind() != VALUE_REAL && n.Kind() != VALUE_INT64 && n.Kind() != VALUE_BOOL)) {
        // Status 2 counts as a failure too, but adds no report of its own.
        if (status != 2) Error_Report("%s", failure);
        *ok = false;
    }
    RValue_Free(&n);
    return d;
}

void VM_StoreNumber(uint8_t* p, double d) {
    if (std::isnan(d)) {
        // Every NaN is stored with one fixed bit pattern. The second word puts the kind in its
        // upper half, at byte 12, and zero in the flags below it.
        VM_Store16(p, 0x7FFFFFFFFFFFFFFF, uint64_t(VALUE_REAL) << 32);
        return;
    }
    VM_SetReal(p, d);
}
