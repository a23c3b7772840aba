// Event, script and object built-ins on a small compiled game: inherited events through the
// parent chain, events run on demand and posted, calls by function index and method, and the
// object definitions read and changed.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/code_link.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/lib/game/event_builtins.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/room.h"
#include "tests/lib/builtins_game.h"
#include "tests/lib/lib_test_util.h"
#include "tests/support/game_load.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the event functions and scripts of a small game through event dispatch and the built-in
// table. The event functions append lines to g_log, so a test can compare the exact order of runs,
// the object whose code ran and the instance it ran for; ScrAdd stores its arguments and self in
// globals instead. The fixture loads the game through FillLink and makes instances in its own
// room. A test then sets self, calls built-ins by name and checks the log, the result and the
// pending error. Tests with several phases clear g_log between them.
std::vector<std::string> g_log;
// The arguments and self of the last script call.
std::string g_scriptArgs;
VVObjectBase* g_scriptSelf = nullptr;

// Gives -1 for null and for objects that are not instances, such as structs. The kind has to be
// checked before the cast, because only an instance has the id field read here.
int32_t IdOf(VVObjectBase* self) {
    return self && self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->id : -1;
}

// Writes a line such as "grand create o0 i100000". The o number is the object whose event code is
// running, which differs from the instance's own object while an inherited event runs.
void Log(const char* what, VVObjectBase* self) {
    g_log.push_back(std::string(what) + " o" + std::to_string(g_EventObject) + " i" +
                    std::to_string(IdOf(self)));
}

// Runs a built-in from compiled code, as the game's events do.
void CallBuiltin(const char* name, VVObjectBase* self, std::vector<double> numbers) {
    int32_t index = -1;
    Function_Find(name, &index);
    // Sized once and not grown afterwards, so the pointers collected below stay valid during the
    // call.
    std::vector<RValue> values(numbers.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < numbers.size(); ++i) {
        values[i].val = numbers[i];
        values[i].flags = 0;
        values[i].kind = VALUE_REAL;
        pointers.push_back(&values[i]);
    }
    // Zeroed first, because it is freed below whether or not the built-in stored anything in it.
    RValue result{};
    Builtin_Call(self, self, &result, static_cast<int32_t>(numbers.size()), index, pointers.data());
    RValue_Free(&result);
}

void GrandCreate(VVObjectBase* self, VVObjectBase*) { Log("grand create", self); }
void GrandStep(VVObjectBase* self, VVObjectBase*) { Log("grand step", self); }
// Logs on both sides of the inherited call, so the grandparent's line must appear between the two.
void ParentStep(VVObjectBase* self, VVObjectBase* other) {
    Log("parent step", self);
    Script_EventInherited(self, other);
    Log("parent end", self);
}
// Inherits before logging, so the ancestor's line comes first; ChildStep does it the other way
// round.
void ChildCreate(VVObjectBase* self, VVObjectBase* other) {
    Script_EventInherited(self, other);
    Log("child create", self);
}
void ChildStep(VVObjectBase* self, VVObjectBase* other) {
    Log("child step", self);
    Script_EventInherited(self, other);
    Log("child end", self);
}
// Goes through the built-in's registered name, where the parent and child events call
// Script_EventInherited directly. Its object has no parent, so nothing else should be logged.
void OrphanStep(VVObjectBase* self, VVObjectBase*) {
    CallBuiltin("event_inherited", self, {});
    Log("orphan step", self);
}
// This is the code for subtype 10 of EVENT_OTHER and it performs that same event again, so only
// the dispatch depth limit ends the recursion. Logging before the call leaves one line per level
// reached.
void OrphanLoop(VVObjectBase* self, VVObjectBase*) {
    Log("loop", self);
    CallBuiltin("event_perform", self, {EVENT_OTHER, 10});
}
void GrandUser3(VVObjectBase* self, VVObjectBase*) { Log("user 3", self); }
void GrandClose(VVObjectBase* self, VVObjectBase*) { Log("close", self); }

// Records the arguments as comma-separated text and returns the sum of the real ones, so tests can
// check the count and order of arguments apart from the result. With 2 and 3 the text is "2,3" and
// the sum is 5.
RValue* ScrAdd(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    g_scriptSelf = self;
    g_scriptArgs.clear();
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) {
        g_scriptArgs += (i ? "," : "") + Show(args[i]);
        if (args[i]->Kind() == VALUE_REAL) sum += args[i]->val;
    }
    // Releases whatever the result held before its fields are overwritten directly.
    RValue_Free(result);
    result->val = sum;
    result->flags = 0;
    result->kind = VALUE_REAL;
    return result;
}
RValue* ScrTwo(VVObjectBase*, VVObjectBase*, RValue* result, int32_t, RValue**) {
    RValue_SetString(result, "two");
    return result;
}

// The names tie functions to objects and events, so they must match the built game. Gaps matter as
// well: obj_parent has no Create entry, which makes the child's inherited Create pass over it to
// obj_grand. Other_13 and Other_30 are what event_user reaches with 3 and 20. Event entries fill
// the event member and script entries the script member.
CodeEntry g_entries[] = {
    {"lfc_Object_obj_grand_Create_0", {.event = GrandCreate}, nullptr},
    {"lfc_Object_obj_grand_Step_0", {.event = GrandStep}, nullptr},
    {"lfc_Object_obj_parent_Step_0", {.event = ParentStep}, nullptr},
    {"lfc_Object_obj_child_Create_0", {.event = ChildCreate}, nullptr},
    {"lfc_Object_obj_child_Step_0", {.event = ChildStep}, nullptr},
    {"lfc_Object_obj_orphan_Step_0", {.event = OrphanStep}, nullptr},
    {"lfc_Object_obj_orphan_Other_10", {.event = OrphanLoop}, nullptr},
    {"lfc_Object_obj_grand_Other_13", {.event = GrandUser3}, nullptr},
    {"lfc_Object_obj_grand_Other_30", {.event = GrandClose}, nullptr},
    {"lfc_Script_scr_add", {.script = ScrAdd}, nullptr},
    {"lfc_Script_scr_two", {.script = ScrTwo}, nullptr},
};

// Passed to the game load, which calls it to get the table above. The table is static, so the
// pointer handed over stays valid for the whole run.
int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

// The values are object indexes and must follow the order of the objects in the built game; they
// are the o0 to o3 in the log lines.
enum Objects { GRAND, PARENT, CHILD, ORPHAN };

class GameBuiltinsTest : public LibTest {
  protected:
    CRoom room;
    std::vector<CInstance*> instances;

    void SetUp() override {
        LibTest::SetUp();
        // The load registers every built-in, as the runner's does.
        Function_FreeAll();
        g_log.clear();
        ASSERT_TRUE(TestGame_Load(BuiltinsGame_Build(), FillLink));
        Run_SetCurrentRoom(&room);
    }

    void TearDown() override {
        // Cleared first, since it may point at an instance deleted just below or at a struct that
        // a finished test owned.
        self = nullptr;
        for (CInstance* i : instances) {
            // Unlinked before deletion, so the room's active list does not keep a pointer to freed
            // memory.
            room.active.Unlink(i);
            delete i;
        }
        Run_SetCurrentRoom(nullptr);
        ObjectLists_Free();
        DS_FreeAll();
        TestGame_Unload();
        LibTest::TearDown();
    }

    // Ids count up from 100000 in order of creation, so a test's second instance logs as i100001.
    // The instance joins the room, but its Create event is not run: tests perform the events they
    // want. The fixture owns it and deletes it in TearDown.
    CInstance* Make(int32_t object) {
        auto* i =
            new CInstance(0, 0, 100000 + static_cast<int32_t>(instances.size()), object, true);
        room.active.Append(i);
        instances.push_back(i);
        return i;
    }
};

TEST_F(GameBuiltinsTest, InheritedEventsClimbTheParentChain) {
    CInstance* child = Make(CHILD);
    // The parent has no Create: the grandparent's runs, once.
    PerformEventInstance(child, child, EVENT_CREATE, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"grand create o0 i100000",
                                               "child create o2 i100000"}));
    g_log.clear();
    PerformEventInstance(child, child, EVENT_STEP, 0);
    // The current object steps from 2 to 1 to 0 on the way up and is restored as each level
    // returns, which the "parent end o1" and "child end o2" lines prove. The instance id stays the
    // same throughout.
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "child step o2 i100000", "parent step o1 i100000",
                         "grand step o0 i100000", "parent end o1 i100000",
                         "child end o2 i100000"}));
    // The outermost dispatch restores the value that means no event is running.
    EXPECT_EQ(g_EventObject, -1);
    // No parent: the call runs nothing and raises nothing.
    g_log.clear();
    CInstance* orphan = Make(ORPHAN);
    PerformEventInstance(orphan, orphan, EVENT_STEP, 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"orphan step o3 i100001"});
    EXPECT_EQ(TakeError(), "");
    // Outside any event there is no current object.
    self = child;
    Call("event_inherited");
    EXPECT_EQ(TakeError(), "Attempt to dispatch event on non-instance object");
}

TEST_F(GameBuiltinsTest, EventsOnDemand) {
    CInstance* grand = Make(GRAND);
    CInstance* orphan = Make(ORPHAN);
    self = grand;
    Call("event_user", 3);
    // event_user adds 10 to its number, so 3 runs subtype 13 and 20 runs subtype 30.
    Call("event_user", 20);
    Call("event_perform", EVENT_STEP, 0);
    // No code exists for this step subtype, so it adds no line and raises no error.
    Call("event_perform", EVENT_STEP, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"user 3 o0 i100000", "close o0 i100000",
                                               "grand step o0 i100000"}));
    // Another object's event with the caller as self.
    g_log.clear();
    self = orphan;
    Call("event_perform_object", GRAND, EVENT_CREATE, 0);
    // There is no object 99; the call is ignored without an error.
    Call("event_perform_object", 99, EVENT_CREATE, 0);
    EXPECT_EQ(g_log, std::vector<std::string>{"grand create o0 i100001"});
    EXPECT_EQ(TakeError(), "");
    // Nothing for a missing self; an error for a struct.
    self = nullptr;
    Call("event_user", 3);
    EXPECT_EQ(TakeError(), "");
    // Keeps the struct alive while self borrows its raw pointer. The struct is not null, so it
    // gets past the silent case above and is refused for its kind.
    TV plain;
    Struct_CreateValue(&plain.v);
    self = plain.v.pObj;
    Call("event_perform", EVENT_STEP, 0);
    EXPECT_EQ(TakeError(), "Attempt to dispatch event on non-instance object");
}

TEST_F(GameBuiltinsTest, AnEventPerformingItselfStopsAtTheDepthLimit) {
    CInstance* orphan = Make(ORPHAN);
    g_ErrorSwallow = true;
    self = orphan;
    Call("event_perform", EVENT_OTHER, 10);
    EXPECT_TRUE(g_ErrorSeen);
    // Each level that ran logged one line before going deeper, and the dispatch refused at the
    // limit logged none, so the line count equals the limit.
    EXPECT_EQ(g_log.size(), size_t(EVENT_DISPATCH_MAX_DEPTH));
    // The count must return to zero even after a refused dispatch, or later events would start
    // with less depth left.
    EXPECT_EQ(Event_DispatchDepth(), 0);
}

int32_t g_deliveredSubtype = -1;
// Starts at -2, which differs from the -1 that asyncLoad holds before delivery. A callback that
// never ran can so be told from one that ran without a map.
int32_t g_deliveredMap = -2;
// The callback captures nothing, so it reaches the test's local variable through this pointer.
int32_t* g_asyncLoad = nullptr;

TEST_F(GameBuiltinsTest, PostedAsyncEventsCarryTheirMap) {
    // The request list reaches the map module through weak references: this call links it in.
    int32_t map = DsMap_Create(0);
    Call("event_perform_async", 70, map);
    int32_t asyncLoad = -1;
    g_asyncLoad = &asyncLoad;
    // Posting only queues the event; it reaches the callback here, with asyncLoad holding the
    // map's id for the length of the call.
    RequestList_Deliver(&asyncLoad, [](int32_t subtype) {
        g_deliveredSubtype = subtype;
        g_deliveredMap = *g_asyncLoad;
    });
    EXPECT_EQ(g_deliveredSubtype, 70);
    EXPECT_EQ(g_deliveredMap, map);
    // Delivery destroys the map, so the code that posts a map gives it up and must not free it or
    // use it afterwards.
    EXPECT_EQ(Text("ds_exists", map, 1), "false");
}

TEST_F(GameBuiltinsTest, ScriptExecuteCallsBuiltinsByRowAndScriptsByNumber) {
    CInstance* caller = Make(ORPHAN);
    self = caller;
    int32_t row = -1;
    Function_Find("object_get_sprite", &row);
    // A small number is a row in the built-in table; scripts are numbered from 100000. The result
    // 4 is the sprite of obj_grand.
    EXPECT_EQ(Number("script_execute", row, GRAND), 4);
    EXPECT_EQ(Number("script_execute", 100000, 2, 3), 5);
    EXPECT_EQ(g_scriptArgs, "2,3");
    EXPECT_EQ(g_scriptSelf, caller);
    EXPECT_EQ(Text("script_execute", 100001), "'two'");
    // A method bound elsewhere runs with the caller's self.
    TV bound;
    Struct_CreateValue(&bound.v);
    TV method;
    RValue_MakeMethod(&method.v, ScrAdd, bound.v.pObj);
    EXPECT_EQ(Number("script_execute", method, 1), 1);
    EXPECT_EQ(g_scriptSelf, caller);
    // 100002 is the first number after the game's two scripts and Builtin_Count() is the first row
    // after the last built-in, so both upper edges are tested along with a negative number and
    // numbers far out of range.
    for (double missing : {100002.0, -1.0, 500000.0, double(Builtin_Count()), 200000.0}) {
        Call("script_execute", missing);
        EXPECT_EQ(TakeError(), "Trying to execute non-existing script.") << missing;
    }
    // Argument errors inside name the called built-in.
    Call("script_execute", row, -1);
    // A search limited to position 0 tests that the message starts with this text.
    EXPECT_EQ(TakeError().rfind("object_get_sprite argument 1 invalid reference", 0), 0u);
}

TEST_F(GameBuiltinsTest, ScriptExecuteExtTakesArgumentsFromAnArray) {
    // argc is the number of arguments passed to the built-in; with fewer than four, the unused
    // offset or count of the row has no effect.
    struct Case {
        int32_t argc;
        int offset, count;
        const char* args;
        const char* error;
    };
    TV five = Arr(0, 1, 2, 3, 4);
    // An offset equal to the length, 5, is valid and passes nothing, while 6 and -1 raise an error
    // and the script does not run. A count of 10 is cut to the five elements present, and -3 from
    // offset 1 passes none.
    const Case cases[] = {
        {3, 2, 0, "2,3,4", ""},
        {3, 5, 0, "", ""},
        {3, 6, 0, "-", "array base offset 6 is out of range 0..5"},
        {3, -1, 0, "-", "array base offset -1 is out of range 0..5"},
        {4, 0, 10, "0,1,2,3,4", ""},
        {4, 1, 2, "1,2", ""},
        {4, 1, -3, "", ""},
        {2, 0, 0, "0,1,2,3,4", ""},
    };
    for (const Case& c : cases) {
        // A marker that ScrAdd cannot leave behind when it runs without arguments: "-" means the
        // script never ran, an empty string that it ran with none.
        g_scriptArgs = "-";
        if (c.argc == 2) Call("script_execute_ext", 100000, five);
        if (c.argc == 3) Call("script_execute_ext", 100000, five, c.offset);
        if (c.argc == 4) Call("script_execute_ext", 100000, five, c.offset, c.count);
        EXPECT_EQ(g_scriptArgs, c.args) << c.offset << " " << c.count;
        EXPECT_EQ(TakeError(), c.error) << c.offset << " " << c.count;
    }
    g_scriptArgs = "-";
    // Without an array the script still runs, with no arguments.
    Call("script_execute_ext", 100000);
    EXPECT_EQ(g_scriptArgs, "");
    Call("script_execute_ext", 100000, 5);
    EXPECT_EQ(TakeError(), "script_execute_ext : argument 2 is not an array");
    // With an offset given, a value that is not an array counts as having length 0, so the error
    // concerns the range and not the type.
    Call("script_execute_ext", 100000, 5, 1);
    EXPECT_EQ(TakeError(), "array base offset 1 is out of range 0..0");
    // A built-in's argument errors keep naming script_execute_ext.
    int32_t row = -1;
    Function_Find("object_get_sprite", &row);
    Call("script_execute_ext", row, Arr(-1));
    EXPECT_EQ(TakeError().rfind("script_execute_ext argument 1 invalid reference", 0), 0u);
}

TEST_F(GameBuiltinsTest, ScriptExistenceAndNames) {
    struct Exists {
        TV value;
        double answer;
    };
    TV method;
    RValue_MakeMethod(&method.v, ScrAdd, nullptr);
    // Small numbers are taken as script indexes here, not as built-in rows: with two scripts, 0
    // exists and 2 does not. The same scripts also answer to 100000 and 100001, and a script
    // reference works too.
    const Exists exists[] = {{Real(0), 1},      {Real(100000), 1}, {Real(100001), 1},
                             {Real(2), 0},      {Real(100002), 0}, {Real(-1), 0},
                             {Undefined(), 0}, {Ref(REF_TAG_SCRIPT, 1), 1}};
    for (const Exists& e : exists)
        EXPECT_EQ(Number("script_exists", e.value), e.answer) << Show(e.value);
    // A method value is not counted as an existing script, and asking about one raises no error.
    EXPECT_EQ(Number("script_exists", method), 0);
    EXPECT_EQ(TakeError(), "");

    int32_t row = -1;
    Function_Find("object_exists", &row);
    struct Name {
        TV value;
        const char* name;
    };
    // A script number out of range gives <undefined>, while a row past the end of the built-in
    // table gives <unknown>.
    const Name names[] = {
        {Real(100000), "'scr_add'"},   {Real(100001), "'scr_two'"},
        {Real(100005), "'<undefined>'"}, {Real(-1), "'<undefined>'"},
        {Real(row), "'object_exists'"}, {Real(Builtin_Count()), "'<unknown>'"},
    };
    for (const Name& n : names)
        EXPECT_EQ(Text("script_get_name", n.value), n.name) << Show(n.value);
    EXPECT_EQ(Text("script_get_name", method), "'lfc_Script_scr_add'");
    TV builtinMethod;
    RValue_MakeMethod(&builtinMethod.v, ScrTwo, nullptr);
    EXPECT_EQ(Text("script_get_name", builtinMethod), "'scr_two'");
    Call("script_get_name", Arr(1));
    EXPECT_EQ(TakeError(), "unhandled type for JS_IsCallable 2");
}

TEST_F(GameBuiltinsTest, ObjectDefinitionsReadAndChanged) {
    EXPECT_EQ(Text("object_exists", GRAND), "true");
    // Asking whether an object exists accepts bad indexes and even undefined without raising an
    // error, unlike the getters tested further down.
    for (const TV& missing : {Real(-1), Real(99), Undefined()})
        EXPECT_EQ(Text("object_exists", missing), "false") << Show(missing);
    EXPECT_EQ(TakeError(), "");
    struct Getter {
        const char* name;
        int object;
        const char* shown;
    };
    const Getter getters[] = {
        {"object_get_name", GRAND, "'obj_grand'"},   {"object_get_name", 99, "'<undefined>'"},
        {"object_get_sprite", GRAND, "4"},           {"object_get_sprite", CHILD, "-1"},
        {"object_get_mask", GRAND, "2"},             {"object_get_solid", GRAND, "1"},
        {"object_get_visible", PARENT, "0"},         {"object_get_visible", GRAND, "1"},
        {"object_get_persistent", GRAND, "1"},       {"object_get_persistent", ORPHAN, "0"},
        {"object_get_physics", GRAND, "1"},          {"object_get_physics", CHILD, "0"},
    };
    for (const Getter& g : getters)
        EXPECT_EQ(Text(g.name, g.object), g.shown) << g.name << " " << g.object;

    const RValue* parent = Call("object_get_parent", CHILD);
    EXPECT_EQ(parent->Kind(), VALUE_REF);
    // A reference keeps its type tag in the upper 32 bits and the index in the lower 32. The low
    // half is 1 for obj_parent; for an object without a parent it is 0xFFFFFFFF, which is -1 as a
    // 32-bit number.
    EXPECT_EQ(parent->v64, int64_t{0x1000000} << 32 | 1);
    parent = Call("object_get_parent", GRAND);
    EXPECT_EQ(parent->Kind(), VALUE_REF);
    EXPECT_EQ(parent->v64, int64_t{0x1000000} << 32 | 0xFFFFFFFF);

    struct Ancestor {
        int child, ancestor;
        double answer;
    };
    // The whole chain is searched, so the grandparent counts, but an object is not its own
    // ancestor and the relation does not hold in reverse.
    const Ancestor ancestors[] = {{CHILD, PARENT, 1}, {CHILD, GRAND, 1}, {PARENT, GRAND, 1},
                                  {CHILD, CHILD, 0},  {GRAND, CHILD, 0}, {ORPHAN, GRAND, 0}};
    for (const Ancestor& a : ancestors)
        EXPECT_EQ(Number("object_is_ancestor", a.child, a.ancestor), a.answer)
            << a.child << " " << a.ancestor;

    Call("object_set_sprite", ORPHAN, 9);
    Call("object_set_mask", ORPHAN, -1);
    Call("object_set_solid", ORPHAN, Bool(true));
    Call("object_set_visible", ORPHAN, 0);
    // The setters get their arguments in mixed forms: plain numbers, a bool, and here an object
    // reference with a numeric string. The getters below must read all of them back as numbers.
    Call("object_set_persistent", Ref(0x1000000, ORPHAN), "1");
    EXPECT_EQ(Number("object_get_sprite", ORPHAN), 9);
    EXPECT_EQ(Number("object_get_mask", ORPHAN), -1);
    EXPECT_EQ(Number("object_get_solid", ORPHAN), 1);
    EXPECT_EQ(Number("object_get_visible", ORPHAN), 0);
    EXPECT_EQ(Number("object_get_persistent", ORPHAN), 1);
    EXPECT_EQ(TakeError(), "");

    Call("object_get_sprite", -1);
    EXPECT_EQ(TakeError(), "object_get_sprite argument 1 invalid reference to (object) - "
                           "requested -1 max is " + std::to_string(g_ObjectNumber));
    Call("object_is_ancestor", CHILD, 99);
    EXPECT_NE(TakeError(), "");
    // A value of the wrong type gets a different message from an index out of range.
    Call("object_get_mask", Undefined());
    EXPECT_EQ(TakeError(), "object_get_mask argument 1 incorrect type (undefined) expecting a "
                           "object");
}

} // namespace
