// The compiled-code interface driven by the test game: binding by name, built-in and method
// calls, constructors, statics, `with`, script errors inside and outside built-ins, and
// try/catch of thrown script errors.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/compiled_code.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/compiled/variable_get_error.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_accessor.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/objects/script_value_kind.h"
#include "runner/core/values/array_index.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_builtin.h"
#include "tests/code/test_game.h"
#include "tests/core/object_test_util.h"
#include "tests/core/value_test_util.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the test game's compiled scripts and the built-ins around them, checking results, script
// errors and the state left behind. The fixture starts a game before each test and ends it after;
// scripts are called by 100000 plus their place in the table, built-ins by the row found for their
// name. Errors leave a call as exceptions, unless g_ErrorSwallow is set: then the call goes on and
// just notes the error, so a test that sets the flag must clear it. The trace, the global object
// and the unhandled-exception handler are shared state that calls change.
class CompiledGameTest : public ValueTest {
  protected:
    void SetUp() override {
        ValueTest::SetUp();
        // The game needs the value system of the base fixture, so it starts after it and ends
        // before it.
        TestGame_Start();
    }
    void TearDown() override {
        TestGame_End();
        ValueTest::TearDown();
    }
    // A new struct as the games make them.
    static VVObjectBase* NewStruct(RValue* value) {
        VVObjectBase* o = Struct_CreateValue(value);
        Struct_InitObject(value);
        return o;
    }
    // Gives null when the struct itself lacks the member; tests use that to show that a body ran
    // on another object.
    static const RValue* Variable(VVObjectBase* o, const char* name) {
        return o->FindOwnVar(TestGame_VariableId(name));
    }
    static int32_t Row(const char* name) {
        int32_t index;
        Function_Find(name, &index);
        return index;
    }
    // Calls a built-in by name with the values.
    template <class... Args>
    static void Call(const char* name, RValue* result, VVObjectBase* self, Args*... args) {
        // The extra null keeps the array from having no elements when there are no arguments; it
        // is not counted in argc.
        RValue* argv[] = {args..., nullptr};
        // The one object serves as both self and other, so a test through this helper cannot tell
        // the two apart.
        Builtin_Call(self, self, result, static_cast<int32_t>(sizeof...(Args)), Row(name), argv);
    }
};

TEST_F(CompiledGameTest, TheLinkRecordIsBoundByName) {
    // Built-in names such as `x` bind to their built-in rows, the others to user ids.
    for (NameRef** r = g_CodeLink.variableRefs; *r; ++r) {
        const int32_t row = Variable_BuiltIn_Find((*r)->name);
        if (row >= 0)
            EXPECT_EQ((*r)->index, row) << (*r)->name;
        else
            EXPECT_GE((*r)->index, 100000) << (*r)->name;
    }
    EXPECT_EQ(g_CodeLink.functionRefs[0]->index, Row("test_real"));
    EXPECT_EQ(g_CodeLink.functionRefs[1]->index, Row("@@NewLFCObject@@"));
    EXPECT_EQ(g_CodeLink.functionRefs[2]->index, -1); // unresolved, with a warning
    EXPECT_EQ(TestGame_LoadOutput(),
              "WARNING: the compiled game calls no_such_function, which does not exist\n");
    // A script's reference gets 100000 plus its place in the table.
    EXPECT_EQ(g_CodeLink.codeEntries[SCRIPT_TRY].reference->index, 100000 + SCRIPT_TRY);
    EXPECT_EQ(g_CodeLink.codeEntries[SCRIPT_COUNT].reference->index, 0); // the event is no function
    EXPECT_STREQ(Script_GetName(100000 + SCRIPT_TRY), "scr_try");
    // The bare place finds the same name as the full function index; 77 is neither.
    EXPECT_STREQ(Script_GetName(SCRIPT_TRY), "scr_try");
    EXPECT_STREQ(Script_GetName(77), "<undefined>");
    // The lookup goes by the address of the compiled function, not by its name.
    EXPECT_EQ(Script_FindByFunction(lfc_Script_scr_add), Script_Data(SCRIPT_ADD));
    EXPECT_EQ(Script_FindByFunction(nullptr), nullptr);
}

// A second game of the process (after -exit) gets statics of its own scripts, not the first
// game's, which went with its global object.
TEST_F(CompiledGameTest, TheNextGameOfTheProcessMakesItsOwnStatics) {
    // Kept for its address: the object goes with the first game and must not be read after
    // TestGame_End.
    VVObjectBase* first = Script_GetStatics(100000 + SCRIPT_VECTOR);
    ASSERT_NE(first, nullptr);
    TestGame_End();
    TestGame_Start();
    VVObjectBase* second = Script_GetStatics(100000 + SCRIPT_VECTOR);
    EXPECT_NE(second, first);
    // The script's own record holds the new object, so the next request finds it there.
    EXPECT_EQ(second, Script_Data(SCRIPT_VECTOR)->statics);
}

TEST_F(CompiledGameTest, LocalsObjects) {
    // A count of zero or less makes no object.
    EXPECT_EQ(Locals_Create(0), nullptr);
    EXPECT_EQ(Locals_Create(-2), nullptr);
    VVObjectBase* locals = Locals_Create(3);
    ASSERT_NE(locals, nullptr);
    EXPECT_STREQ(locals->className, "Locals");
    EXPECT_EQ(locals->slotCount, 3);
    EXPECT_NE(locals->slots, nullptr);
}

TEST_F(CompiledGameTest, FunctionIndicesCallAsMethods) {
    RValue self{};
    VVObjectBase* s = NewStruct(&self);
    // The result starts as 9, so a call that fails to write it cannot pass for one that gave 5.
    TV two = Real(2), three = Real(3), result = Real(9);
    TV add = Real(100000 + SCRIPT_ADD);
    Compiled_CallMethod(s, s, &result.v, &add.v, &two.v, &three.v);
    EXPECT_EQ(result.v.val, 5);
    // A script reference calls as its index; the script runs with the caller's self.
    TV with = Ref(REF_TAG_SCRIPT, 100000 + SCRIPT_WITH);
    // A target of -1 means the running self, so the loop runs once, on s, and raises its count to
    // 1.
    TV selfTarget = Real(-1);
    Compiled_CallMethod(s, s, &result.v, &with.v, &selfTarget.v);
    EXPECT_EQ(result.v.val, 1);
    EXPECT_EQ(Variable(s, "count")->val, 1);
    // A built-in's row calls its handler.
    TV builtin = Real(Row("test_real"));
    Compiled_CallMethod(s, s, &result.v, &builtin.v, &three.v);
    EXPECT_EQ(result.v.val, 6);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(CompiledGameTest, CallsOfWhatIsNoMethodReport) {
    // The string spells a real script's name and the reference holds a real script's index, but
    // neither counts as a method: strings are not looked up, and the reference's tag is not the
    // script one.
    TV result = Real(9), invalid = Real(100077), text = Str("scr_add"),
       otherRef = Ref(0x01000001, 100000);
    EXPECT_EQ(ScriptError_Of([&] { Compiled_CallMethod(nullptr, nullptr, &result.v, &invalid.v); }),
              "attempting to call invalid function with script index 100077");
    EXPECT_EQ(ScriptError_Of([&] { Compiled_CallMethod(nullptr, nullptr, &result.v, &text.v); }),
              "argument is not a method, unable to call");
    EXPECT_EQ(
        ScriptError_Of([&] { Compiled_CallMethod(nullptr, nullptr, &result.v, &otherRef.v); }),
        "argument is not a method, unable to call");
    // Both reports when errors are swallowed; the result is left as it was.
    g_ErrorSwallow = true;
    Compiled_CallMethod(nullptr, nullptr, &result.v, &invalid.v);
    EXPECT_TRUE(g_ErrorSeen);
    g_ErrorSwallow = false;
    EXPECT_EQ(result.v.val, 9);
}

// A method carries its function and, if given, a bound self that replaces the caller's. Methods
// over one script share that script's statics object as prototype, however they were made.
TEST_F(CompiledGameTest, MethodsOverCompiledScripts) {
    RValue bound{}, caller{};
    VVObjectBase* b = NewStruct(&bound);
    VVObjectBase* c = NewStruct(&caller);
    RValue method{};
    Method_Create(&method, lfc_Script_scr_with, b);
    auto* m = static_cast<CScriptRef*>(method.pObj);
    EXPECT_EQ(m->compiledEntry, lfc_Script_scr_with);
    EXPECT_FALSE(m->flags & OBJECT_FLAG_CONSTRUCTOR);
    // The target -1 is resolved inside the script, after the bound self has taken over, so it
    // means b and not the caller c.
    TV result, selfTarget = Real(-1);
    Compiled_CallMethod(c, c, &result.v, &method, &selfTarget.v);
    EXPECT_EQ(Variable(b, "count")->val, 1); // the bound self ran the body
    EXPECT_EQ(Variable(c, "count"), nullptr);

    // A constructor script's method is constructible, and the script's statics object is the
    // prototype of all its methods.
    RValue vector{}, again{};
    // The two methods are made by different calls to show that both end at the same prototype.
    RValue_MakeMethod(&vector, lfc_Script_Vector, nullptr);
    Method_Create(&again, lfc_Script_Vector, nullptr);
    EXPECT_TRUE(vector.pObj->flags & OBJECT_FLAG_CONSTRUCTOR);
    VVObjectBase* statics = Script_GetStatics(100000 + SCRIPT_VECTOR);
    ASSERT_NE(statics, nullptr);
    EXPECT_EQ(vector.pObj->prototype, statics);
    EXPECT_EQ(again.pObj->prototype, statics);
    EXPECT_STREQ(statics->className, "lfc_Script_Vector");
    // The script inherits from no other, so its statics link straight to the object prototype.
    EXPECT_EQ(statics->prototype, JS_CreateObjectPrototype());
    EXPECT_EQ(Script_GetStatics(100000 + SCRIPT_VECTOR), statics);
    // 99999 lies just below the first script's index and 100077 beyond the last; neither has
    // statics.
    EXPECT_EQ(Script_GetStatics(99999), nullptr);
    EXPECT_EQ(Script_GetStatics(100077), nullptr);
    // A function no script runs keeps the shared method prototype.
    RValue plain{};
    Method_Create(
        &plain, [](VVObjectBase*, VVObjectBase*, RValue* r, int32_t, RValue**) { return r; },
        nullptr);
    EXPECT_EQ(plain.pObj->prototype, ScriptRef_MethodPrototype());
}

TEST_F(CompiledGameTest, ConstructorsBuildStructs) {
    RValue self{};
    VVObjectBase* player = NewStruct(&self);
    // The event constructs a struct and stores it in "hp", so its members x and y prove that the
    // constructor ran on the new object and not on the player.
    lfc_Object_obj_player_Create_0(player, player);
    const RValue* hp = Variable(player, "hp");
    ASSERT_NE(hp, nullptr);
    ASSERT_EQ(hp->Kind(), VALUE_OBJECT);
    EXPECT_EQ(Variable(hp->pObj, "x")->val, 3);
    EXPECT_EQ(Variable(hp->pObj, "y")->val, 4);
    // The frames of the event and the constructor must be gone from the trace once the call
    // returns.
    EXPECT_EQ(g_StackTraceHead, nullptr);
    // The constructor became a global member on first use and is used again afterwards.
    RValue* global = g_GlobalObject->FindVarByName("Vector");
    ASSERT_NE(global, nullptr);
    ASSERT_EQ(global->Kind(), VALUE_OBJECT);
    VVObjectBase* constructor = global->pObj;
    // A second run must find the constructor stored under "Vector" instead of making another.
    lfc_Object_obj_player_Create_0(player, player);
    EXPECT_EQ(g_GlobalObject->FindVarByName("Vector")->pObj, constructor);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(CompiledGameTest, OnlyConstructorsConstruct) {
    // scr_add is a real script but not a constructor, while the unset value is no function at all;
    // the two get different messages.
    TV result, add = Real(100000 + SCRIPT_ADD), unset = Unset();
    EXPECT_EQ(ScriptError_Of([&] { Call("@@NewLFCObject@@", &result.v, nullptr, &add.v); }),
              "target function for 'new' must be a constructor");
    // While errors are swallowed the object is still constructed.
    g_ErrorSwallow = true;
    Call("@@NewLFCObject@@", &result.v, nullptr, &add.v);
    g_ErrorSwallow = false;
    EXPECT_EQ(result.v.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(result.v.pObj->className, "Object");
    EXPECT_EQ(ScriptError_Of([&] { Call("@@NewLFCObject@@", &result.v, nullptr, &unset.v); }),
              "Trying to construct something that isn't a function");
}

// With_Begin enters the first target itself and answers how many there are: 0 when none is found,
// -1 for targets that stand for nothing, such as -4 or undefined. For -2 the caller's other
// becomes self and the caller's self becomes other; the string "-2" does the same, as it is read
// as a number.
TEST_F(CompiledGameTest, WithOverTheTargetsThatExist) {
    RValue a{}, b{}, object{};
    VVObjectBase* self = NewStruct(&a);
    VVObjectBase* other = NewStruct(&b);
    VVObjectBase* target = NewStruct(&object);
    const struct {
        TV target;
        int32_t count;
        VVObjectBase* self;
        VVObjectBase* other;
    } cases[] = {
        {Real(-1), 1, self, self},     {Real(-6), 1, self, self},      {I32(-2), 1, other, self},
        {Real(-4), -1, self, other},   {Real(-5), -1, self, other},    {Real(-7), -1, self, other},
        {Real(-8), 0, self, other},    {Real(-3), 0, self, other},     {Real(3), 0, self, other},
        {I64(100123), 0, self, other}, {Undefined(), -1, self, other}, {Str("-2"), 1, other, self},
    };
    for (const auto& c : cases) {
        // Copies, because With_Begin changes the pointers in place.
        VVObjectBase* s = self;
        VVObjectBase* o = other;
        WithIterator it;
        EXPECT_EQ(With_Begin(&it, &s, &o, &c.target.v), c.count) << c.target.v.val;
        // Without a target the pair stays as it was.
        EXPECT_EQ(s, c.self);
        EXPECT_EQ(o, c.other);
        // The single target was already entered, so there is no next one.
        EXPECT_FALSE(With_Next(&it, &s));
        // Puts back the pair that With_Begin saved in the iterator, also when no target was found.
        With_End(&it, &s, &o);
        EXPECT_EQ(s, self);
        EXPECT_EQ(o, other);
    }
    VVObjectBase* s = self;
    VVObjectBase* o = other;
    WithIterator it;
    EXPECT_EQ(With_Begin(&it, &s, &o, &object), 1);
    // A struct as target becomes self, and the caller's self becomes other.
    EXPECT_EQ(s, target);
    EXPECT_EQ(o, self);
    With_End(&it, &s, &o);
    EXPECT_EQ(ScriptError_Of([&] { With_Begin(&it, &s, &o, &EmptyArray()); }),
              "invalid with reference");
}

TEST_F(CompiledGameTest, AWalkVisitsFromTheLastInstanceToTheFirst) {
    RValue values[4]{};
    VVObjectBase* objects[4];
    for (int i = 0; i < 4; ++i)
        objects[i] = NewStruct(&values[i]);
    // The block a gathered object target leaves: a leading null, then all but the last.
    WithIterator it{objects[0], objects[0], nullptr, nullptr};
    // Slot 0 is not written below: it has to come out of the allocation as null, since that null
    // ends the walk.
    it.instances = static_cast<VVObjectBase**>(MM_ALLOC(sizeof(VVObjectBase*) * 3, true));
    it.instances[1] = objects[1];
    it.instances[2] = objects[2];
    // Starts one past the last slot. Steps go backwards: slot 2, slot 1, then the null in slot 0.
    it.cursor = it.instances + 3;
    // The last instance is not in the block; With_Begin would have made it self already.
    VVObjectBase* self = objects[3];
    VVObjectBase* other = objects[0];
    std::vector<VVObjectBase*> visited{self};
    while (With_Next(&it, &self))
        visited.push_back(self);
    EXPECT_EQ(visited, (std::vector<VVObjectBase*>{objects[3], objects[2], objects[1]}));
    With_End(&it, &self, &other);
    // The end of the walk releases the block and clears the pointer, so the iterator does not keep
    // a stale one.
    EXPECT_EQ(it.instances, nullptr);
    EXPECT_EQ(self, objects[0]);
}

TEST_F(CompiledGameTest, WithInCompiledCode) {
    RValue caller{}, object{};
    VVObjectBase* c = NewStruct(&caller);
    VVObjectBase* target = NewStruct(&object);
    RValue* args[] = {&object};
    TV result;
    // The script's result is the number of times its body ran, and the count goes to the target,
    // not to the caller.
    lfc_Script_scr_with(c, c, &result.v, 1, args);
    EXPECT_EQ(result.v.val, 1);
    EXPECT_EQ(Variable(target, "count")->val, 1);
    EXPECT_EQ(Variable(c, "count"), nullptr);
    // -4 stands for no target, so the body is skipped and the result is 0.
    TV noone = Real(-4);
    args[0] = &noone.v;
    lfc_Script_scr_with(c, c, &result.v, 1, args);
    EXPECT_EQ(result.v.val, 0);
    // self and other come back when the body raises an error.
    VVObjectBase* self = c;
    VVObjectBase* other = c;
    // The loop object lives in the for statement, so the exception destroys it on the way out, and
    // that ends the walk as a normal exit would.
    EXPECT_THROW(
        {
            for (CWithLoop with(&self, &other, &object); with.Next();)
                throw VVLFCException(&object);
        },
        VVLFCException);
    EXPECT_EQ(self, c);
    EXPECT_EQ(other, c);
}

// An error's text opens with the built-in being run, and its struct holds the script's name and
// the trace at the moment of the error. Both come from global state that has to be wound back
// while the exception passes.
TEST_F(CompiledGameTest, ErrorsNameTheBuiltInBeingRunAndTheCallTrace) {
    TV text = Str("abc");
    RValue* args[] = {&text.v};
    TV result;
    try {
        // Hands a string to a script that passes it on to test_real, which wants a number.
        lfc_Script_scr_read_real(nullptr, nullptr, &result.v, 1, args);
        FAIL() << "no error";
    } catch (VVLFCException& e) {
        EXPECT_EQ(ScriptError_Member(&e.value, "message"),
                  "test_real argument 1 incorrect type (string) expecting a Number (VVGR)");
        EXPECT_EQ(ScriptError_Member(&e.value, "script"), "lfc_Script_scr_read_real");
        const RValue* stack = e.value.pObj->FindOwnVar(Variable_FindSlot("stacktrace"));
        // One script was running, so the trace has one line; the built-in adds none.
        ASSERT_EQ(stack->pRefArray->length, 1);
        EXPECT_STREQ(RValue_GetText(stack->pRefArray->Item(0)),
                     "lfc_Script_scr_read_real (line 3)");
    }
    // Without this clean-up the next error would name a built-in and a script that have already
    // ended.
    EXPECT_EQ(g_StackTraceHead, nullptr);
    EXPECT_EQ(g_CurrentBuiltin, nullptr);
    // Called outside a built-in, the reader has no name to give. Position 0 is reported as
    // argument 1, since messages count from one.
    EXPECT_EQ(ScriptError_Of([&] { Arg_GetReal(&text.v, 0); }),
              "Unknown Function argument 1 incorrect type (string) expecting a Number (VVGR)");
}

TEST_F(CompiledGameTest, CompiledCodeCatchesScriptErrors) {
    TV text = Str("abc"), number = Real(2), result;
    RValue* args[] = {&text.v};
    // The script catches the error and returns its message as an ordinary result.
    lfc_Script_scr_try(nullptr, nullptr, &result.v, 1, args);
    EXPECT_EQ(TextOf(&result.v),
              "test_real argument 1 incorrect type (string) expecting a Number (VVGR)");
    // The same script without an error: test_real turns 2 into 4, so the catch part was not
    // entered.
    args[0] = &number.v;
    lfc_Script_scr_try(nullptr, nullptr, &result.v, 1, args);
    EXPECT_EQ(result.v.val, 4);
    EXPECT_EQ(g_StackTraceHead, nullptr);
    // A caught error must not stay marked as having occurred.
    EXPECT_FALSE(Error_GetOccurred());
}

// Gives 10 plus the number of arguments, so a result of 10 shows that it ran and was given none.
void Count(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue*) {
    RValue_SetReal(result, 10 + argc);
}

// Walks through the built-ins that compiled code uses to make arrays, structs and accessors and to
// name instances. The one result value is used again throughout, so each call also has to replace
// what the last one left there.
TEST_F(CompiledGameTest, ScriptObjectBuiltIns) {
    RValue self{};
    VVObjectBase* s = NewStruct(&self);
    TV result, one = Real(1), two = Str("two"), three = Real(3);
    Call("@@NewLFCArray@@", &result.v, s);
    ASSERT_EQ(result.v.Kind(), VALUE_ARRAY);
    EXPECT_EQ(result.v.pRefArray->length, 0);
    Call("@@NewLFCArray@@", &result.v, s, &one.v, &two.v, &three.v);
    ASSERT_EQ(result.v.pRefArray->length, 3);
    EXPECT_EQ(result.v.pRefArray->Item(0)->val, 1);
    EXPECT_EQ(TextOf(result.v.pRefArray->Item(1)), "two");
    // The result is the new array's single owner.
    EXPECT_EQ(result.v.pRefArray->refCount, 1);

    TV a = Str("a"), b = Str("b"), odd = Str("odd");
    // Seven values make three name and value pairs with one left over. The later value for "a"
    // replaces the first, giving 3, and "odd" has no partner, so it adds no member.
    Call("@@NewObject@@", &result.v, s, &a.v, &one.v, &b.v, &two.v, &a.v, &three.v, &odd.v);
    VVObjectBase* made = result.v.pObj;
    EXPECT_EQ(Variable(made, "a")->val, 3);
    EXPECT_EQ(Variable(made, "a")->flags, 7u);
    EXPECT_EQ(TextOf(Variable(made, "b")), "two");
    EXPECT_EQ(Variable(made, "odd"), nullptr);

    // "@@NewProperty@@"(setter, getter).
    RValue getter{}, setter{};
    RValue_SetObject(&getter, JS_CreateBuiltinFunction(Count, 0, false));
    RValue_SetObject(&setter, JS_CreateBuiltinFunction(Count, 1, false));
    // The setter is passed first, but the accessor keeps the getter in slot 0 and the setter in
    // slot 1.
    Call("@@NewProperty@@", &result.v, s, &setter, &getter);
    VVObjectBase* accessor = result.v.pObj;
    EXPECT_EQ(accessor->kind, OBJECT_KIND_SCRIPT_ACCESSOR);
    EXPECT_EQ(accessor->slots[0].pObj, getter.pObj);
    EXPECT_EQ(accessor->slots[0].Kind(), VALUE_ACCESSOR);
    EXPECT_EQ(accessor->slots[1].pObj, setter.pObj);
    TV read;
    // A getter is called without arguments, hence 10.
    Accessor_CallGetter(s, &read.v, &result.v);
    EXPECT_EQ(read.v.val, 10);

    TV target = Real(-1);
    // Both names give s because the helper passes it as self and as other.
    for (const char* name : {"@@This@@", "@@Other@@"}) {
        Call(name, &result.v, s);
        EXPECT_EQ(result.v.pObj, s) << name;
    }
    Call("@@Global@@", &result.v, s);
    EXPECT_EQ(result.v.pObj, g_GlobalObject);
    Call("@@GlobalScope@@", &result.v, s);
    EXPECT_EQ(result.v.pObj, g_GlobalObject);
    // An index of -1 means the running self.
    Call("@@GetInstance@@", &result.v, s, &target.v);
    EXPECT_EQ(result.v.pObj, s);
    // No instance has the index 7. The answer is then an object value with a null pointer, not
    // undefined, so a reader has to check the pointer as well as the kind.
    target.v.val = 7;
    Call("@@GetInstance@@", &result.v, s, &target.v);
    EXPECT_EQ(result.v.Kind(), VALUE_OBJECT);
    EXPECT_EQ(result.v.pObj, nullptr);
    // The two nulls differ in kind: the first is a null value, the second an object value without
    // an object.
    Call("@@Null@@", &result.v, s);
    EXPECT_EQ(result.v.Kind(), VALUE_NULL);
    Call("@@NullObject@@", &result.v, s);
    EXPECT_EQ(result.v.Kind(), VALUE_OBJECT);
    EXPECT_EQ(result.v.pObj, nullptr);
    TV doomed = Str("gone");
    Call("@@delete@@", &result.v, s, &doomed.v);
    EXPECT_EQ(result.v.Kind(), VALUE_UNDEFINED);
    doomed.v.kind = VALUE_UNDEFINED; // the built-in released the caller's reference
}

// Numbers of any width and script references are "number", and unset reads as "undefined". A null
// and an object value without an object are both "object", while kinds with no name of their own,
// such as arrays, get "[[unknown]]".
TEST_F(CompiledGameTest, TypeOf) {
    RValue method{}, structValue{};
    Method_Create(&method, lfc_Script_scr_add, nullptr);
    NewStruct(&structValue);
    const struct {
        TV value;
        const char* name;
    } cases[] = {
        {Real(1), "number"},
        {I64(2), "number"},
        {Ref(REF_TAG_SCRIPT, 3), "number"},
        {Str("s"), "string"},
        {Undefined(), "undefined"},
        {Unset(), "undefined"},
        {TV(VALUE_NULL, 0), "object"},
        {TV(VALUE_OBJECT, 0), "object"},
        {Bool(true), "boolean"},
        {EmptyArray(), "[[unknown]]"},
        {Ptr(nullptr), "[[unknown]]"},
    };
    TV result;
    for (const auto& c : cases) {
        // The cases are const but the call takes plain pointers, hence the cast.
        RValue* args[] = {const_cast<RValue*>(&c.value.v)};
        Builtin_Call(nullptr, nullptr, &result.v, 1, Row("@@typeof@@"), args);
        EXPECT_EQ(TextOf(&result.v), c.name);
    }
    // Methods and structs are both object values, so the kind alone does not settle the name: the
    // object itself has to be looked at.
    for (RValue* v : {&method, &structValue}) {
        RValue* args[] = {v};
        Builtin_Call(nullptr, nullptr, &result.v, 1, Row("@@typeof@@"), args);
        EXPECT_EQ(TextOf(&result.v), v == &method ? "function" : "object");
    }
}

TEST_F(CompiledGameTest, InstanceOfAndNew) {
    RValue structValue{}, method{}, function{}, constructible{};
    VVObjectBase* s = NewStruct(&structValue);
    Method_Create(&method, lfc_Script_scr_add, nullptr);
    // These two differ in the last argument alone, which decides whether "@@new@@" accepts the
    // function.
    RValue_SetObject(&function, JS_CreateBuiltinFunction(Count, 0, false));
    RValue_SetObject(&constructible, JS_CreateBuiltinFunction(Count, 0, true));
    TV result, none(VALUE_OBJECT, 0), number = Real(1);
    // An object value without an object is an instance of nothing: the answer is false, not an
    // error.
    Call("@@instanceof@@", &result.v, s, &none.v, &structValue);
    EXPECT_EQ(result.v.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.v.val, 0);
    EXPECT_EQ(
        ScriptError_Of([&] { Call("@@instanceof@@", &result.v, s, &number.v, &structValue); }),
        "Trying to look for instances of something which isn't an object");
    // The number at the end tells the refusals apart: a struct is no function (2), while a method
    // over a compiled script is refused with (1).
    EXPECT_EQ(
        ScriptError_Of([&] { Call("@@instanceof@@", &result.v, s, &structValue, &structValue); }),
        "Trying to find instances of something which isn't a function (2)");
    EXPECT_EQ(ScriptError_Of([&] { Call("@@instanceof@@", &result.v, s, &method, &structValue); }),
              "Trying to find instances of something which isn't a function (1)");
    // A built-in function has no object prototype in its fixed slot 0.
    EXPECT_EQ(
        ScriptError_Of([&] { Call("@@instanceof@@", &result.v, s, &function, &structValue); }),
        "Left-hand side of instanceof is not an object");

    // Constructing with a built-in function gives a struct of class "Object".
    Call("@@new@@", &result.v, s, &constructible);
    ASSERT_EQ(result.v.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(result.v.pObj->className, "Object");
    // The three refusals go from near to far: a function that cannot construct, an object that is
    // no function, and a number.
    EXPECT_EQ(ScriptError_Of([&] { Call("@@new@@", &result.v, s, &function); }),
              "Trying to construct something that does not have a constructor");
    EXPECT_EQ(ScriptError_Of([&] { Call("@@new@@", &result.v, s, &structValue); }),
              "Trying to construct something that isn't a function");
    EXPECT_EQ(ScriptError_Of([&] { Call("@@new@@", &result.v, s, &number.v); }),
              "Trying to construct something which isn't an object");
}

// A constructor that inherits runs "@@CopyStatic@@" first: its statics object takes the
// parent's as prototype, the parent's made on first need.
TEST_F(CompiledGameTest, AConstructorInheritsItsParentsStatics) {
    TV square = Real(100000 + SCRIPT_SQUARE), made;
    // A single construction is enough to make and link the statics of both scripts.
    Call("@@NewLFCObject@@", &made.v, nullptr, &square.v);
    ASSERT_EQ(made.v.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Variable(made.v.pObj, "x")->val, 1);
    EXPECT_EQ(Variable(made.v.pObj, "y")->val, 2);
    VVObjectBase* squareStatics = Script_GetStatics(100000 + SCRIPT_SQUARE);
    VVObjectBase* shapeStatics = Script_GetStatics(100000 + SCRIPT_SHAPE);
    ASSERT_NE(squareStatics, nullptr);
    EXPECT_STREQ(squareStatics->className, "lfc_Script_Square");
    // Square's statics lead to Shape's and those to the object prototype, so a lookup passes
    // through child, parent and then the common base.
    EXPECT_EQ(squareStatics->prototype, shapeStatics);
    EXPECT_EQ(shapeStatics->prototype, JS_CreateObjectPrototype());
    // Outside a running script, or naming no script, it links nothing.
    TV shape = Real(100000 + SCRIPT_SHAPE), missing = Real(100077), ignored;
    // No script is on the trace here, so there is no constructor whose statics could be linked.
    Call("@@CopyStatic@@", &ignored.v, nullptr, &shape.v);
    EXPECT_EQ(shapeStatics->prototype, JS_CreateObjectPrototype());
    {
        // Puts Shape on the trace as the running script. That leaves the unknown parent index as
        // the one reason why nothing is linked. The frame goes at the end of the block.
        CStackTraceScope trace("lfc_Script_Shape", 1);
        Call("@@CopyStatic@@", &ignored.v, nullptr, &missing.v);
    }
    EXPECT_EQ(shapeStatics->prototype, JS_CreateObjectPrototype());
    EXPECT_EQ(TakeError(), "");
}

// The game sets its unhandled-exception handler by script index, method or undefined; the
// previous handler is the answer. A method the handler made joins the global object container
// only while it is the handler; one the method cache keeps there stays.
TEST_F(CompiledGameTest, TheGameSetsItsUnhandledExceptionHandler) {
    g_ObjectContainer = new GCObjectContainer(); // the loader makes it
    // Looks the object up by address among the container's members.
    auto contained = [](VVObjectBase* o) { return g_ObjectContainer->members->FindPtr(o); };
    TV previous;
    // The script passes its handler as an index, from which a method is made; there was no handler
    // before, so the answer is undefined.
    lfc_Script_scr_set_handler(nullptr, nullptr, &previous.v, 0, nullptr);
    EXPECT_EQ(previous.v.Kind(), VALUE_UNDEFINED);
    ASSERT_TRUE(RValue_IsFunctionObject(&g_UnhandledExceptionHandler));
    auto* byIndex = static_cast<CScriptRef*>(g_UnhandledExceptionHandler.pObj);
    // The stored method must still lead back to the script it was made from.
    EXPECT_EQ(Method_GetFunctionIndex(byIndex), 100000 + SCRIPT_HANDLER);
    EXPECT_TRUE(contained(byIndex));

    RValue method{};
    Method_Create(&method, lfc_Script_scr_add, nullptr);
    // This method was made by the test, so it is stored as it is and not replaced by another.
    Call("exception_unhandled_handler", &previous.v, nullptr, &method);
    EXPECT_EQ(previous.v.pObj, byIndex);
    EXPECT_EQ(g_UnhandledExceptionHandler.pObj, method.pObj);
    EXPECT_TRUE(contained(byIndex)); // still the method cache's
    EXPECT_TRUE(contained(method.pObj));

    TV undefined = Undefined();
    // Undefined removes the handler and still answers with the one that was set.
    Call("exception_unhandled_handler", &previous.v, nullptr, &undefined.v);
    EXPECT_EQ(previous.v.pObj, method.pObj);
    EXPECT_EQ(g_UnhandledExceptionHandler.Kind(), VALUE_UNDEFINED);
    // Unlike the method made from an index, this one has no other reason to stay in the container.
    EXPECT_FALSE(contained(method.pObj));

    // A built-in's row becomes a method of the built-in.
    TV row = Real(Row("test_real"));
    Call("exception_unhandled_handler", &previous.v, nullptr, &row.v);
    ASSERT_TRUE(RValue_IsFunctionObject(&g_UnhandledExceptionHandler));
    EXPECT_EQ(Method_GetFunctionIndex(static_cast<CScriptRef*>(g_UnhandledExceptionHandler.pObj)),
              Row("test_real"));
    // An index without a script, a negative one and a string that merely spells a script's name
    // are all refused; the string gets its own message because it is no index.
    const struct {
        TV argument;
        const char* error;
    } refused[] = {
        {Real(100077), "attempting to call invalid function with script index 100077"},
        {I32(-3), "attempting to call invalid function with script index -3"},
        {Str("scr_handler"), "argument needs to be callable"},
    };
    // A refused argument must leave the present handler in force, so the same object is expected
    // after each failure.
    VVObjectBase* kept = g_UnhandledExceptionHandler.pObj;
    for (const auto& c : refused) {
        EXPECT_EQ(ScriptError_Of([&] {
                      Call("exception_unhandled_handler", &previous.v, nullptr,
                           const_cast<RValue*>(&c.argument.v));
                  }),
                  c.error);
        EXPECT_EQ(g_UnhandledExceptionHandler.pObj, kept);
    }
    // The handler is dropped while the container still exists, since removing it takes the method
    // out of the container.
    Call("exception_unhandled_handler", &previous.v, nullptr, &undefined.v);
    DestroyObject(g_ObjectContainer);
    g_ObjectContainer = nullptr;
}

// The reporter picks its message from the kind of target: an object index that has no instance, a
// special negative target, or an array index out of range recorded beforehand.
TEST_F(CompiledGameTest, VariableReadErrors) {
    TV out;
    int32_t hp = TestGame_VariableId("hp");
    EXPECT_EQ(ScriptError_Of([&] { VM_VariableGetError(3, hp, ARRAY_INDEX_NONE, &out.v); }),
              "Unable to find any instance for object index '3' name '<undefined>'");
    // The message repeats the target, the variable's id and the array index as they were passed.
    EXPECT_EQ(ScriptError_Of([&] { VM_VariableGetError(-7, hp, 2, &out.v); }),
              "Variable Get -7 (" + std::to_string(hp) + ", 2)");
    // Filled by hand, as a failed array read would leave it: 5 appears in the message as the index
    // and 2 as the limit.
    VariableIndexOutOfRange = IndexErrorRecord{1, 5, 0, 2, 0};
    EXPECT_EQ(ScriptError_Of([&] { VM_VariableGetError(-3, hp, 5, &out.v); }),
              "Variable Index [5] out of range [2] - -3." + std::to_string(hp) + "(" +
                  std::to_string(hp) + ",5)");
    // The record is global; left filled, it could turn a later read error into an index error.
    VariableIndexOutOfRange = IndexErrorRecord{};
}

} // namespace
