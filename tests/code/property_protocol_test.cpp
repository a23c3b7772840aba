// The object property protocol: reads along the chain, writes, definitions with attributes,
// deletions, accessor members and the numbered elements of "Arguments" and "Array" objects.
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_accessor.h"
#include "runner/core/objects/script_elements.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/variables/variable_names.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Fixture for the tests below: each test starts from a fresh set of variable names, so members
// named in one test do not depend on names another test added.
class PropertyProtocolTest : public ValueTest {
  protected:
    void SetUp() override {
        ValueTest::SetUp();
        NamesAfresh();
        Variable_GetIdOrAdd("toString"); // the script runtime is up
    }
    // A new plain object.
    static VVObjectBase* Plain(RValue* holder) {
        // The returned pointer is only a shortcut to the object in the holder, so callers keep the
        // holder in scope for as long as they use it.
        JS_CreateObject(holder);
        return holder->pObj;
    }
};

// A member read through the protocol (a bit copy of the cell).
struct Read {
    RValue v{};
    Read(VVObjectBase* o, const char* name) { JS_GetProperty(o, &v, name); }
    uint32_t Kind() const { return v.Kind(); }
};
Read Member(VVObjectBase* o, const char* name) {
    return Read(o, name);
}

// Shared between Setter and the accessor test, which zeroes the count before its write so that an
// exact count can be checked.
int g_setterCalls = 0;
double g_setterValue = 0;
// The result carries the argument count: a call without arguments gives 10, one with a single
// argument would give 11.
void Getter(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    RValue_SetReal(result, 10 + argc);
}
// The call is counted before the argument check, so a call with the wrong number of arguments
// still raises the count but leaves g_setterValue as it was.
void Setter(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    ++g_setterCalls;
    if (argc == 1) g_setterValue = args[0].val;
}

// An accessor member value over the two native functions (null for none).
void AccessorValue(RValue* v, BuiltinHandler get, BuiltinHandler set) {
    // Slot 0 holds the getter and slot 1 the setter. A null function leaves its slot as
    // Accessor_Create made it, without the VALUE_ACCESSOR kind that marks a filled slot.
    VVObjectBase* accessor = Accessor_Create();
    if (get) {
        accessor->slots[0].pObj = JS_CreateBuiltinFunction(get, 0, false);
        accessor->slots[0].kind = VALUE_ACCESSOR;
    }
    if (set) {
        accessor->slots[1].pObj = JS_CreateBuiltinFunction(set, 1, false);
        accessor->slots[1].kind = VALUE_ACCESSOR;
    }
    RValue_SetObject(v, accessor);
}

TEST_F(PropertyProtocolTest, ReadsFindPrototypeMembersAndOwnMembersHideThem) {
    RValue a{}, b{};
    VVObjectBase* base = Plain(&a);
    VVObjectBase* s = Plain(&b);
    s->prototype = base;
    base->AddReal("shared", 1, 7);
    base->AddReal("hidden", 2, 7);
    s->AddReal("hidden", 3, 7);
    EXPECT_EQ(Member(s, "shared").v.val, 1);
    EXPECT_EQ(Member(s, "hidden").v.val, 3);
    EXPECT_EQ(Member(s, "missing").Kind(), VALUE_UNSET);
    EXPECT_TRUE(JS_HasProperty(s, "shared"));
    EXPECT_FALSE(JS_HasProperty(s, "missing"));
    // The root prototype gives every plain object its toString.
    EXPECT_EQ(Member(s, "toString").v.pObj, g_FunctionPrototype);
    // The own lookup stops at the object itself, so "shared", found through the prototype above,
    // comes back unset here.
    RValue own{};
    JS_GetOwnProperty(s, &own, "shared");
    EXPECT_EQ(own.Kind(), VALUE_UNSET);
}

TEST_F(PropertyProtocolTest, AReadOnlyMemberRefusesWritesAndAcceptsTheSameDefinition) {
    RValue holder{};
    VVObjectBase* o = Plain(&holder);
    // With attributes 0 the member is neither writable, enumerable nor configurable, which is what
    // every refusal below rests on.
    o->AddReal("fixed", 5, 0);
    EXPECT_FALSE(JS_CanPut(o, "fixed"));
    // The last argument decides how a refused write shows: false drops it silently, true raises a
    // script error. The stored 5 survives both.
    JS_PutProperty(o, &Real(6), "fixed", false);
    EXPECT_EQ(Member(o, "fixed").v.val, 5);
    EXPECT_EQ(ScriptError_Of([&] { JS_PutProperty(o, &Real(6), "fixed", true); }), "NoMessage");
    EXPECT_EQ(Member(o, "fixed").v.val, 5);

    // Value and attributes both equal the stored ones, so the definition asks for no change and
    // succeeds even on a locked member.
    TV same = Real(5);
    same.v.flags = 0;
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &same.v, true), DEFINE_DONE);
    TV other = Real(6);
    other.v.flags = 0;
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &other.v, false), DEFINE_REFUSED);
    // The definition call reports the refusal through its return value; the last argument only
    // picks which of the two refusal codes comes back.
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &other.v, true), DEFINE_REFUSED_THROW);
    // The value matches the stored 5, so the refusal here can only come from asking for an
    // attribute the member lacks. The configurable case below works the same way.
    TV writable = Real(5);
    writable.v.flags = MEMBER_WRITABLE;
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &writable.v, false), DEFINE_REFUSED);
    TV configurable = Real(5);
    configurable.v.flags = MEMBER_CONFIGURABLE;
    EXPECT_EQ(JS_DefineOwnProperty(o, "fixed", &configurable.v, false), DEFINE_REFUSED);
    EXPECT_EQ(Member(o, "fixed").v.val, 5);
}

TEST_F(PropertyProtocolTest, WritesDefineNewMembersOnlyOnExtensibleObjects) {
    RValue holder{};
    VVObjectBase* o = Plain(&holder);
    JS_PutProperty(o, &Str("v"), "name", true);
    Read got = Member(o, "name");
    EXPECT_EQ(TextOf(&got.v), "v");
    // A member created by a plain write gets all three attributes, unlike one added with explicit
    // flags.
    EXPECT_EQ(got.v.flags & MEMBER_ATTRIBUTES, 7u);
    // A writable member is overwritten and keeps its attributes.
    o->AddReal("n", 1, MEMBER_WRITABLE);
    JS_PutProperty(o, &Real(2), "n", true);
    EXPECT_EQ(Member(o, "n").v.val, 2);
    EXPECT_EQ(Member(o, "n").v.flags & MEMBER_ATTRIBUTES, MEMBER_WRITABLE);
    // Clearing this bit blocks new members only by name lookup: "other" exists nowhere on the
    // chain, so writing it would have to add it. The descriptor below asks for full attributes,
    // leaving extensibility as the reason for the refusal.
    o->flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_FALSE(JS_CanPut(o, "other"));
    TV descriptor = Real(1);
    descriptor.v.flags = 7;
    EXPECT_EQ(JS_DefineOwnProperty(o, "other", &descriptor.v, true), DEFINE_REFUSED_THROW);
    EXPECT_EQ(Member(o, "other").Kind(), VALUE_UNSET);
}

TEST_F(PropertyProtocolTest, AccessorMembersRunTheirFunctions) {
    RValue a{}, b{};
    VVObjectBase* base = Plain(&a);
    VVObjectBase* s = Plain(&b);
    s->prototype = base;
    RValue both{};
    AccessorValue(&both, Getter, Setter);
    base->AddRValue("size", &both, 7);
    g_setterCalls = 0;
    // An inherited accessor takes the write; the object's extensible bit decides.
    EXPECT_TRUE(JS_CanPut(s, "size"));
    // The write on s finds the accessor in base and runs its setter once with 9 as the only
    // argument.
    JS_PutProperty(s, &Real(9), "size", true);
    EXPECT_EQ(g_setterCalls, 1);
    EXPECT_EQ(g_setterValue, 9);
    RValue got{};
    got.kind = VALUE_UNDEFINED;
    // Reading an accessor member yields the accessor cell, not the getter's result; the caller has
    // to run Accessor_CallGetter on it with the object the read was made on.
    Read member = Member(s, "size");
    Accessor_CallGetter(s, &got, &member.v);
    EXPECT_EQ(got.val, 10);
    // An own accessor without a setter cannot be written; its getter slot reads undefined.
    RValue getOnly{};
    AccessorValue(&getOnly, nullptr, nullptr);
    s->AddRValue("get", &getOnly, 7);
    EXPECT_FALSE(JS_CanPut(s, "get"));
    RValue value{};
    // The kind starts as something other than undefined, so the check below proves that the call
    // wrote the result.
    value.kind = VALUE_REAL;
    Accessor_CallGetter(s, &value, &getOnly);
    EXPECT_EQ(value.Kind(), VALUE_UNDEFINED);
    RValue setterless{};
    // Accessor_CallSetter overwrites the cell it is given with undefined when there is no setter,
    // so it gets a bit copy and getOnly keeps its accessor. The copy bypasses any assignment logic
    // of RValue.
    std::memcpy(static_cast<void*>(&setterless), &getOnly, sizeof(RValue));
    Accessor_CallSetter(s, &Real(1), &setterless);
    EXPECT_EQ(setterless.Kind(), VALUE_UNDEFINED);
}

TEST_F(PropertyProtocolTest, RedefiningBetweenAccessorAndData) {
    RValue holder{};
    VVObjectBase* o = Plain(&holder);
    // Enumerable but not configurable: the accessor below carries the same attribute, so it is the
    // change from data to accessor that is refused.
    o->AddReal("locked", 1, MEMBER_ENUMERABLE);
    RValue accessor{};
    AccessorValue(&accessor, Getter, nullptr);
    accessor.flags = MEMBER_ENUMERABLE;
    EXPECT_EQ(JS_DefineOwnProperty(o, "locked", &accessor, false), DEFINE_REFUSED);
    // A configurable member may become an accessor; configurable and enumerable stay only
    // where both had them.
    o->AddReal("open", 1, MEMBER_CONFIGURABLE);
    accessor.flags = MEMBER_ATTRIBUTES;
    EXPECT_EQ(JS_DefineOwnProperty(o, "open", &accessor, false), DEFINE_DONE);
    Read now = Member(o, "open");
    EXPECT_EQ(now.v.pObj, accessor.pObj);
    // The old member was configurable only and the new one asked for everything. Configurable was
    // set on both and stays, enumerable was missing from the old one and goes, and writable comes
    // from the new definition.
    EXPECT_EQ(now.v.flags & MEMBER_ATTRIBUTES, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    RValue second{};
    AccessorValue(&second, nullptr, Setter);
    second.flags = MEMBER_CONFIGURABLE;
    // Replacing one accessor with another raises this error first. With errors swallowed, the same
    // call carries on, stores the second accessor and reports success.
    EXPECT_EQ(ScriptError_Of([&] { JS_DefineOwnProperty(o, "open", &second, false); }),
              "these are both accessors i guess??");
    g_ErrorSwallow = true;
    EXPECT_EQ(JS_DefineOwnProperty(o, "open", &second, false), DEFINE_DONE);
    // The flag is global, so it has to be put back before later code relies on errors being
    // raised.
    g_ErrorSwallow = false;
    EXPECT_EQ(Member(o, "open").v.pObj, second.pObj);
}

// Deletion answers with a boolean in the result cell: 0 for a member that is not configurable, 1
// for one removed and also 1 for a name the object never had.
TEST_F(PropertyProtocolTest, DeletingMembers) {
    RValue holder{};
    VVObjectBase* o = Plain(&holder);
    o->AddReal("kept", 1, MEMBER_WRITABLE);
    o->AddString("gone", "x", MEMBER_CONFIGURABLE);
    RValue result{};
    JS_DeleteProperty(o, &result, "kept", false);
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.val, 0);
    EXPECT_EQ(ScriptError_Of([&] { JS_DeleteProperty(o, &result, "kept", true); }),
              "Trying to delete a non-configurable variable in a strict mode script.");
    JS_DeleteProperty(o, &result, "gone", true);
    EXPECT_EQ(result.val, 1);
    EXPECT_EQ(Member(o, "gone").Kind(), VALUE_UNSET);
    JS_DeleteProperty(o, &result, "never-named", true);
    EXPECT_EQ(result.val, 1);
}

// Only the declared parameter count given when it is wrapped matters to the tests; the body is
// never needed.
void Noop(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {}

TEST_F(PropertyProtocolTest, ArgumentsObjects) {
    RValue function{};
    // Three declared parameters against two passed arguments make the holder's size (3) differ
    // from the length (2), so the checks can tell the two apart.
    RValue_SetObject(&function, JS_CreateBuiltinFunction(Noop, 3, false));
    TV args[2] = {Real(1), Str("two")};
    RValue arguments{};
    JS_CreateArgumentsObject(&arguments, function.pObj, 2, &args[0].v, false);
    VVObjectBase* a = arguments.pObj;
    EXPECT_STREQ(a->className, "Arguments");
    EXPECT_EQ(Member(a, "length").v.val, 2);
    EXPECT_EQ(Member(a, "callee").v.pObj, function.pObj);
    EXPECT_EQ(Member(a, "0").v.val, 1);
    Read second = Member(a, "1");
    EXPECT_EQ(TextOf(&second.v), "two");
    // The holder has room for the declared parameters; the ones not passed are undefined.
    EXPECT_EQ(Member(a, "2").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Member(a, "3").Kind(), VALUE_UNSET);

    // Element "3" lies outside the holder and its deletion answers 0, whereas an unknown ordinary
    // name answers 1. Deleting "1" keeps its slot and sets it to undefined, so it does not read as
    // unset.
    RValue result{};
    JS_DeleteProperty(a, &result, "3", false);
    EXPECT_EQ(result.val, 0);
    JS_DeleteProperty(a, &result, "1", false);
    EXPECT_EQ(result.val, 1);
    EXPECT_EQ(Member(a, "1").Kind(), VALUE_UNDEFINED);
    // Writes to elements below the length overwrite them; the holder never grows.
    TV seven = Real(7);
    seven.v.flags = 7;
    EXPECT_EQ(JS_ArgumentsPut(a, "0", &seven.v, false), DEFINE_DONE);
    EXPECT_EQ(Member(a, "0").v.val, 7);
    EXPECT_EQ(JS_ArgumentsPut(a, "5", &seven.v, false), DEFINE_REFUSED);

    // The last argument marks a strict function, whose arguments object has no "callee" member.
    RValue strict{};
    JS_CreateArgumentsObject(&strict, function.pObj, 2, &args[0].v, true);
    EXPECT_EQ(Member(strict.pObj, "callee").Kind(), VALUE_UNSET);
}

TEST_F(PropertyProtocolTest, ArrayElementsGrowAndFillWithUndefined) {
    RValue function{};
    RValue_SetObject(&function, JS_CreateBuiltinFunction(Noop, 0, false));
    TV args[2] = {Real(1), Real(2)};
    RValue array{};
    JS_CreateArgumentsObject(&array, function.pObj, 2, &args[0].v, true);
    VVObjectBase* a = array.pObj;
    // An arguments object already has an element holder, so changing the class name is enough to
    // have the protocol treat it as an array.
    a->className = "Array";
    VVObjectBase* holder = JS_ElementHolder(a);
    // No parameters are declared, so the two passed arguments alone set the size.
    ASSERT_EQ(holder->slotCount, 2);
    JS_PutProperty(a, &Real(6), "0", false);
    EXPECT_EQ(holder->slots[0].val, 6);
    TV five = Real(5);
    EXPECT_EQ(JS_ArrayPut(a, "5", &five.v, false), DEFINE_DONE);
    // Writing index 5 into two slots raises the count to 5 + 1 = 6: slots 2 to 4 are filled with
    // undefined and slot 5 takes the value. Capacity may run ahead of the count, hence only a
    // lower bound.
    EXPECT_EQ(holder->slotCount, 6);
    EXPECT_GE(holder->slotCapacity, 6);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(holder->slots[i].Kind(), VALUE_UNDEFINED) << i;
    EXPECT_EQ(holder->slots[5].val, 5);
    EXPECT_EQ(holder->slots[5].flags, 6u);
    // A name that reads as a negative 32-bit number becomes a member of the holder.
    EXPECT_EQ(JS_ArrayPut(a, "4294967295", &five.v, false), DEFINE_DONE);
    // 4294967295 is 2^32 - 1, which reads as -1 in a signed 32-bit number and so cannot be a slot
    // index. The value is found by name in the holder, not in the array object.
    const RValue* member = holder->FindOwnVar(Variable_FindSlot("4294967295"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->val, 5);
    // A non-numeric name is an ordinary member.
    EXPECT_EQ(JS_ArrayPut(a, "tag", &five.v, false), DEFINE_DONE);
    EXPECT_EQ(Member(a, "tag").v.val, 5);
}

TEST_F(PropertyProtocolTest, SameValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(JS_SameValue(&Real(1), &Real(1)));
    // NaN differs from itself, and 0.0 differs from -0.0. Plain == would give only the first
    // result and a comparison of the bits only the second.
    EXPECT_FALSE(JS_SameValue(&Real(nan), &Real(nan)));
    EXPECT_FALSE(JS_SameValue(&Real(0.0), &Real(-0.0)));
    // The kinds have to match before the values count, so a real 1 and a 32-bit integer 1 are
    // different.
    EXPECT_FALSE(JS_SameValue(&Real(1), &I32(1)));
    EXPECT_TRUE(JS_SameValue(&I32(4), &I32(4)));
    EXPECT_TRUE(JS_SameValue(&Str("a"), &Str("a")));
    EXPECT_TRUE(JS_SameValue(&Undefined(), &Undefined()));
    EXPECT_FALSE(JS_SameValue(&Bool(true), &Bool(true)));
}

} // namespace
