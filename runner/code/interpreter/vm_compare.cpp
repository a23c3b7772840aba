// set (compare), conv, neg and not: typed comparisons with the math epsilon and the script
// comparisons; typed conversions between stack types; the unary operations.
#include "runner/code/interpreter/vm_debug.h"
#include "runner/code/interpreter/vm_exception.h"
#include "runner/code/interpreter/vm_internal.h"
#include "runner/code/interpreter/vm_numeric.h"
#include "runner/code/objects/script_compare.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_compare.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/string_number.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Answers a compare instruction over two operands on the VM stack and leaves a 32-bit 1 or 0 in
// their place. The right operand lies at sp and the left one just past it, so the first type field
// of the word describes the right side. DoSet is the general path: kinds 1 to 6 reduce the
// operands to Sides with Classify and decide in Typed, while kinds from 7 on build RValues and go
// through Script. VM_TypedComparison picks a TypedSet instance for number-like operand pairs, and
// that instance hands back to DoSet what it cannot decide directly.
const char* Text(const CountedString* s) {
    return s && s->text ? s->text : "";
}

enum Class { NUMBER, INTEGER, STRING, IDENTITY, UNDEF, BAD };

// One operand reduced to what Typed needs; cls tells which of the other fields carry meaning.
// Classify zeroes the rest.
struct Side {
    Class cls;
    uint32_t type; // for numbers: .d, .i, .l or .b
    double d;
    int64_t l;
    // Borrowed from the operand, without a reference of its own, so it is good only until the
    // operand is released.
    const CountedString* s;
    uint64_t id;
    bool array;
};

// Direct stack types are read in place; a variable is loaded and sorted by the kind it holds. A
// boolean inside a variable becomes a NUMBER, whereas a .b operand stays an INTEGER with type
// VM_BOOL, which later decides how a string beside it is read.
Side Classify(uint32_t type, uint8_t* p) {
    Side s{};
    switch (type) {
    case VM_DOUBLE: s.cls = NUMBER; s.type = VM_DOUBLE; s.d = VM_Read<double>(p); return s;
    case VM_INT: s.cls = INTEGER; s.type = VM_INT; s.l = VM_Read<int32_t>(p); return s;
    case VM_LONG: s.cls = INTEGER; s.type = VM_LONG; s.l = VM_Read<int64_t>(p); return s;
    case VM_BOOL: s.cls = INTEGER; s.type = VM_BOOL; s.l = VM_Read<int32_t>(p); return s;
    case VM_STRING: s.cls = STRING; s.s = VM_Read<CountedString*>(p); return s;
    case VM_VARIABLE: break;
    default: s.cls = BAD; return s;
    }
    RValue held;
    VM_LoadValue(&held, p);
    const RValue* v = &held;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: s.cls = NUMBER; s.type = VM_DOUBLE; s.d = v->val; return s;
    case VALUE_INT32: s.cls = INTEGER; s.type = VM_INT; s.l = v->v32; return s;
    case VALUE_INT64: s.cls = INTEGER; s.type = VM_LONG; s.l = v->v64; return s;
    case VALUE_STRING: s.cls = STRING; s.s = v->pRefString; return s;
    // Arrays compare by identity like objects, but the flag lets DoSet refuse to order them
    // against most other operands.
    case VALUE_ARRAY: s.array = true; [[fallthrough]];
    case VALUE_PTR:
    case VALUE_OBJECT: s.cls = IDENTITY; s.id = uint64_t(v->v64); return s;
    case VALUE_UNDEFINED: s.cls = UNDEF; return s;
    default: s.cls = BAD; return s;
    }
}

// Turns a three-way result into the answer for kinds 1 to 6: <, <=, ==, !=, >=, >. With r = -1,
// kinds 1, 2 and 4 hold.
bool FromOrder(uint32_t kind, int r) {
    switch (kind) {
    case 1: return r < 0;
    case 2: return r <= 0;
    case 3: return r == 0;
    case 4: return r != 0;
    case 5: return r >= 0;
    default: return r > 0;
    }
}

double NumberOf(const Side& s) {
    return s.cls == NUMBER ? s.d : double(s.l);
}

// A string read for its numeric partner; false when it does not convert.
bool StringAsNumber(const Side& str, const Side& partner, bool report, double* out) {
    const char* t = Text(str.s);
    // The partner chooses the parser: a NUMBER wants a real, a .b operand a boolean, and other
    // integers an int64. The result is a double in each case.
    if (partner.cls == NUMBER) {
        if (String_ReadReal(t, out)) return true;
        if (report) Error_Report("unable to convert string \"%s\" to float", t);
    } else if (partner.type == VM_BOOL) {
        bool b = false;
        if (String_ReadBool(t, &b)) {
            *out = b ? 1 : 0;
            return true;
        }
        if (report) Error_Report("unable to convert string \"%s\" to bool", t);
    } else {
        int64_t v = 0;
        if (String_ReadInt64(t, &v)) {
            *out = double(v);
            return true;
        }
        if (report) Error_Report("unable to convert string \"%s\" to int64", t);
    }
    *out = 0;
    return false;
}

// Tries the class pairs in turn: two numbers, two strings, a string with a number, two identities,
// two undefined values. The numeric pairs go through VM_CompareDifference, the others through
// FromOrder.
bool Typed(uint32_t kind, const Side& l, const Side& r) {
    const bool numL = l.cls == NUMBER || l.cls == INTEGER;
    const bool numR = r.cls == NUMBER || r.cls == INTEGER;
    if (numL && numR) {
        double d;
        if (l.cls == INTEGER && r.cls == INTEGER) {
            d = double(l.l - r.l);
        } else {
            d = NumberOf(l) - NumberOf(r);
            if (std::isnan(d)) {
                if (l.cls == NUMBER && r.cls == NUMBER) {
                    // Infinities of the same sign subtract to NaN, so the difference is set to 0
                    // and they compare as equal.
                    if (std::isinf(l.d) && std::isinf(r.d)) d = 0;
                    else if (std::isnan(l.d) && std::isnan(r.d)) d = 2 * g_MathEpsilon;
                    else return false;
                } else {
                    d = 2 * g_MathEpsilon;
                }
            }
        }
        return VM_CompareDifference(kind, d);
    }
    if (l.cls == STRING && r.cls == STRING)
        return FromOrder(kind, std::strcmp(Text(l.s), Text(r.s)));
    if ((l.cls == STRING && numR) || (numL && r.cls == STRING)) {
        // An unreadable string is an ordinary answer for == and != but an error for the ordering
        // kinds. "abc" == 5 gives false without a report; "abc" < 5 reports, and if the report
        // returns, the string counts as 0 and 0 - 5 decides.
        const bool equality = kind == 3 || kind == 4;
        double v = 0;
        const bool ok = l.cls == STRING ? StringAsNumber(l, r, !equality, &v)
                                        : StringAsNumber(r, l, !equality, &v);
        if (!ok && equality) return kind == 4;
        // The subtraction keeps left minus right whichever side held the string, since the sign
        // decides the ordering kinds.
        const double d = l.cls == STRING ? v - NumberOf(r) : NumberOf(l) - v;
        return VM_CompareDifference(kind, d);
    }
    if (l.cls == IDENTITY && r.cls == IDENTITY)
        return FromOrder(kind, l.id < r.id ? -1 : l.id > r.id ? 1 : 0);
    if (l.cls == UNDEF && r.cls == UNDEF) return FromOrder(kind, 0);
    // Pairs of unlike classes, such as undefined beside a number, satisfy != and nothing else.
    return kind == 4;
}

// Decides kinds 7 to 15 by the script rules. An unset operand raises a ReferenceError and sets
// *thrown, in which case the returned value is no answer.
bool Script(uint32_t kind, RValue* l, RValue* r, bool* thrown) {
    const char* before = nullptr;
    const char* after = nullptr;
    if (kind <= 10) before = after = "could not find lhs variable on assignment";
    else if (kind == 11) before = "could not find variable before 'in'", after = "could not find variable after 'in'";
    else if (kind <= 13) before = "could not find variable before comparison", after = "could not find variable after comparison";
    else before = "could not find variable before '==='/'!=='", after = "could not find variable after '==='/'!=='";
    if (l->Kind() == VALUE_UNSET || r->Kind() == VALUE_UNSET) {
        // The left side is looked at first, so two unset operands give the message for the left
        // one.
        JS_ThrowReferenceError(l->Kind() == VALUE_UNSET ? before : after);
        *thrown = true;
        return false;
    }
    RValue res{};
    res.kind = VALUE_UNDEFINED;
    bool answer = false;
    switch (kind) {
    case 7: JS_LessThan(&res, l, r, true); answer = res.Kind() == VALUE_REAL && res.val != 0; break;
    case 8: JS_LessThan(&res, r, l, false); answer = res.Kind() == VALUE_REAL && res.val != 0; break;
    // l <= r is computed as "r < l is false", with the operands swapped. The kind test matters:
    // when JS_LessThan leaves something other than a real, neither this nor the opposite
    // comparison holds.
    case 9: JS_LessThan(&res, r, l, false); answer = res.Kind() == VALUE_REAL && res.val == 0; break;
    case 10: JS_LessThan(&res, l, r, true); answer = res.Kind() == VALUE_REAL && res.val == 0; break;
    case 11: {
        if (r->Kind() != VALUE_OBJECT || !r->pObj) {
            Error_Report("right-hand side of in operator must be an object");
            break;
        }
        RValue name{};
        if (JS_ToString(&name, l) != 0) {
            Error_Report("could not convert left-hand side of in operator to a string");
            break;
        }
        RValue found{};
        found.kind = VALUE_UNSET;
        const char* text = RValue_GetText(&name);
        answer = JS_GetProperty(r->pObj, &found, text ? text : "") != VALUE_UNSET;
        RValue_Free(&name);
        break;
    }
    case 12:
    case 13:
        JS_LooseEquals(&res, l, r);
        // One test serves both kinds: for 13 the right side is false, so the answer is true
        // exactly when the operands are not loosely equal.
        answer = (res.Kind() == VALUE_REAL && res.val != 0) == (kind == 12);
        break;
    default:
        answer = JS_StrictEquals(l, r) == (kind == 14);
        break;
    }
    RValue_Free(&res);
    return answer;
}

// A number operand read directly: .d, .i, or a variable holding a real.
inline bool QuickNumber(uint32_t type, const uint8_t* p, double* out) {
    if (type == VM_DOUBLE) *out = VM_Read<double>(p);
    else if (type == VM_INT) *out = VM_Read<int32_t>(p);
    else if (type == VM_VARIABLE && VM_Read<uint32_t>(p + 12) == VALUE_REAL)
        *out = VM_Read<double>(p);
    else return false;
    return true;
}

} // namespace

// Tries plain numbers first, then rejects malformed words, and only then takes the typed or the
// script path. On success the stack pointer rises to the last four bytes of the two operands: a
// double over an int takes 8 + 4 bytes, so the result lies at sp + 8.
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMContext* ctx) {
    const uint32_t tr = VM_Type1(word), tl = VM_Type2(word);
    const uint32_t rs = VM_StackSize(tr), ls = VM_StackSize(tl);
    const uint32_t kind = VM_Mode(word);
    // Numbers beside numbers or 32-bit integers: the commonest comparison, decided at once.
    if (kind >= 1 && kind <= 6 && (tr == VM_DOUBLE || tr == VM_INT || tr == VM_VARIABLE) &&
        (tl == VM_DOUBLE || tl == VM_INT || tl == VM_VARIABLE) && !(tr == VM_INT && tl == VM_INT) &&
        ctx->StackBase() - sp >= ptrdiff_t(rs + ls)) {
        double a, b;
        if (QuickNumber(tr, sp, &b) && QuickNumber(tl, sp + rs, &a) && !std::isnan(a - b)) {
            uint8_t* end = sp + rs + ls;
            VM_Write<int32_t>(end - 4, VM_CompareDifference(kind, a - b) ? 1 : 0);
            return end - 4;
        }
    }
    // A stack size of 0 rules out types that have no stack value. Float, .ds and immediate
    // operands do have a size, so they must be named here.
    if (kind == 0 || rs == 0 || ls == 0 || tr == VM_FLOAT || tl == VM_FLOAT || tr == VM_DSTRING ||
        tl == VM_DSTRING || tr == VM_IMMEDIATE || tl == VM_IMMEDIATE)
        return VM_RuntimeError(ctx, sp, "DoSet :: Execution Error");
    if (!VM_Need(ctx, sp, rs + ls)) return sp;
    uint8_t* end = sp + rs + ls;
    bool answer;
    double a, b;
    if (kind <= 6 && QuickNumber(tr, sp, &b) && QuickNumber(tl, sp + rs, &a) &&
        !(tr == VM_INT && tl == VM_INT)) {
        VM_Write<int32_t>(end - 4, VM_CompareDifference(kind, std::isnan(a - b) ? NAN : a - b) ? 1 : 0);
        if (!std::isnan(a - b)) return end - 4;
    }
    if (kind >= 7) {
        RValue l{}, r{};
        // Both values are taken before either operand is released, and from then on l and r are
        // what Script works with and what must be freed.
        VM_AsValue(tl, sp + rs, &l);
        VM_AsValue(tr, sp, &r);
        VM_ReleaseOperand(tr, sp);
        VM_ReleaseOperand(tl, sp + rs);
        bool thrown = false;
        answer = Script(kind, &l, &r, &thrown);
        RValue_Free(&l);
        RValue_Free(&r);
        if (thrown) {
            // With no handler found, inFlight is false and the run has to be stopped here. Either
            // way the operands are already released, so the stack pointer moves past both and no
            // result is written.
            if (!g_VMException.inFlight) VM_StopRun(ctx);
            return end;
        }
    } else {
        const Side r = Classify(tr, sp);
        const Side l = Classify(tl, sp + rs);
        if (r.cls == BAD) return VM_RuntimeError(ctx, sp, "DoSet :1: Malformed variable");
        if (l.cls == BAD) return VM_RuntimeError(ctx, sp, "DoSet :2: Malformed variable");
        // Equality accepts an array beside anything. Ordering needs two arrays, or an array on the
        // left and undefined on the right: array < 3 is an error, and so is undefined < array.
        if ((l.array || r.array) && kind != 3 && kind != 4 && !(l.array && r.array) &&
            !(l.array && r.cls == UNDEF))
            return VM_RuntimeError(ctx, sp, "illegal array use");
        answer = Typed(kind, l, r);
        // Released only after Typed has answered, because the Sides still point at the operands'
        // strings.
        VM_ReleaseOperand(tr, sp);
        VM_ReleaseOperand(tl, sp + rs);
    }
    VM_Write<int32_t>(end - 4, answer ? 1 : 0);
    return end - 4;
}

namespace {

// A comparison prepared for its kind and operand types: numbers are decided without decoding the
// word, and a conditional branch right after it runs as part of the same step; anything else goes
// to the general path.
template <uint32_t kind, uint32_t tr, uint32_t tl>
uint8_t* TypedSet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMContext* ctx) {
    // These sizes must agree with VM_StackSize for the three types used here; they are constants
    // so that each instance has fixed offsets.
    constexpr uint32_t rs = tr == VM_INT ? 4 : tr == VM_DOUBLE ? 8 : 16;
    constexpr uint32_t ls = tl == VM_INT ? 4 : tl == VM_DOUBLE ? 8 : 16;
    double a, b;
    if (!(ctx->StackBase() - sp >= ptrdiff_t(rs + ls) && QuickNumber(tr, sp, &b) &&
          QuickNumber(tl, sp + rs, &a) && !std::isnan(a - b)))
        return DoSet(word, sp, operand, ctx);
    uint8_t* top = sp + rs + ls - 4;
    VM_Write<int32_t>(top, VM_CompareDifference(kind, a - b) ? 1 : 0);
    // By now pc and instructionIndex already stand at the following instruction, so this is the
    // handler of whatever comes after the comparison.
    const VMOpHandler next = ctx->handlers[ctx->instructionIndex];
    if (next != VM_DoBranchFalse && next != VM_DoBranchTrue) return top;
    const uint8_t* at = ctx->codeBytes + ctx->pc;
    const uint32_t branch = VM_Read<uint32_t>(at);
    // The handler table can still name a branch whose word was overwritten by a breakpoint. The
    // step ends here so that the breakpoint is met as an instruction of its own.
    if (branch == VM_BREAKPOINT_WORD) return top;
    // Does the bookkeeping of a separate step before the branch runs. currentInstruction must name
    // the branch, and pc must lie past it before its handler is called.
    ctx->currentInstruction = ctx->pc;
    ctx->pc += VM_InstructionSize(branch);
    ++ctx->instructionIndex;
    return next(branch, top, at + 4, ctx);
}

// Maps the runtime types to an instance. Two ints have none and yield null, in line with DoSet,
// which also keeps that pair off its quick path.
template <uint32_t kind> VMOpHandler TypedSetFor(uint32_t tr, uint32_t tl) {
    constexpr uint32_t D = VM_DOUBLE, I = VM_INT, V = VM_VARIABLE;
    if (tr == D && tl == D) return TypedSet<kind, D, D>;
    if (tr == D && tl == I) return TypedSet<kind, D, I>;
    if (tr == D && tl == V) return TypedSet<kind, D, V>;
    if (tr == I && tl == D) return TypedSet<kind, I, D>;
    if (tr == I && tl == V) return TypedSet<kind, I, V>;
    if (tr == V && tl == D) return TypedSet<kind, V, D>;
    if (tr == V && tl == I) return TypedSet<kind, V, I>;
    if (tr == V && tl == V) return TypedSet<kind, V, V>;
    return nullptr;
}

} // namespace

// Only opcode 21 with kinds 1 to 6 can give a handler; otherwise the result is null. The word
// 0x15500300 has first type 0 (double), second type 5 (variable) and kind 3, so it gives
// TypedSet<3, VM_DOUBLE, VM_VARIABLE>.
VMOpHandler VM_TypedComparison(uint32_t word) {
    if ((VM_Opcode(word) & 0x1F) != 21) return nullptr;
    const uint32_t tr = VM_Type1(word), tl = VM_Type2(word);
    switch (VM_Mode(word)) {
    case 1: return TypedSetFor<1>(tr, tl);
    case 2: return TypedSetFor<2>(tr, tl);
    case 3: return TypedSetFor<3>(tr, tl);
    case 4: return TypedSetFor<4>(tr, tl);
    case 5: return TypedSetFor<5>(tr, tl);
    case 6: return TypedSetFor<6>(tr, tl);
    default: return nullptr;
    }
}
