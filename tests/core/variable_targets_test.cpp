// Reads, writes and with-loops through target numbers: all, noone, global, an object with its
// child object, an instance id; dead and deactivated instances skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_test_util.h"
#include "object_test_util.h"
#include "runner/core/array_index.h"
#include "runner/code/with_iterator.h"
#include "runner/core/global_object.h"
#include "runner/core/instance_id_map.h"
#include "runner/core/rvalue_copy.h"
#include "runner/core/variable_access.h"
#include "runner/core/variable_names.h"
#include "tests/support/script_error.h"

namespace {

class VariableTargets : public InstanceFixture {
  protected:
    CRoom room;
    int32_t slot = 0;
    // Made in this order: dead (object 0), deactivated (object 1), then a (0), b (1), c (2).
    CInstance *dead = nullptr, *asleep = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;

    void SetUp() override {
        InstanceFixture::SetUp();
        Variable_ResetNameTables(0, 0);
        slot = Variable_GetIdOrAdd("score");
        CObject* parent = AddObject(0);
        CObject* child = AddObject(1);
        child->parent = parent;
        child->parentIndex = 0;
        AddObject(2);
        dead = Make(0, 0, 0);
        dead->SetDead(true);
        asleep = Make(0, 0, 1);
        asleep->SetFlag(INSTANCE_FLAG_DEACTIVATED, true);
        a = Make(0, 0, 0);
        b = Make(0, 0, 1);
        c = Make(0, 0, 2);
        for (CInstance* i : instances) {
            Instance_IdMapAdd(i);
            if (i != asleep) room.active.Append(i);
            Set(i, i->id);
        }
        Run_SetCurrentRoom(&room);
    }

    void TearDown() override {
        for (CInstance* i : instances) {
            if (i != asleep) room.active.Unlink(i);
            Instance_IdMapRemove(i->id);
        }
        InstanceFixture::TearDown();
    }

    void Set(CInstance* i, double v) {
        RValue value;
        RValue_SetReal(&value, v);
        Variable_SetOnObject(i, slot, ARRAY_INDEX_NONE, &value);
    }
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
    const Case cases[] = {
        {-3, a}, {0, a}, {1, b}, {2, c}, {b->id, b}, {asleep->id, asleep}, {dead->id, nullptr},
        {-4, nullptr}, {-1, nullptr}, {50, nullptr}, {199999, nullptr},
    };
    for (const Case& k : cases) {
        RValue out;
        RValue_SetReal(&out, -7);
        bool ok = Variable_GetFromInstances(k.target, slot, ARRAY_INDEX_NONE, &out, false, false);
        EXPECT_EQ(ok, k.found != nullptr) << k.target;
        EXPECT_EQ(VariableInstanceNotFound, k.found == nullptr && (k.target == -3 || k.target >= 0)) << k.target;
        EXPECT_EQ(out.val, k.found ? k.found->id : -7) << k.target;
    }
    Run_SetCurrentRoom(nullptr);
    RValue out;
    EXPECT_FALSE(Variable_GetFromInstances(-3, slot, ARRAY_INDEX_NONE, &out, false, false));
}

TEST_F(VariableTargets, VariableGetSucceedsWithoutAnInstanceAndReportsFailedReads) {
    RValue out;
        RValue_SetReal(&out, 5);
    RValue target;
        RValue_SetReal(&target, 150000);
    EXPECT_EQ(ScriptError_Of([&] {
                  EXPECT_TRUE(Variable_Get(&target, slot, ARRAY_INDEX_NONE, &out, false, false));
              }),
              "");
    EXPECT_EQ(out.val, 5);
    RValue_SetReal(&target, -4);
    EXPECT_TRUE(Variable_Get(&target, slot, ARRAY_INDEX_NONE, &out, false, false));
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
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
    g_GlobalObject = nullptr;
    DestroyObject(global);

    RValue_SetReal(&target, -7);
    EXPECT_EQ(ScriptError_Of([&] { Variable_Get(&target, slot, 2, &out, false, false); }),
              "Variable Get -7 (" + std::to_string(slot) + ", 2)");
    for (CInstance* i : {a, b, c}) room.active.Unlink(i);
    RValue_SetReal(&target, -3);
    EXPECT_EQ(ScriptError_Of([&] { Variable_Get(&target, slot, 0, &out, false, false); }),
              "Unable to find any instance for object index '-3' name '<undefined>'");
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
    const Case cases[] = {
        {-3, {a, b, c}}, {0, {a, b}}, {1, {b}}, {c->id, {c}}, {asleep->id, {asleep}},
        {dead->id, {}}, {-4, {}}, {-5, {}}, {50, {}}, {199999, {}},
    };
    for (const Case& k : cases) {
        for (CInstance* i : instances) Set(i, i->id);
        RValue target;
        RValue_SetReal(&target, k.target);
        RValue value;
        RValue_SetReal(&value, 1);
        Variable_Set(&target, slot, ARRAY_INDEX_NONE, &value);
        EXPECT_EQ(WithScore(1), k.written) << "Variable_Set " << k.target;

        for (CInstance* i : instances) Set(i, i->id);
        RValue_SetReal(&value, 2);
        ScriptError_Of([&] { Variable_SetOnTarget(&target, slot, ARRAY_INDEX_NONE, &value); });
        EXPECT_EQ(WithScore(2), k.written) << "Variable_SetOnTarget " << k.target;
    }
}

TEST_F(VariableTargets, WritesWithoutAnInstanceReportThroughSetOnTargetOnly) {
    struct Case {
        int32_t target;
        std::string error;
    };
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
        EXPECT_EQ(ScriptError_Of([&] { Variable_Set(&target, slot, ARRAY_INDEX_NONE, &value); }),
                  "");
    }
    for (CInstance* i : {a, b, c}) room.active.Append(i);
}

TEST_F(VariableTargets, FindFirstOfObjectFallsBackToAnInstanceId) {
    EXPECT_EQ(Instance_FindFirstOfObject(1), b);
    EXPECT_EQ(Instance_FindFirstOfObject(asleep->id), asleep);
    EXPECT_EQ(ScriptError_Of([&] { Instance_FindFirstOfObject(50); }),
              "Unable to find any instance for object index '50' name '(null)'");
}

TEST_F(VariableTargets, WithVisitsTheLiveInstancesOfTheTarget) {
    struct Case {
        int32_t target;
        std::vector<CInstance*> visited;
    };
    const Case cases[] = {
        {-3, {c, b, a}}, {0, {b, a}}, {1, {b}}, {b->id, {b}}, {asleep->id, {}},
        {dead->id, {}},   {50, {}},   {-4, {}},
    };
    VVObjectBase* self = c;
    VVObjectBase* other = a;
    for (const Case& k : cases) {
        RValue target;
        RValue_SetReal(&target, k.target);
        std::vector<CInstance*> visited;
        for (CWithLoop with(&self, &other, &target); with.Next();) {
            visited.push_back(static_cast<CInstance*>(self));
            EXPECT_EQ(other, c);
        }
        EXPECT_EQ(visited, k.visited) << k.target;
        EXPECT_EQ(self, c);
        EXPECT_EQ(other, a);
    }
}

TEST_F(VariableTargets, WithOverAnObjectVisitsAnInstanceOnceWhenItsObjectChangePends) {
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
