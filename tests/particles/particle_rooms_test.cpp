// Particle systems as layer elements in live rooms: room-editor systems, layers given to the
// built-ins, depth changes at the deferred point, part_system_clear's move to depth 0, and which
// systems survive a room change and where they land.
#include "runner/core/gc/gc_thread.h"
#include "runner/core/util/random.h"
#include "runner/layer/layers/layer.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/lib/lib_test_util.h"
#include "tests/particles/particle_game.h"
#include "tests/support/game_load.h"

namespace {

class ParticleRoomsTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        Particles_Init();
        Random_SetSeed(3);
        g_LayerTargetRoom = -1;
        ASSERT_TRUE(TestGame_Load(ParticleGame_Build(), TestGame_FillWithoutCode));
        ObjectLists_Build(0);
        Room_Start(0, false);
    }
    void TearDown() override {
        Particles_Shutdown();
        g_LayerTargetRoom = -1;
        TestGame_FreeRooms();
        TestGame_Unload();
        Loader_ForgetImage();
        GC_Shutdown();
        LibTest::TearDown();
    }
    void GoTo(int32_t room) {
        Room_End(false);
        Room_Start(room, false);
    }
    // A system handle from a built-in's reference result.
    template <typename... T> int32_t Make(const char* name, const T&... values) {
        const RValue* r = Call(name, values...);
        EXPECT_EQ(TakeError(), "");
        return r->Kind() == VALUE_REF ? int32_t(r->v32) : -2;
    }
    // The system's layer: its name ("-" for none) and depth, and whether it is dynamic.
    std::string Where(int32_t system) {
        CLayer* layer = Layer_Find(Run_CurrentRoom, ParticleSystem_GetLayer(system));
        if (!layer) return "nowhere";
        return std::string(layer->name ? layer->name : "-") + "@" + std::to_string(layer->depth) +
               (layer->dynamic ? " dynamic" : "");
    }
    // The live system made from the asset, -1 when none.
    static int32_t FromAsset() {
        for (int32_t i = 0; i < ParticleSystem_Count(); ++i)
            if (const ParticleSystemInstance* s = ParticleSystem_Get(i); s && s->asset == 0)
                return i;
        return -1;
    }
};

TEST_F(ParticleRoomsTest, ARoomEditorSystemLivesWithItsRoomVisit) {
    const int32_t editor = FromAsset();
    ASSERT_GE(editor, 0);
    EXPECT_EQ(Where(editor), "Effects@10");
    EXPECT_EQ(ParticleSystem_CountParticles(editor), 40);
    GoTo(1);
    EXPECT_EQ(FromAsset(), -1);
    GoTo(0);
    const int32_t again = FromAsset();
    ASSERT_GE(again, 0);
    EXPECT_EQ(Where(again), "Effects@10");
}

TEST_F(ParticleRoomsTest, DepthChangesWaitForTheDeferredPointAndTruncate) {
    const int32_t ps = Make("part_system_create_layer", "Back");
    EXPECT_EQ(Where(ps), "Back@100");
    Call("part_system_depth", Ref(REF_TYPE_PARTICLE_SYSTEM, ps), 30);
    Call("part_system_depth", Ref(REF_TYPE_PARTICLE_SYSTEM, ps), 10.7);
    EXPECT_EQ(Number("part_system_get_layer", Ref(REF_TYPE_PARTICLE_SYSTEM, ps)), 2);
    EXPECT_EQ(Run_ParticleDepthList().size(), 1u);
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Where(ps), "-@10 dynamic");

    // Clearing moves a system off a layer whose depth is not 0, and leaves it on one that is.
    Call("part_system_layer", Ref(REF_TYPE_PARTICLE_SYSTEM, ps), "Back");
    EXPECT_EQ(Where(ps), "Back@100");
    Call("part_system_clear", Ref(REF_TYPE_PARTICLE_SYSTEM, ps));
    EXPECT_EQ(Where(ps), "-@0 dynamic");
    const int32_t layer =
        int32_t(Number("part_system_get_layer", Ref(REF_TYPE_PARTICLE_SYSTEM, ps)));
    Call("part_system_clear", Ref(REF_TYPE_PARTICLE_SYSTEM, ps));
    EXPECT_EQ(Number("part_system_get_layer", Ref(REF_TYPE_PARTICLE_SYSTEM, ps)), layer);

    // A layer of another room: the system stays in the current room at its own depth.
    Call("part_system_depth", Ref(REF_TYPE_PARTICLE_SYSTEM, ps), 42);
    Run_ApplyDeferredChanges();
    Call("layer_set_target_room", 1);
    Call("part_system_layer", Ref(REF_TYPE_PARTICLE_SYSTEM, ps), "effects");
    Call("layer_reset_target_room");
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Where(ps), "-@42 dynamic");
}

TEST_F(ParticleRoomsTest, PersistentSystemsFollowTheirLayerIntoTheNextRoom) {
    const int32_t named = Make("part_system_create_layer", "Effects", 1);
    const int32_t loose = Make("part_system_create");
    const int32_t local = Make("part_system_create_layer", "Back");
    EXPECT_EQ(Where(loose), "-@0 dynamic");
    GoTo(1);
    // The layer of the same name, compared without case.
    EXPECT_EQ(Where(named), "effects@5");
    // A dynamic layer of its depth, not the editor's layer of that depth.
    EXPECT_EQ(Where(loose), "-@0 dynamic");
    EXPECT_FALSE(ParticleSystem_Exists(local));
    GoTo(2);
    // No layer of that name: a new one at the system's depth.
    EXPECT_EQ(Where(named), "effects@10");
    EXPECT_TRUE(ParticleSystem_Exists(loose));
}

TEST_F(ParticleRoomsTest, EffectsOnLayersAndDepthsHaveTheirOwnSystems) {
    Call("effect_create_layer", "Back", 1, 10, 10, 1, 0xFFFFFF);
    Call("effect_create_depth", 77, 2, 10, 10, 1, 0xFFFFFF);
    Call("effect_create_depth", 77, 2, 10, 10, 1, 0xFFFFFF);
    EXPECT_EQ(TakeError(), "");
    CLayer* back = Layer_FindByName(Run_CurrentRoom, "Back");
    ASSERT_TRUE(ParticleSystem_Exists(back->effectSystem));
    EXPECT_EQ(ParticleSystem_CountParticles(back->effectSystem), 1);
    CLayer* deep = Layer_FindAtDepth(Run_CurrentRoom, 77, true);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(ParticleSystem_CountParticles(deep->effectSystem), 2);
    Call("effect_create_layer", "Nowhere", 1, 10, 10, 1, 0xFFFFFF);
    EXPECT_NE(TakeError().find("layer name (Nowhere) does not exist"), std::string::npos);
}

} // namespace
