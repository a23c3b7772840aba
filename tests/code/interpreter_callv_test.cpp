// Calls through a function value (callv): the self the callee runs with, chosen by the target,
// for a bytecode script and for a native function, and the function values that cannot be called.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room_table.h"
#include "tests/code/interpreter_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace interpreter_tests;

// Who the callee sees as self.
enum Self { INSTANCE, CURRENT, STRUCT, NONE };

class CallValueTest : public InterpreterTest {
  protected:
    bool entered = false;

    void TearDown() override {
        LeaveRoom();
        InterpreterTest::TearDown();
    }
    void LeaveRoom() {
        if (!entered) return;
        EffectsManager::Shutdown();
        Room_FreeAll();
        Carried_FreeAll();
        Instance_FreeAll();
        ObjectLists_Free();
        entered = false;
    }
    // In a room, object 0 gets an instance before the call (its reference is the first target
    // below); object 1 has none. `me` gives back its self.
    void LoadCall(const std::string& target, const char* callee) {
        LeaveRoom();
        datafile::DataFileWriter writer;
        writer.Header().roomOrder = {0};
        for (const char* name : {"obj_held", "obj_empty"}) {
            datafile::ObjectRecord object;
            object.name = name;
            writer.AddObject(object);
        }
        datafile::RoomRecord room;
        room.name = "rm_calls";
        room.format = 1;
        writer.AddRoom(room);
        Load(std::string(".code me\n.script me\ncall.i @@This@@ 0\nret.v\n.code main\n"
                         "pushi.e 0\nconv.i.v\npushi.e 0\nconv.i.v\npushi.e 0\nconv.i.v\n"
                         "pushi.e 0\nconv.i.v\ncall.i instance_create_depth 4\n") +
                 target + "\npushref " + callee + "\ncallv.v 0\nret.v\n",
             std::move(writer));
        Run_InitGame();
        entered = true;
    }
    // The self the callee gave back, in both loops.
    void ExpectSelf(Self expected) {
        for (const bool debugLoop : {false, true}) {
            SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
            ASSERT_EQ(RunRowIn(debugLoop, 1), "");
            ASSERT_EQ(result.Kind(), VALUE_OBJECT);
            VVObjectBase* self = result.pObj;
            switch (expected) {
            case INSTANCE:
                ASSERT_NE(self, nullptr);
                ASSERT_EQ(self->kind, OBJECT_KIND_INSTANCE);
                EXPECT_EQ(static_cast<CInstance*>(self)->object_index, 0);
                break;
            case CURRENT:
                EXPECT_EQ(self, g_GlobalObject);
                break;
            case STRUCT:
                ASSERT_NE(self, nullptr);
                EXPECT_EQ(self->kind, 0);
                break;
            case NONE:
                EXPECT_EQ(self, nullptr);
                break;
            }
        }
    }
};

struct Target {
    const char* code; // leaves the target on the stack; the created instance's reference below it
    Self bytecode;    // the self of a bytecode script
    Self native;      // the self of a native function
};

TEST_F(CallValueTest, TheTargetChoosesTheSelfOfTheCallee) {
    const Target targets[] = {
        // the created instance's reference, and the reference of its object
        {"", INSTANCE, INSTANCE},
        {"popz.v\npushref #0", INSTANCE, INSTANCE},
        // numbers keep the current self
        {"popz.v\npushi.e -4\nconv.i.v", CURRENT, CURRENT},
        {"popz.v\npush.l 7\nconv.l.v", CURRENT, CURRENT},
        // an object is the self itself
        {"popz.v\ncall.i @@NewObject@@ 0", STRUCT, STRUCT},
        // any other kind: no self
        {"popz.v\npush.s \"x\"\nconv.s.v", NONE, NONE},
        {"popz.v\npush.b 1\nconv.b.v", NONE, NONE},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.code);
        {
            SCOPED_TRACE("bytecode script");
            LoadCall(t.code, "me");
            ExpectSelf(t.bytecode);
        }
        {
            SCOPED_TRACE("native function");
            LoadCall(t.code, "@@This@@");
            ExpectSelf(t.native);
        }
    }
}

TEST_F(CallValueTest, AReferenceThatSelectsNoInstance) {
    // A bytecode script runs with the current self; a native function is not given one.
    LoadCall("popz.v\npushref #1", "me");
    ExpectSelf(CURRENT);
    LoadCall("popz.v\npushref #1", "@@This@@");
    for (const bool debugLoop : {false, true}) {
        SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
        EXPECT_EQ(RunRowIn(debugLoop, 1), "Unable to get object for index 1\n");
    }
}

TEST_F(CallValueTest, AFunctionValueWithNothingToRunIsRefused) {
    Load(".code main\npushi.e -1\nconv.i.v\npush.v global.bare\ncallv.v 0\nret.v\n");
    auto* bare = new CScriptRef(0, VALUE_UNSET);
    RValue value{};
    RValue_SetObject(&value, bare);
    ASSERT_TRUE(
        Variable_SetOnObject(g_GlobalObject, Variable_FindSlot("bare"), ARRAY_INDEX_NONE, &value));
    for (const bool debugLoop : {false, true}) {
        SCOPED_TRACE(debugLoop ? "debug loop" : "fast loop");
        EXPECT_EQ(RunRowIn(debugLoop, 0), "Invalid callv target #1");
    }
}

} // namespace
