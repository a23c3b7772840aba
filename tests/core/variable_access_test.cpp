// Variable reads and writes of objects and of the global object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "object_test_util.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/objects/property.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "tests/support/error_capture.h"
#include "tests/support/error_text.h"
#include "tests/support/script_error.h"

namespace {

// Both x and room_speed read and write this one number, so a test can tell from it whether a
// built-in setter ran.
double g_x = 0;

bool GetX(VVObjectBase*, int32_t, RValue* out) {
    // Only the whole part is returned: with g_x at 2.5, a read would give 2.
    RValue_SetReal(out, static_cast<int32_t>(g_x));
    return true;
}
bool SetX(VVObjectBase*, int32_t, const RValue* value) {
    g_x = value->val;
    return true;
}
bool GetId(VVObjectBase*, int32_t, RValue* out) {
    RValue_SetReal(out, 100001);
    return true;
}

struct VariableAccess : ::testing::Test {
    void SetUp() override {
        Variable_BuiltIn_Clear();
        Variable_BuiltIn_Add("x", GetX, SetX);
        // The null setter makes this built-in read-only.
        Variable_BuiltIn_Add("id", GetId, nullptr);
        // Ids follow the order of adding: x is 0, id is 1 and room_speed is 2. Taking the count
        // here makes it 2, so room_speed is a built-in but not one of an instance.
        instanceBuiltinCount = builtinVariableCount;
        Variable_BuiltIn_Add("room_speed", GetX, SetX);
        Variable_ResetNameTables(0, 0);
        ErrorCapture_Reset();
        // Objects made here are new: a reused one keeps its emptied variable map.
        VVObjectBase::FreeReuseLists();
    }
    void TearDown() override {
        // Objects are destroyed in the order they were added, so the owner of an array must be
        // added after the object that holds the array.
        for (VVObjectBase* o : objects) DestroyObject(o);
        Variable_BuiltIn_Clear();
        ErrorCapture_Reset();
    }
    VVObjectBase* Make(int32_t kind) {
        // The object is recorded at once so that TearDown destroys it; tests must not destroy it
        // themselves.
        objects.push_back(VVObjectBase::Alloc(0, VALUE_UNSET, kind, false));
        return objects.back();
    }
    std::vector<VVObjectBase*> objects;
};

TEST_F(VariableAccess, AMissingVariableIsCreatedAsAnArrayOnlyWhenPreparingToWrite) {
    VVObjectBase* s = Make(OBJECT_KIND_STRUCT);
    int32_t id = Variable_GetIdOrAdd("list");
    RValue out{};
    // A value is put in first, so that the check for unset below proves that a failed read clears
    // the output.
    RValue_SetReal(&out, 3);
    EXPECT_FALSE(Variable_GetFromObject(s, id, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(VALUE_UNSET));
    // A plain read must not leave a cell behind for the missing variable.
    EXPECT_EQ(s->FindOwnVar(id), nullptr);

    // With the last two arguments true, the missing variable becomes an array long enough for the
    // index: index 0 gives length 1.
    EXPECT_TRUE(Variable_GetFromObject(s, id, 0, &out, true, true));
    const RValue* cell = s->FindOwnVar(id);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(cell->pRefArray->length, 1);
    EXPECT_EQ(out.Kind(), static_cast<uint32_t>(VALUE_PTR));
    // The output is the address of the item inside the array rather than a copy, so the caller can
    // write through it.
    EXPECT_EQ(out.ptr, cell->pRefArray->items);
    objects.push_back(cell->pRefArray->owner);  // after the object that holds it
}

TEST_F(VariableAccess, ReadsFollowThePrototypeChain) {
    VVObjectBase* base = Make(OBJECT_KIND_STRUCT);
    VVObjectBase* s = Make(OBJECT_KIND_STRUCT);
    s->prototype = base;
    int32_t id = Variable_GetIdOrAdd("speed");
    // GetMapVar makes the cell on base only, so the value can reach s through its prototype alone.
    RValue_SetReal(base->GetMapVar(id), 4);
    RValue out{};
    EXPECT_TRUE(Variable_GetFromObject(s, id, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 4);
    // Finding the value on the prototype must not copy it into the object that was asked.
    EXPECT_EQ(s->FindOwnVar(id), nullptr);
    EXPECT_EQ(CurrentVariableOwner, nullptr);
}

TEST_F(VariableAccess, AReadEndedByAnErrorLeavesNoOwnerBehind) {
    VVObjectBase* s = Make(OBJECT_KIND_STRUCT);
    int32_t id = Variable_GetIdOrAdd("n");
    RValue_SetReal(s->GetMapVar(id), 5);
    RValue out{};
    // Index 1 is asked of a variable that holds the number 5, so the error leaves the read halfway
    // through.
    EXPECT_EQ(ScriptError_Of([&] { Variable_GetFromObject(s, id, 1, &out, false, false); }),
              "trying to index a variable which is not an array");
    // The owner set for the read must be cleared while the error unwinds; otherwise it would still
    // point at s after s is destroyed.
    EXPECT_EQ(CurrentVariableOwner, nullptr);
}

TEST_F(VariableAccess, BuiltInIdsAreBuiltInsOnlyForInstances) {
    VVObjectBase* s = Make(OBJECT_KIND_STRUCT);
    VVObjectBase* instance = Make(OBJECT_KIND_INSTANCE);
    RValue five{};
    RValue_SetReal(&five, 5);
    g_x = 0;

    struct Case {
        VVObjectBase* object;
        int32_t slotId;
        // Id 0 is an ordinary variable on a struct but calls the setter of x on an instance. Id 2
        // lies beyond instanceBuiltinCount, so even an instance stores it in its own map.
        bool builtin;
    } cases[] = {{s, 0, false}, {instance, 0, true}, {instance, 2, false}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Variable_SetOnObject(c.object, c.slotId, ARRAY_INDEX_NONE, &five));
        const RValue* own = c.object->FindOwnVar(c.slotId);
        // An own cell and a built-in exclude each other. This also tells the cases apart, since
        // room_speed shares its setter with x and g_x alone would not show the difference.
        EXPECT_EQ(own != nullptr, !c.builtin) << c.slotId;
        if (own) {
            EXPECT_EQ(own->val, 5);
        }
    }
    EXPECT_EQ(g_x, 5);
    RValue out{};
    EXPECT_TRUE(Variable_GetFromObject(instance, 0, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 5);
}

// The copy path takes an own, non-built-in cell unless it holds a property object, whose read
// runs its getter; the plain path takes only those holding no counted value, and writes only
// values holding none, outside a rollback game; everything else is left to the full path.
TEST_F(VariableAccess, OnlyPlainOwnCellsTakeThePlainPath) {
    VVObjectBase* base = Make(OBJECT_KIND_STRUCT);
    VVObjectBase* s = Make(OBJECT_KIND_STRUCT);
    VVObjectBase* instance = Make(OBJECT_KIND_INSTANCE);
    VVObjectBase* child = Make(OBJECT_KIND_STRUCT);
    VVObjectBase* property = Make(OBJECT_KIND_PROPERTY);
    s->prototype = base;
    const int32_t number = Variable_GetIdOrAdd("number");
    const int32_t text = Variable_GetIdOrAdd("text");
    const int32_t inherited = Variable_GetIdOrAdd("inherited");
    const int32_t missing = Variable_GetIdOrAdd("missing");
    const int32_t member = Variable_GetIdOrAdd("member");
    const int32_t accessor = Variable_GetIdOrAdd("accessor");
    RValue_SetReal(s->GetMapVar(number), 4);
    RValue_SetString(s->GetMapVar(text), "four");
    RValue_SetReal(base->GetMapVar(inherited), 4);
    // The instance really has a cell for id 0, so when the short paths refuse it below, the reason
    // is the built-in id and not a missing cell.
    RValue_SetReal(instance->GetMapVar(0), 4);
    // The two cells differ only in the kind of object they hold: a plain struct may be copied,
    // while a property must go through its getter.
    for (auto [slotId, object] : {std::pair{member, child}, std::pair{accessor, property}}) {
        RValue* cell = s->GetMapVar(slotId);
        cell->kind = VALUE_OBJECT;
        cell->pObj = object;
    }

    // The number passes both paths. The text can be copied but is not plain, because its record is
    // counted. The inherited variable has a value, but its cell belongs to base, so neither path
    // takes it.
    struct Case {
        VVObjectBase* object;
        int32_t slotId;
        bool copied;
        bool plain;
    } cases[] = {{s, number, true, true},         {s, text, true, false},
                 {s, member, true, false},        {s, accessor, false, false},
                 {s, inherited, false, false},    {s, missing, false, false},
                 {instance, 0, false, false}};
    RValue five{};
    RValue_SetReal(&five, 5);
    for (const Case& c : cases) {
        EXPECT_EQ(Variable_CopiedOwnCell(c.object, c.slotId) != nullptr, c.copied) << c.slotId;
        EXPECT_EQ(Variable_PlainOwnCell(c.object, c.slotId) != nullptr, c.plain) << c.slotId;
        // The write succeeds exactly where the plain read does; a refusal leaves the cell as it
        // was for the full path to handle.
        EXPECT_EQ(Variable_SetPlainOwn(c.object, c.slotId, &five), c.plain) << c.slotId;
    }
    // Of all the cells, only this one was written, going from 4 to 5; the checks below show that
    // the others kept their content.
    EXPECT_EQ(s->FindOwnVar(number)->val, 5);
    EXPECT_EQ(s->FindOwnVar(text)->Kind(), static_cast<uint32_t>(VALUE_STRING));
    EXPECT_EQ(base->FindOwnVar(inherited)->val, 4);
    EXPECT_EQ(s->FindOwnVar(missing), nullptr);

    RValue word{};
    RValue_SetString(&word, "five");
    // The cell is plain, but the new value holds a counted string, so the refusal depends on the
    // value as well as on the cell.
    EXPECT_FALSE(Variable_SetPlainOwn(s, number, &word));
    RValue_Free(&word);
    // The same cell and value were accepted above, so only this flag can cause the refusal. It is
    // shared state and is put back at once for later tests.
    Rollback_GameRunning = true;
    EXPECT_FALSE(Variable_SetPlainOwn(s, number, &five));
    Rollback_GameRunning = false;
    EXPECT_EQ(s->FindOwnVar(number)->val, 5);
}

TEST_F(VariableAccess, WritingAReadOnlyBuiltInFails) {
    VVObjectBase* instance = Make(OBJECT_KIND_INSTANCE);
    RValue five{};
    RValue_SetReal(&five, 5);
    // Id 1 has no setter, so the write ends in a thrown error. The inner check would run only if
    // the call returned instead.
    EXPECT_EQ(ScriptError_Of([&] { EXPECT_FALSE(Variable_SetOnObject(instance, 1, ARRAY_INDEX_NONE, &five)); }),
              "unable to set built in variable id\n");
    // The refused write must not even create the instance's variable map.
    EXPECT_EQ(instance->variables, nullptr);
}

double g_stored = 0;

RValue* StoreArgument(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** args) {
    // The value being written arrives as the first argument, and g_stored keeps it for the test to
    // check.
    if (argc > 0) g_stored = args[0]->val;
    return result;
}

TEST_F(VariableAccess, AnInheritedPropertyTakesTheWrite) {
    VVObjectBase* base = Make(OBJECT_KIND_STRUCT);
    VVObjectBase* s = Make(OBJECT_KIND_STRUCT);
    s->prototype = base;
    int32_t id = Variable_GetIdOrAdd("size");
    // The third argument is the setter, which runs in place of storing the value in a cell.
    VVObjectBase* property = Property_Create(nullptr, nullptr, StoreArgument);
    objects.push_back(property);
    RValue_SetObject(base->GetMapVar(id), property);
    RValue nine{};
    RValue_SetReal(&nine, 9);
    g_stored = 0;
    EXPECT_TRUE(Variable_SetOnObject(s, id, ARRAY_INDEX_NONE, &nine));
    EXPECT_EQ(g_stored, 9);
    // The write ended in the setter of the property on base. An own cell here would hide that
    // property from later writes to s.
    EXPECT_EQ(s->FindOwnVar(id), nullptr);
}

TEST_F(VariableAccess, AWriteEndedByAnErrorLeavesTheOwnerStackAsItWas) {
    // A property without a setter refuses every write into its cell.
    VVObjectBase* property = Property_Create(nullptr, nullptr, nullptr);
    objects.push_back(property);
    VVObjectBase* s = Make(OBJECT_KIND_STRUCT);
    VVObjectBase* global = Make(OBJECT_KIND_STRUCT);
    // The global object is shared by the whole process, so the old one is kept and put back before
    // TearDown destroys this one.
    VVObjectBase* savedGlobal = g_GlobalObject;
    g_GlobalObject = global;
    int32_t member = Variable_GetIdOrAdd("member");
    RValue_SetObject(s->GetMapVar(member), property);
    RValue_SetObject(global->GetMapVar(member), property);
    int32_t list = Variable_GetIdOrAdd("list");
    RValue element{};
    // Preparing index 0 for writing creates the list with one item, which gives the property below
    // a place inside an array.
    ASSERT_TRUE(Variable_GetFromObject(s, list, 0, &element, true, true));
    RValueArray* array = s->FindOwnVar(list)->pRefArray;
    // The owner is added after s, so that s, which holds the array, is destroyed first.
    objects.push_back(array->owner);
    RValue_SetObject(array->Item(0), property);

    RValue five{};
    RValue_SetReal(&five, 5);
    struct Case {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"member", [&] { Variable_SetOnObject(s, member, ARRAY_INDEX_NONE, &five); }},
        {"element", [&] { Variable_SetOnObject(s, list, 0, &five); }},
        {"global", [&] { Variable_Global_Set(member, ARRAY_INDEX_NONE, &five); }},
    };
    for (const Case& c : cases) {
        // The depth is taken afresh for each case, so one case that left an owner behind would not
        // make the next one fail too.
        int32_t depth = GCOwner_Count();
        // Each write is stopped by the error after it has started, so whatever it pushed on the
        // owner stack has to be popped during unwinding.
        EXPECT_EQ(ScriptError_Of(c.write), "Unable to set property") << c.what;
        EXPECT_EQ(GCOwner_Count(), depth) << c.what;
    }
    g_GlobalObject = savedGlobal;
}

TEST_F(VariableAccess, GlobalsKeepTheirAttributes) {
    VVObjectBase* global = Make(OBJECT_KIND_STRUCT);
    g_GlobalObject = global;
    int32_t a = Variable_GetIdOrAdd("a");
    int32_t b = Variable_GetIdOrAdd("b");
    RValue one{};
    RValue_SetReal(&one, 1);
    RValue out{};
    // The global object has no variable map yet, and the read must report a miss rather than rely
    // on one.
    EXPECT_FALSE(Variable_Global_Get(a, ARRAY_INDEX_NONE, &out, false, false));  // no variables yet
    global->GetMapVar(b)->flags = 0;
    global->GetMapVar(b)->kind = VALUE_REAL;
    // The cell of b exists with its own attributes before the write, whereas a has no cell at all.
    global->GetMapVar(b)->flags = 2;

    Variable_Global_Set(a, ARRAY_INDEX_NONE, &one);
    Variable_Global_Set(b, ARRAY_INDEX_NONE, &one);
    // A cell created by the write gets attributes 7, while an existing cell keeps the 2 it had and
    // changes only its value.
    EXPECT_EQ(global->FindOwnVar(a)->flags, 7u);
    EXPECT_EQ(global->FindOwnVar(b)->flags, 2u);
    EXPECT_TRUE(Variable_Global_Get(a, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 1);

    int32_t c = Variable_GetIdOrAdd("c");
    EXPECT_TRUE(Variable_Global_Get(c, 2, &out, true, true));
    const RValue* cell = global->FindOwnVar(c);
    ASSERT_EQ(cell->Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    // Preparing index 2 makes the new array three items long, so the index asked for is the last
    // one.
    EXPECT_EQ(cell->pRefArray->length, 3);
    objects.push_back(cell->pRefArray->owner);
    // TearDown destroys the global object, so the pointer is cleared first and cannot be left
    // dangling for later tests.
    g_GlobalObject = nullptr;
}

}  // namespace
