// The variable, struct and static built-ins and variable_clone on structs, arrays, methods,
// instances of a room and the global object of the test game.
#include "runner/code/compiled/method_call.h"
#include "runner/code/objects/script_statics.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/lib/variables/variable_builtins.h"
#include "runner/run/rooms/room.h"
#include "tests/code/test_game.h"
#include "tests/lib/lib_test_util.h"

#include <string>
#include <vector>

namespace {

// One entry per Recorder call, in call order, with the arguments written as "(a, b)". SetUp
// empties it, so a test sees its own calls only.
std::vector<std::string> g_calls;

// Stands in for a script function as a callback. It leaves the result value untouched and ignores
// both object arguments, so tests can judge only the arguments and the order of calls.
void Recorder(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    std::string text = "(";
    for (int32_t i = 0; i < argc; ++i)
        text += (i ? ", " : "") + Show(&args[i]);
    g_calls.push_back(text + ")");
}

// Shared storage behind both registered built-ins, "x" and "debug_mode". A test can therefore tell
// whether an access went through the accessors or landed in an object's own variables.
double g_x = 0;
// The stored number is cut to an integer on reading, so tests should use whole values.
bool GetX(VVObjectBase*, int32_t, RValue* out) {
    RValue_SetReal(out, static_cast<int32_t>(g_x));
    return true;
}
bool SetX(VVObjectBase*, int32_t, const RValue* value) {
    g_x = value->val;
    return true;
}

TV ObjectValue(VVObjectBase* o) {
    return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(o));
}

// Sets up a small game world in which the order of registration and of teardown matters. Instances
// created through AddInstance belong to the fixture, which takes them out of the room and the id
// map before it frees them.
class VariablesTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        TestGame_Start();
        Variable_BuiltIn_Clear();
        Variable_BuiltIn_Add("x", GetX, SetX);
        // The count is taken between the two registrations on purpose: "x" falls inside the
        // instance built-ins and "debug_mode" outside them. Moving this line would change what the
        // global variable test checks.
        instanceBuiltinCount = builtinVariableCount;
        Variable_BuiltIn_Add("debug_mode", GetX, SetX);
        // A loaded game's global object holds variables from the start.
        g_GlobalObject->GetMapVar(Variable_GetIdOrAdd("game_seed"));
        recorder = AddFunction("test_recorder", Recorder);
        g_calls.clear();
        g_x = 0;
    }
    void TearDown() override {
        for (CInstance* i : instances) {
            // Mirrors AddInstance, which never put deactivated instances in the active list. The
            // rest must be unlinked before the delete, or the list would keep a dangling pointer.
            if (!i->IsDeactivated()) room.active.Unlink(i);
            Instance_IdMapRemove(i->id);
            delete i;
        }
        // The room is a member of this fixture and dies with it, so the current room must not go
        // on pointing to it.
        Run_SetCurrentRoom(nullptr);
        Variable_BuiltIn_Clear();
        TestGame_End();
        LibTest::TearDown();
    }

    static TV NewStruct() {
        RValue v{};
        Struct_CreateValue(&v);
        Struct_InitObject(&v);
        return ObjectValue(v.pObj);
    }
    // An instance in the current room unless deactivated, with the flags.
    CInstance* AddInstance(uint32_t flags = 0) {
        // The id grows with the number of instances made so far, giving 100100, 100101 and so on
        // within one test.
        auto* i = new CInstance(0, 0, 100100 + static_cast<int32_t>(instances.size()), -1, false);
        i->SetFlag(flags, flags != 0);
        Instance_IdMapAdd(i);
        // A deactivated instance is entered in the id map alone. A dead one still joins the active
        // list, so code that walks the room has to skip it by its flag.
        if (!(flags & INSTANCE_FLAG_DEACTIVATED)) room.active.Append(i);
        Run_SetCurrentRoom(&room);
        instances.push_back(i);
        return i;
    }
    std::string Names(const TV& target) { return Text("variable_struct_get_names", target); }

    TV recorder;
    CRoom room;
    std::vector<CInstance*> instances;
};

TEST_F(VariablesTest, StructMembersByNameAndByHash) {
    TV s = NewStruct();
    for (const char* name : {"c", "a", "b"})
        Call("struct_set", s, name, 1);
    // Storing undefined in an existing member doesn't remove it: "a" still exists below and the
    // count stays at 3.
    Call("variable_struct_set", s, "a", Undefined());
    // The names come in the map's bucket order, and struct_foreach visits in the same order.
    std::vector<std::string> expected;
    // Reads the order from the map itself, so the test doesn't depend on how the names happen to
    // hash.
    for (auto& e : *s.v.pObj->variables)
        expected.push_back(std::string("'") + Variable_GetName(0, e.key) + "'");
    std::string list = "[";
    for (size_t i = 0; i < expected.size(); ++i)
        list += (i ? ", " : "") + expected[i];
    EXPECT_EQ(Names(s), list + "]");
    Call("struct_foreach", s, recorder);
    ASSERT_EQ(g_calls.size(), 3u);
    // Cuts the first argument out of the recorded text: in "('c', 1)" the three characters after
    // the bracket are 'c' with its quotes. This works for one-letter names only.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(g_calls[i].substr(1, 3), expected[i]);
    EXPECT_EQ(Text("struct_names_count", s), "3");

    struct Case {
        const char* name;
        const char* exists;
        const char* value;
    };
    // "a" and "zz_never_used" both read as undefined, and only the exists call tells them apart.
    // "x" is a registered built-in, yet a plain struct doesn't expose it.
    const Case cases[] = {
        {"a", "true", "undefined"},
        {"b", "true", "1"},
        {"zz_never_used", "false", "undefined"},
        {"x", "false", "undefined"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text("variable_struct_exists", s, c.name), c.exists) << c.name;
        EXPECT_EQ(Text("struct_get", s, c.name), c.value) << c.name;
        // The lookups by hash must agree with those by name for present and absent members alike.
        double hash = Number("variable_get_hash", c.name);
        EXPECT_EQ(Text("struct_get_from_hash", s, hash), c.value) << c.name;
        EXPECT_EQ(Text("struct_exists_from_hash", s, hash), c.exists) << c.name;
    }
    EXPECT_EQ(Text("struct_exists_from_hash", s, -1), "false");
    EXPECT_EQ(Number("variable_get_hash", "@@Dispose@@"), -1);
    // Asking for the hash of an unknown name registers it: the slot lookup then finds the same
    // number, and a value stored under that number is readable by name.
    double fresh = Number("variable_get_hash", "never_named_before");
    EXPECT_GE(fresh, 100000);
    EXPECT_EQ(Variable_LookupSlot(nullptr, "never_named_before"), fresh);
    Call("struct_set_from_hash", s, fresh, 9);
    EXPECT_EQ(Text("struct_get", s, "never_named_before"), "9");

    Call("struct_remove", s, "b");
    Call("struct_remove_from_hash", s, fresh);
    // Removing a member that isn't there is silent, as the error check at the end confirms.
    Call("variable_struct_remove", s, "no_such");
    EXPECT_EQ(Text("struct_exists", s, "b"), "false");
    // The struct held c, a and b plus the fresh name, four in all; the two successful removals
    // leave c and a.
    EXPECT_EQ(Text("struct_names_count", s), "2");
    TV c = Str("c");
    Script_StructRemove(nullptr, nullptr, &s.v, &c.v);
    EXPECT_EQ(Text("struct_names_count", s), "1");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VariablesTest, SetChecksTheNameFirstAndPreAndPostAnswerTheirValue) {
    struct Case {
        const char* builtin;
        const char* name;
        const char* error;
    };
    // All of these use target -4, which names nothing, so an error can come only from the name
    // check running before the target is resolved. A single leading @ is allowed.
    const Case cases[] = {
        {"variable_struct_set", "@@hidden",
         "illegal to use internal names (names that start with @@)"},
        {"variable_struct_set", "", "variable_struct_set: illegal to use empty names"},
        {"variable_struct_set_pre", "", "illegal to use empty names"},
        {"variable_struct_set_post", "", "variable_struct_set: illegal to use empty names"},
        {"struct_set", "@single", ""},
    };
    for (const Case& c : cases) {
        Call(c.builtin, -4, c.name, 1);
        EXPECT_EQ(TakeError(), c.error) << c.builtin << " '" << c.name << "'";
    }
    TV s = NewStruct();
    TV empty = Str(""), hp = Str("hp"), one = Real(1), three = Real(3);
    // The direct entry must report an empty name with the same text as the built-in.
    EXPECT_EQ(ScriptError_Of([&] { Script_StructSet(nullptr, nullptr, &s.v, &empty.v, &one.v); }),
              "variable_struct_set: illegal to use empty names");
    Script_StructSet(nullptr, nullptr, &s.v, &hp.v, &three.v);
    // The post form stores 4 but answers the earlier 3, while the pre form stores 5 and answers 5.
    // For a member that didn't exist yet, the post form answers undefined.
    EXPECT_EQ(Text("variable_struct_set_post", s, "hp", 4), "3");
    EXPECT_EQ(Text("variable_struct_set_pre", s, "hp", 5), "5");
    EXPECT_EQ(Text("variable_struct_set_post", s, "fresh", 1), "undefined");
    EXPECT_EQ(Text("struct_get", s, "hp"), "5");
}

TEST_F(VariablesTest, TargetsThatNameNothingAndInstances) {
    EXPECT_EQ(Text("variable_instance_get", -4, "hp"), "undefined");
    // The count for a missing target is -1, which keeps it distinct from an existing target
    // without variables.
    EXPECT_EQ(Text("variable_instance_names_count", -4), "-1");
    EXPECT_EQ(Text("variable_instance_get_names", -4), "[]");
    EXPECT_EQ(Text("variable_instance_exists", -4, "hp"), "false");
    // Writing to a target that names nothing is dropped without an error.
    Call("variable_instance_set", -4, "hp", 1);
    EXPECT_EQ(TakeError(), "");

    CInstance* dead = AddInstance(INSTANCE_FLAG_DEAD);
    CInstance* asleep = AddInstance(INSTANCE_FLAG_DEACTIVATED);
    CInstance* live = AddInstance();
    // Each name is written to one instance alone, so a true answer for -3 below would show which
    // instance had been visited. Only the live one may be found.
    Call("variable_instance_set", dead->id, "only_dead", 1);
    Call("variable_instance_set", asleep->id, "only_asleep", 1);
    Call("variable_instance_set", live->id, "hp", 7);
    EXPECT_EQ(Text("variable_instance_get", live->id, "hp"), "7");
    EXPECT_EQ(Text("variable_instance_exists", -3, "hp"), "true");
    EXPECT_EQ(Text("variable_instance_exists", -3, "only_dead"), "false");
    EXPECT_EQ(Text("variable_instance_exists", -3, "only_asleep"), "false");
    EXPECT_EQ(Text("variable_instance_names_count", ObjectValue(live)), "1");
    // An instance's built-ins are served by its getters and setters, and not listed.
    Call("variable_instance_set", live->id, "x", 12);
    // The write went through SetX and not into the instance's own variables, which is why the name
    // list below holds just 'hp'.
    EXPECT_EQ(g_x, 12);
    EXPECT_EQ(Text("variable_instance_get", live->id, "x"), "12");
    EXPECT_EQ(Text("variable_instance_get_names", live->id), "['hp']");
}

TEST_F(VariablesTest, GlobalVariables) {
    Call("variable_global_set", "score", 10);
    EXPECT_EQ(Text("variable_global_get", "score"), "10");
    EXPECT_EQ(Text("variable_global_exists", "score"), "true");
    EXPECT_EQ(Text("variable_global_exists", "never_set_anywhere"), "false");
    // Instance built-ins are neither read nor written on the global object.
    g_x = 4;
    Call("variable_global_set", "x", 99);
    // The write to "x" on the global object must bypass SetX, so the 4 stored directly beforehand
    // survives.
    EXPECT_EQ(g_x, 4);
    EXPECT_EQ(Text("variable_global_get", "x"), "undefined");
    EXPECT_EQ(Text("variable_global_exists", "x"), "false");
    // Registered after the instance built-ins, this one is reachable on the global object.
    Call("variable_global_set", "debug_mode", 3);
    EXPECT_EQ(Text("variable_global_get", "debug_mode"), "3");
    // The struct functions accept -5 as the global object.
    EXPECT_EQ(Text("variable_struct_get", -5, "score"), "10");
}

TEST_F(VariablesTest, StaticsAndForeachErrors) {
    TV base = NewStruct();
    TV derived = NewStruct();
    TV other = NewStruct();
    Call("static_set", derived, base);
    EXPECT_EQ(Call("static_get", derived)->pObj, base.v.pObj);
    // derived already points to base, so this link would close a ring and a walk along the
    // prototypes would never end. The call must fail and leave base unchanged.
    Call("static_set", base, derived);
    EXPECT_EQ(TakeError(), "static_set :: infinite loop detected, unable to set");
    EXPECT_NE(base.v.pObj->prototype, derived.v.pObj);
    // The shortest ring, an object as its own prototype, is refused in the same way.
    Call("static_set", derived, derived);
    EXPECT_EQ(TakeError(), "static_set :: infinite loop detected, unable to set");
    Call("static_set", other, 5);
    EXPECT_EQ(TakeError(), "static_set argument 2 incorrect type (number) needs to be a struct");

    // A script's statics are one shared object, whether reached directly, by the script's index or
    // through a method made from that script.
    VVObjectBase* statics = Script_GetStatics(100000 + SCRIPT_VECTOR);
    EXPECT_EQ(Call("static_get", 100000 + SCRIPT_VECTOR)->pObj, statics);
    const RValue* m = Call("method", Undefined(), 100000 + SCRIPT_VECTOR);
    EXPECT_EQ(Call("static_get", ObjectValue(m->pObj))->pObj, statics);
    EXPECT_EQ(Text("static_get", 5), "undefined");

    Call("struct_foreach", 5, recorder);
    EXPECT_EQ(TakeError(), "struct_foreach :: argument 0 should be of type struct");
    Call("struct_foreach", base, "text");
    EXPECT_EQ(TakeError(), "struct_foreach :: argument 1 is neither a method or a function");
}

TEST_F(VariablesTest, CloneCopiesEachReachedValueOnceAndRebindsMethods) {
    TV s = NewStruct();
    TV shared = Arr(1, 2);
    Call("struct_set", s, "first", shared);
    Call("struct_set", s, "second", shared);
    // A reference to itself: cloning ends only if the copy is remembered before its members are
    // followed.
    Call("struct_set", s, "me", s);
    TV bound;
    // Two methods over the same function, one bound to the struct being cloned and one, further
    // down, to an instance outside it. They separate the two rebinding cases.
    RValue_CopyInto(&bound.v, Call("method", s, recorder));
    Call("struct_set", s, "act", bound);
    CInstance* self = AddInstance();
    TV onInstance;
    RValue_CopyInto(&onInstance.v, Call("method", ObjectValue(self), recorder));
    Call("struct_set", s, "actInstance", onInstance);

    const RValue* c = Call("variable_clone", s);
    ASSERT_EQ(c->Kind(), VALUE_OBJECT);
    VVObjectBase* copy = c->pObj;
    ASSERT_NE(copy, s.v.pObj);
    TV copyValue = ObjectValue(copy);
    const RValue* first = Call("struct_get", copyValue, "first");
    const RValue* second = Call("struct_get", copyValue, "second");
    EXPECT_NE(first->pRefArray, shared.v.pRefArray);
    // Both members held one array, so both must hold one new array. Copying per member would break
    // that sharing.
    EXPECT_EQ(first->pRefArray, second->pRefArray);
    EXPECT_EQ(Show(first), "[1, 2]");
    EXPECT_EQ(Call("struct_get", copyValue, "me")->pObj, copy);
    const RValue* act = Call("struct_get", copyValue, "act");
    EXPECT_NE(act->pObj, bound.v.pObj);
    // The bound struct was itself cloned, so the copied method follows it to the copy. The source
    // method keeps its old self.
    EXPECT_EQ(Call("method_get_self", ObjectValue(act->pObj))->pObj, copy);
    EXPECT_EQ(Call("method_get_self", bound)->pObj, s.v.pObj);
    const RValue* actInstance = Call("struct_get", copyValue, "actInstance");
    // An instance isn't cloned, so the method stays bound to it, and its self is answered as the
    // instance id.
    EXPECT_EQ(Text("method_get_self", ObjectValue(actInstance->pObj)), std::to_string(self->id));

    // Depth 1 shares what is nested; depth 0 or below gives the value itself.
    const RValue* shallow = Call("variable_clone", s, 1);
    // At depth 1 the outer struct is new, but its array is still the source's, so a change to that
    // array shows in both.
    EXPECT_NE(shallow->pObj, s.v.pObj);
    EXPECT_EQ(Call("struct_get", ObjectValue(shallow->pObj), "first")->pRefArray,
              shared.v.pRefArray);
    EXPECT_EQ(Call("variable_clone", s, 0)->pObj, s.v.pObj);
    EXPECT_EQ(Call("variable_clone", s, -3)->pObj, s.v.pObj);
    TV nested = Arr(shared, 3);
    const RValue* arrayCopy = Call("variable_clone", nested);
    EXPECT_NE(arrayCopy->pRefArray, nested.v.pRefArray);
    // Without a depth argument the copy reaches into nested arrays too.
    EXPECT_NE(arrayCopy->pRefArray->Item(0)->pRefArray, shared.v.pRefArray);
    EXPECT_EQ(Show(arrayCopy), "[[1, 2], 3]");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VariablesTest, CloneOfInstancesStaticsAndMethods) {
    CInstance* self = AddInstance();
    // An instance comes back as itself, with a console notice and not a script error, so the
    // caller still shares the live object.
    EXPECT_EQ(Call("variable_clone", ObjectValue(self))->pObj, self);
    EXPECT_EQ(console.text, "variable_clone(): Trying to clone unsupported object type - object "
                            "will only be shallow copied\n");
    Call("variable_clone", ObjectValue(ScriptRef_MethodPrototype()));
    EXPECT_EQ(TakeError(), "variable_clone(): Unable to clone a static structure");
    Call("variable_clone", Unset());
    EXPECT_EQ(TakeError(), "HASH argument is unset");

    const RValue* m = Call("method", Undefined(), 100000 + SCRIPT_VECTOR);
    // A method passed directly, unlike one found inside a struct, is cloned as a plain struct. It
    // keeps the class name and prototype but is no longer recognised as a method.
    const RValue* c = Call("variable_clone", ObjectValue(m->pObj));
    ASSERT_EQ(c->Kind(), VALUE_OBJECT);
    EXPECT_EQ(c->pObj->kind, OBJECT_KIND_STRUCT);
    EXPECT_STREQ(c->pObj->className, "method");
    EXPECT_EQ(c->pObj->prototype, m->pObj->prototype);
    EXPECT_EQ(Text("is_method", ObjectValue(c->pObj)), "false");
    EXPECT_EQ(Text("variable_clone", 5), "5");
}

} // namespace
