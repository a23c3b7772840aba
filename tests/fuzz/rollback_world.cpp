// The rollback fuzz target's game.
#include "tests/fuzz/rollback_world.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/room.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "tests/fuzz/saved_game_world.h"

namespace {

void PutObject(VVObjectBase* owner, const char* name, VVObjectBase* value) {
    RValue v{};
    RValue_SetObject(&v, value);
    owner->AddRValue(name, &v, 0);
}

VVObjectBase* NewStruct(double hp) {
    RValue holder{};
    VVObjectBase* s = Struct_CreateValue(&holder);
    s->AddReal("hp", hp, 0);
    return s;
}

// Each call registers a new curve with the manager, so every filled instance gets its own, and
// RollbackWorld_End clears them through the manager. The three points lie on value = 2 * posx: (0,
// 0), (0.5, 1) and (1, 2).
CAnimCurve* Curve() {
    CAnimCurve* curve = AnimCurveManager_Add();
    curve->name = "c";
    auto* channel = new CAnimCurveChannel();
    channel->name = "x";
    channel->iterations = 4;
    for (float x : {0.0f, 0.5f, 1.0f}) {
        auto* point = new CCurvePoint();
        point->posx = x;
        point->value = 2 * x;
        channel->AddPoint(point);
    }
    curve->AddChannel(channel);
    return curve;
}

// Makes the instance's object managed, so that the instances a state load makes anew are managed
// too, and gives the instance the values a state carries.
void Fill(CInstance* instance, CInstance* other) {
    // The object's flag covers instances created later, while SetManaged covers this one, which
    // already exists. An instance without an object still gets its own flag.
    if (instance->object) instance->object->flags |= OBJECT_MANAGED;
    instance->SetManaged(true);
    // One struct is reached by several paths: "a", "b", list element 1 and the method's bound
    // self. A state load has to bring these back as one object rather than as separate copies.
    VVObjectBase* shared = NewStruct(3);
    PutObject(instance, "a", shared);
    PutObject(instance, "b", shared);
    PutObject(instance, "me", instance);
    PutObject(instance, "them", other);
    RValue list{};
    Array_MakeNew(&list);
    RValue_SetString(Array_GetWritableElement(&list, 0), "one");
    RValue_SetObject(Array_GetWritableElement(&list, 1), shared);
    Array_GetWritableElement(&list, 2)->val = 2.5;
    instance->AddRValue("list", &list, 0);
    RValue_Free(&list);
    int32_t index = -1;
    // The index stays -1 if the lookup writes nothing. RollbackWorld_Start calls InitLFCFunctions
    // before any Fill, so the name is looked up after that set-up.
    Function_Find("abs", &index);
    RValue args[2] = {};
    RValue_SetObject(&args[0], shared);
    args[1].val = index;
    args[1].kind = VALUE_REAL;
    RValue bound{};
    method(&bound, nullptr, nullptr, 2, args);
    // Storing the method on the struct it is bound to closes a cycle, struct to method to struct,
    // beside the instance's own cycle through "me".
    shared->AddRValue("m", &bound, 0);
    RValue_Free(&bound);
    PutObject(instance, "curve", Curve());
}

} // namespace

bool RollbackWorld_Start() {
    InitLFCFunctions();
    if (!SavedGameWorld_Start() || !Run_CurrentRoom) return false;
    // The instances are collected first so that each can be paired with its successor, the last
    // wrapping round to the first. With three, the partners of 0, 1 and 2 are 1, 2 and 0; a lone
    // instance would be its own partner.
    std::vector<CInstance*> all;
    for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
        all.push_back(i);
    for (size_t i = 0; i < all.size(); ++i)
        Fill(all[i], all[(i + 1) % all.size()]);
    RollbackWorld_DefineInput(0);
    return true;
}

void RollbackWorld_End() {
    // Inputs and curves are dropped while the game still exists, since SavedGameWorld_End then
    // shuts down the collector and frees the objects.
    Rollback_ResetInputs();
    AnimCurveManager_Clear();
    SavedGameWorld_End();
}

RollbackFrame RollbackWorld_SaveFrame() {
    uint8_t* state = nullptr;
    uint8_t* table = nullptr;
    int32_t size = 0, tableSize = 0;
    Rollback_Listener()->SaveState(&state, &size, &table, &tableSize);
    // Both blocks belong to the listener, so their bytes are copied into the frame's vectors
    // before the blocks go back through its Free.
    RollbackFrame frame{{state, state + size}, {table, table + tableSize}};
    Rollback_Listener()->Free(state);
    Rollback_Listener()->Free(table);
    return frame;
}

void RollbackWorld_LoadFrame(const RollbackFrame& frame) {
    // An empty table is passed as an explicit null with size 0, because data() of an empty vector
    // need not be null.
    Rollback_Listener()->LoadState(frame.state.data(), int32_t(frame.state.size()),
                                   frame.table.empty() ? nullptr : frame.table.data(),
                                   int32_t(frame.table.size()));
}

// Any value other than 0 selects the second definition. The definition stays installed until the
// next call, so a caller that wants the default back has to ask for 0 again.
int32_t RollbackWorld_DefineInput(int32_t which) {
    if (which == 0) {
        Rollback_DefineDefaultInput();
    } else {
        RValue holder{};
        VVObjectBase* s = Struct_CreateValue(&holder);
        const std::pair<const char*, int32_t> keys[] = {{"left", 37},
                                                        {"click", 1},
                                                        {"jump", 32769},
                                                        {"throttle", 32775},
                                                        {"steer", 32785},
                                                        {"room_x", ROLLBACK_KEY_ROOM_X},
                                                        {"room_y", ROLLBACK_KEY_ROOM_Y},
                                                        {"window_x", ROLLBACK_KEY_WINDOW_X},
                                                        {"wheel", ROLLBACK_KEY_WHEEL_UP}};
        for (const auto& [label, key] : keys)
            s->AddReal(label, key, 0);
        Rollback_DefineInput(s);
        // The holder keeps the struct alive while Rollback_DefineInput reads it, so it is freed
        // only after that call.
        RValue_Free(&holder);
    }
    // The buffers for the two players are set up again after each change of definition, since the
    // bytes per player depend on it.
    Rollback_SetupInputBuffers(2);
    return g_RollbackInputs.inputSize;
}
