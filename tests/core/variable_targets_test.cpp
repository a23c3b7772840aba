// Reads, writes and with-loops through target numbers: all, noone, global, an object with its
// child object, an instance id; dead and deactivated instances skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_test_util.h"
#include "object_test_util.h"
#include "runner/code/compiled/variable_get_error.h"
#include "runner/code/compiled/with_iterator.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_global.h"
#include "runner/core/variables/variable_names.h"
#include "runner/run/objects/object_table.h"
#include "tests/support/script_error.h"

namespace {

// Fixture with a small scene: object 1 is a child of object 0 and object 2 stands alone. Each
// instance's score is its own id, so a value that was read tells which instance it came from.
class VariableTargets : public InstanceFixture {
  protected:
    CRoom room;
    int32_t slot = 0;
    // Made in this order: dead (object 0), deactivated (object 1), then a (0), b (1), c (2).
    CInstance *dead = nullptr, *asleep = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;

    void SetUp() override {
        InstanceFixture::SetUp();
        Variable_ResetNameTables(0, 0);
        // The tables were just emptied, so this is the first user variable and takes the first
        // user id.
        slot = Variable_GetIdOrAdd("score");
        CObject* parent = AddObject(0);
        CObject* child = AddObject(1);
        // From here on target 0 takes in the instances of object 1 as well, which is why b turns
        // up in the cases for 0.
        child->parent = parent;
        child->parentIndex = 0;
        AddObject(2);
        // The dead and the deactivated instance are made before a and b, the live ones of the same
        // objects. A search in order of making that fails to skip them would return the wrong one.
        dead = Make(0, 0, 0);
        dead->SetDead(true);
        asleep = Make(0, 0, 1);
        asleep->SetFlag(INSTANCE_FLAG_DEACTIVATED, true);
        a = Make(0, 0, 0);
        b = Make(0, 0, 1);
        c = Make(0, 0, 2);
        for (CInstance* i : instances) {
            Instance_IdMapAdd(i);
            // The dead instance stays in the active list, so it has to be skipped by its flag. The
            // deactivated one is left out of the list and can be reached through the id map only.
            if (i != asleep) room.active.Append(i);
            Set(i, i->id);
        }
        Run_SetCurrentRoom(&room);
    }

    // Expects each instance except the deactivated one to be in the active list still. A test that
    // unlinks some has to append them again before it ends.
    void TearDown() override {
        for (CInstance* i : instances) {
            if (i != asleep) room.active.Unlink(i);
            Instance_IdMapRemove(i->id);
        }
        InstanceFixture::TearDown();
    }

    // Goes through Variable_SetOnObject, so the rollback guard applies to this helper too.
    void Set(CInstance* i, double v) {
        RValue value;
        RValue_SetReal(&value, v);
        Variable_SetOnObject(i, slot, ARRAY_INDEX_NONE, &value);
    }
    // Gives -1 when the instance has no such variable, a value no test writes as a score.
    double Score(CInstance* i) const {
        const RValue* v = i->FindOwnVar(slot);
        return v ? v->val : -1;
    }
    // The instances whose score is the value.
    std::vector<CInstance*> WithScore(double v) const {
        std::vector<CInstance*> out;
        for (CInstance* i : instances)
            if (Score(i) == v) out.push_back(i);
        return out;
    }
};

TEST_F(VariableTargets, ReadsFindTheFirstLiveInstanceOfTheTarget) {
    struct Case {
        int32_t target;
        CInstance* found;
    };
    // Target 0 gives a and not the older dead instance, and 1 gives b and not the deactivated one.
    // A deactivated instance is still found by its own id, while a dead one is not found even that
    // way.
    const Case cases[] = {
        {-3, a}, {0, a}, {1, b}, {2, c}, {b->id, b}, {asleep->id, asleep}, {dead->id, nullptr},
        {-4, nullptr}, {-1, nullptr}, {50, nullptr}, {199999, nullptr},
    };
    for (const Case& k : cases) {
        RValue out;
        // The result starts at -7, so a failed read that wrote to it would be seen.
        RValue_SetReal(&out, -7);
        bool ok = Variable_GetFromInstances(k.target, slot, ARRAY_INDEX_NONE, &out, false, false);
        EXPECT_EQ(ok, k.found != nullptr) << k.target;
        // The flag is raised only where an instance was looked for: for all, an object index or an
        // id, but not for -4 and -1. As -4 comes right after a failed id, each call has to clear
        // the flag itself.
        EXPECT_EQ(VariableInstanceNotFound, k.found == nullptr && (k.target == -3 || k.target >= 0)) << k.target;
        EXPECT_EQ(out.val, k.found ? k.found->id : -7) << k.target;
    }
    // The target all is searched in the current room, so without a room the read fails even though
    // live instances exist.
    Run_SetCurrentRoom(nullptr);
    RValue out;
    EXPECT_FALSE(Variable_GetFromInstances(-3, slot, ARRAY_INDEX_NONE, &out, false, false));
}

TEST_F(VariableTargets, VariableGetSucceedsWithoutAnInstanceAndReportsFailedReads) {
    RValue out;
        RValue_SetReal(&out, 5);
    RValue target;
        RValue_SetReal(&target, 150000);
    // A plain read through an id nobody has counts as success: no error, and the result keeps its
    // old value 5. The caller cannot tell this from a real read by the return value.
    EXPECT_EQ(ScriptError_Of([&] {
                  EXPECT_TRUE(Variable_Get(&target, slot, ARRAY_INDEX_NONE, &out, false, false));
              }),
              "");
    EXPECT_EQ(out.val, 5);
    RValue_SetReal(&target, -4);
    EXPECT_TRUE(Variable_Get(&target, slot, ARRAY_INDEX_NONE, &out, false, false));
    // Noone differs from a missing instance: the result is overwritten with undefined.
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    // The fraction is dropped, not rounded: 1.9 is object 1, whose live instance is b.
    RValue_SetReal(&target, 1.9);
    EXPECT_TRUE(Variable_Get(&target, slot, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, b->id);

    VVObjectBase* global = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    g_GlobalObject = global;
    RValue seven;
        RValue_SetReal(&seven, 7);
    Variable_SetOnObject(global, slot, ARRAY_INDEX_NONE, &seven);
    RValue_SetReal(&target, -5);
    EXPECT_TRUE(Variable_Get(&target, slot, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.val, 7);
    // Cleared before the object goes, so the reads that follow cannot reach a destroyed global
    // object.
    g_GlobalObject = nullptr;
    DestroyObject(global);

    // A target number with no meaning is reported with the target, the slot and the array index
    // that was asked for.
    RValue_SetReal(&target, -7);
    EXPECT_EQ(ScriptError_Of([&] { Variable_Get(&target, slot, 2, &out, false, false); }),
              "Variable Get -7 (" + std::to_string(slot) + ", 2)");
    // A target beyond the integers is the one the value conversion gives: the smallest.
    target.val = 3e9;
    EXPECT_EQ(ScriptError_Of([&] { Variable_Get(&target, slot, 2, &out, false, false); }),
              "Variable Get -2147483648 (" + std::to_string(slot) + ", 2)");
    // Only the dead instance remains in the list, so the target all has nothing live to read. With
    // an array index given, this is an error and not a silent success.
    for (CInstance* i : {a, b, c}) room.active.Unlink(i);
    RValue_SetReal(&target, -3);
    EXPECT_EQ(ScriptError_Of([&] { Variable_Get(&target, slot, 0, &out, false, false); }),
              "Unable to find any instance for object index '-3' name '<undefined>'");
    // Without a current room the same read returns false and raises no error.
    Run_SetCurrentRoom(nullptr);
    EXPECT_EQ(ScriptError_Of([&] {
                  EXPECT_FALSE(Variable_Get(&target, slot, 0, &out, false, false));
              }),
              "");
    for (CInstance* i : {a, b, c}) room.active.Append(i);
}

TEST_F(VariableTargets, WritesReachEveryLiveInstanceOfTheTarget) {
    struct Case {
        int32_t target;
        std::vector<CInstance*> written;
    };
    // A write reaches each live instance of the target and not just the first, so 0 writes a and
    // its child object's b. The deactivated instance is written only when named by its id.
    const Case cases[] = {
        {-3, {a, b, c}}, {0, {a, b}}, {1, {b}}, {c->id, {c}}, {asleep->id, {asleep}},
        {dead->id, {}}, {-4, {}}, {-5, {}}, {50, {}}, {199999, {}},
    };
    for (const Case& k : cases) {
        // Scores go back to the ids before each of the two writes, and the writes use different
        // values, 1 and 2, so neither can pass on the other's result.
        for (CInstance* i : instances) Set(i, i->id);
        RValue target;
        RValue_SetReal(&target, k.target);
        RValue value;
        RValue_SetReal(&value, 1);
        Variable_Set(&target, slot, ARRAY_INDEX_NONE, &value);
        EXPECT_EQ(WithScore(1), k.written) << "Variable_Set " << k.target;

        for (CInstance* i : instances) Set(i, i->id);
        RValue_SetReal(&value, 2);
        // This call may raise an error for a target without instances. It is caught and dropped
        // here, because the test looks only at who was written.
        ScriptError_Of([&] { Variable_SetOnTarget(&target, slot, ARRAY_INDEX_NONE, &value); });
        EXPECT_EQ(WithScore(2), k.written) << "Variable_SetOnTarget " << k.target;
    }
}

TEST_F(VariableTargets, WritesWithoutAnInstanceReportThroughSetOnTargetOnly) {
    struct Case {
        int32_t target;
        std::string error;
    };
    // The texts differ by target: an object index adds a name, '(null)' for the unknown object 50,
    // while all and an id have none. The id of a dead instance fails without any error.
    const Case cases[] = {
        {-3, "Unable to find any instance for object index '-3'"},
        {50, "Unable to find any instance for object index '50' name '(null)'"},
        {150000, "Unable to find any instance for object index '150000'"},
        {dead->id, ""},
    };
    for (CInstance* i : {a, b, c}) room.active.Unlink(i);
    for (const Case& k : cases) {
        RValue target;
        RValue_SetReal(&target, k.target);
        RValue value;
        RValue_SetReal(&value, 1);
        EXPECT_EQ(ScriptError_Of([&] {
                      EXPECT_FALSE(Variable_SetOnTarget(&target, slot, ARRAY_INDEX_NONE, &value));
                  }),
                  k.error);
        // Variable_Set meets the same targets and stays silent, so a caller that needs to know of
        // a miss has to use Variable_SetOnTarget.
        EXPECT_EQ(ScriptError_Of([&] { Variable_Set(&target, slot, ARRAY_INDEX_NONE, &value); }),
                  "");
    }
    for (CInstance* i : {a, b, c}) room.active.Append(i);
}

TEST_F(VariableTargets, FindFirstOfObjectFallsBackToAnInstanceId) {
    EXPECT_EQ(Instance_FindFirstOfObject(1), b);
    // The number matches no object here, so it is taken as an instance id, and a deactivated
    // instance is then accepted.
    EXPECT_EQ(Instance_FindFirstOfObject(asleep->id), asleep);
    EXPECT_EQ(ScriptError_Of([&] { Instance_FindFirstOfObject(50); }),
              "Unable to find any instance for object index '50' name '(null)'");
}

TEST_F(VariableTargets, FindFirstOfObjectPrefersInstancesWhoseChangePends) {
    struct Case {
        std::vector<CInstance*> changing, activated;
        int32_t objectIndex;
        CInstance* found;
    };
    // With c and b changing and target 0, c is passed over as an instance of object 2 and b is
    // returned, ahead of a in the object's own list. An entry in a pending list still has to be
    // live and of the wanted object or a descendant.
    const Case cases[] = {
        {{}, {}, 0, a},     {{c, b}, {}, 0, b}, // c's object is no descendant of 0
        {{dead}, {}, 0, a},                     // only live instances count
        {{b}, {c}, 0, b},   {{}, {b}, 0, b},
        {{b}, {a}, 0, a},                    // the activation list wins over the change list
        {{}, {c}, 2, c},    {{a}, {}, 1, b}, // a is no instance of 1
    };
    for (const Case& k : cases) {
        for (CInstance* i : k.changing)
            Run_ObjectChangeList().AddOnce(i);
        for (CInstance* i : k.activated)
            Run_ActivationList().AddOnce(i);
        EXPECT_EQ(Instance_FindFirstOfObject(k.objectIndex), k.found)
            << k.objectIndex << " " << k.changing.size() << " " << k.activated.size();
        // The pending lists are shared and not part of the fixture, so they are emptied before the
        // next case.
        Run_ObjectChangeList().count = 0;
        Run_ActivationList().count = 0;
    }
    // Without a live instance in the object's own list the pending lists are not searched.
    c->SetDead(true);
    Run_ActivationList().AddOnce(c);
    EXPECT_EQ(ScriptError_Of([&] { EXPECT_EQ(Instance_FindFirstOfObject(2), nullptr); }),
              "Unable to find any instance for object index '2' name 'obj2'");
}

TEST_F(VariableTargets, ReadsWithSelfAndOther) {
    VVObjectBase* plain = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    const std::string s = std::to_string(slot);
    struct Case {
        RValue* target;
        VVObjectBase* self;
        double read; // -7: out untouched
        std::string error;
    };
    RValue self{}, other{}, object{}, missing{}, absent{}, text{}, structSelf{};
    RValue_SetReal(&self, -1);
    RValue_SetReal(&other, -2);
    RValue_SetObject(&object, c);
    RValue_SetReal(&missing, 150000);
    RValue_SetObject(&absent, plain);
    RValue_SetString(&text, "0");
    RValue_SetReal(&structSelf, -1);
    // Instance b is passed as other in each case, so -2 reads b's score. The string "0" is not
    // converted to object 0: the result stays untouched and no error is raised.
    const Case cases[] = {
        {&self, a, static_cast<double>(a->id), ""},
        {&other, a, static_cast<double>(b->id), ""},
        {&object, a, static_cast<double>(c->id), ""},
        {&missing, a, -7,
         "Unable to find any instance for object index '150000' name '<undefined>'"},
        {&absent, a, -7, ""},
        {&text, a, -7, ""},
        {&structSelf, plain, -7, "Variable Get -1 (" + s + ", 0)"},
    };
    for (const Case& k : cases) {
        RValue out{};
        RValue_SetReal(&out, -7);
        // Only the case with the struct as self reads with an array index, and that makes the
        // missing variable an error. The same struct given as an object value, without an index,
        // raises none.
        int32_t index = k.self == plain ? 0 : ARRAY_INDEX_NONE;
        EXPECT_EQ(ScriptError_Of(
                      [&] { Variable_GetWithSelfOther(k.target, slot, index, &out, k.self, b); }),
                  k.error);
        if (k.target == &absent) {
            // A variable missing from a struct sets the result to unset, and the read must not
            // create the slot.
            EXPECT_EQ(out.Kind(), VALUE_UNSET);
            EXPECT_EQ(plain->FindOwnVar(slot), nullptr);
        } else {
            EXPECT_EQ(out.val, k.read) << k.error;
        }
    }
    RValue_Free(&text);
    DestroyObject(plain);
}

TEST_F(VariableTargets, TargetTypeNamesForErrorTexts) {
    auto make = [](int32_t kind, const char* className) {
        VVObjectBase* o = VVObjectBase::Alloc(0, VALUE_UNSET, kind, false);
        o->className = className;
        return o;
    };
    VVObjectBase* script = make(OBJECT_KIND_STRUCT, "lfc_Script_Player");
    VVObjectBase* plain = make(OBJECT_KIND_STRUCT, "___struct___7");
    VVObjectBase* named = make(OBJECT_KIND_STRUCT, "Vector");
    VVObjectBase* accessor = make(OBJECT_KIND_PROPERTY, "Property");
    VVObjectBase* method = make(OBJECT_KIND_SCRIPTREF, "Function");
    VVObjectBase* global = make(OBJECT_KIND_STRUCT, "Globals");
    g_GlobalObject = global;
    int32_t flagged = Variable_GetIdOrAdd("shared");
    Variable_Global_Init();
    // Only "shared" is flagged as global, which lets the two cases with target -6 tell a flagged
    // slot from an unflagged one.
    Variable_Global_SetFlag(flagged, true);
    struct Case {
        VVObjectBase *self, *other;
        int32_t target, slotId;
        std::string name;
    };
    // The prefix "lfc_Script_" is cut off, leaving "Player", and a name like "___struct___7"
    // becomes "struct"; other struct names are shown whole. Accessors and functions are named by
    // their kind, whatever the class name says. Target -6 gives the global object for the flagged
    // slot and self for the other.
    const Case cases[] = {
        {a, b, -1, slot, "obj0"},
        {a, b, -2, slot, "obj1"},
        {script, b, -1, slot, "Player"},
        {plain, b, -1, slot, "struct"},
        {named, b, -1, slot, "Vector"},
        {accessor, b, -1, slot, "accessor"},
        {a, method, -2, slot, "function"},
        {a, b, -5, slot, "Globals"},
        {a, b, -6, flagged, "Globals"},
        {a, b, -6, slot, "obj0"},
        {a, b, 2, slot, "obj2"},
        {a, b, b->id, slot, "obj1"},
        {a, b, 50, slot, "<unknown_object>"},
        {a, b, -4, slot, "<unknown_object>"},
        {a, nullptr, -2, slot, "<unknown_object>"},
    };
    for (const Case& k : cases) {
        // Reset for each case, so the check below sees what this call did: the flag goes up just
        // when no name was found.
        VariableInstanceNotFound = false;
        EXPECT_EQ(Variable_GetTargetTypeName(k.self, k.other, k.target, k.slotId), k.name)
            << k.target;
        EXPECT_EQ(VariableInstanceNotFound, k.name == "<unknown_object>") << k.target;
    }
    CObject* cObject = c->object;
    // An instance that exists but has no object gets the unknown text too. The object is put back
    // afterwards because TearDown still works with the instance.
    c->object = nullptr;
    EXPECT_STREQ(Variable_GetTargetTypeName(a, b, c->id, slot), "<unknown_object>");
    c->object = cObject;
    g_GlobalObject = nullptr;
    Variable_Global_FreeFlags();
    for (VVObjectBase* o : {script, plain, named, accessor, method, global})
        DestroyObject(o);
}

TEST_F(VariableTargets, RollbackGuardsWritesToManagedInstances) {
    Object_Get(0)->flags |= OBJECT_MANAGED;
    auto setRef = [](RValue* v, CInstance* i) {
        // The reference packs a fixed upper half and the instance id in the lower 32 bits. The id
        // goes through uint32_t so that a sign could not spread into the upper half.
        v->v64 = static_cast<int64_t>((uint64_t{0x04000001} << 32) | static_cast<uint32_t>(i->id));
        v->kind = VALUE_REF;
    };
    const std::string readOnly =
        "Writing to variable 'score' in managed object 'obj0' which is read-only. No error";
    const std::string unmanagedRef = "Writing reference to unmanaged object 'obj2' to variable "
                                     "'score' in managed object 'obj0'.";
    struct Case {
        bool running;
        int32_t readOnlyCount;
        CInstance* written;
        CInstance* referenced; // null: a plain number is written
        bool referencedManaged;
        std::string error;
    };
    // A read-only count above zero refuses any write to a managed object. At zero, only a
    // reference to an unmanaged instance is refused, so the same reference passes once c is
    // managed. With the game not running, the guard is off even with a count of 1.
    const Case cases[] = {
        {true, 1, a, nullptr, false, readOnly},
        {true, 0, a, c, false, unmanagedRef},
        {true, 0, a, c, true, ""},
        {true, 0, a, nullptr, false, ""},
        {true, 1, c, nullptr, false, ""}, // c's object is not managed
        {false, 1, a, c, false, ""},
    };
    for (const Case& k : cases) {
        Rollback_WriteGuardState = RollbackWriteGuard{};
        // The guard is lowered before the score is set to 0, because Set takes the guarded path
        // and could itself be refused by the state of the case before.
        Rollback_GameRunning = false;
        Set(k.written, 0);
        Rollback_GameRunning = k.running;
        Rollback_WriteGuardState.readOnlyCount = k.readOnlyCount;
        c->SetManaged(k.referencedManaged);
        RValue value{};
        if (k.referenced)
            setRef(&value, k.referenced);
        else
            RValue_SetReal(&value, 9);
        EXPECT_EQ(ScriptError_Of(
                      [&] { Variable_SetOnObject(k.written, slot, ARRAY_INDEX_NONE, &value); }),
                  k.error);
        const RValue* stored = k.written->FindOwnVar(slot);
        // The score still holds the starting 0 exactly when an error was expected. An accepted
        // write leaves 9 or a reference, so the two outcomes cannot be confused.
        EXPECT_EQ(stored->Kind() == VALUE_REAL && stored->val == 0, !k.error.empty()) << k.error;
        // A refused write still answers true once its error is handled.
        g_ErrorSwallow = true;
        EXPECT_TRUE(Variable_SetOnObject(k.written, slot, ARRAY_INDEX_NONE, &value));
        g_ErrorSwallow = false;
    }
    // The guard and the running flag are global, so they are put back to keep later writes in
    // other tests from being refused.
    Rollback_WriteGuardState = RollbackWriteGuard{};
    Rollback_GameRunning = false;
    c->SetManaged(false);
}

TEST_F(VariableTargets, WithVisitsTheLiveInstancesOfTheTarget) {
    struct Case {
        int32_t target;
        std::vector<CInstance*> visited;
    };
    // Visits run in the reverse order of making, newest first. A deactivated instance is not
    // visited even by its own id, unlike in reads and writes, and an unknown or meaningless target
    // simply gives no rounds.
    const Case cases[] = {
        {-3, {c, b, a}}, {0, {b, a}}, {1, {b}}, {b->id, {b}}, {asleep->id, {}},
        {dead->id, {}},  {50, {}},    {-4, {}}, {-9, {}},
    };
    VVObjectBase* self = c;
    VVObjectBase* other = a;
    for (const Case& k : cases) {
        RValue target;
        RValue_SetReal(&target, k.target);
        std::vector<CInstance*> visited;
        // Each successful Next() puts the visited instance into self, and other holds the outer
        // self, here c, for the whole loop.
        for (CWithLoop with(&self, &other, &target); with.Next();) {
            visited.push_back(static_cast<CInstance*>(self));
            EXPECT_EQ(other, c);
        }
        EXPECT_EQ(visited, k.visited) << k.target;
        // Both pointers must be back at their outer values after the loop, also when nothing was
        // visited.
        EXPECT_EQ(self, c);
        EXPECT_EQ(other, a);
    }
}

TEST_F(VariableTargets, WithOverAnObjectVisitsAnInstanceOnceWhenItsObjectChangePends) {
    // This puts b in the change list as well as in the lists it already belongs to. The loop has
    // to merge the two sources, giving b and a and not b twice.
    Run_ObjectChangeList().AddOnce(b);
    VVObjectBase* self = c;
    VVObjectBase* other = a;
    RValue target;
    RValue_SetReal(&target, 0);
    std::vector<VVObjectBase*> visited;
    for (CWithLoop with(&self, &other, &target); with.Next();) visited.push_back(self);
    EXPECT_EQ(visited, (std::vector<VVObjectBase*>{b, a}));
}

} // namespace
