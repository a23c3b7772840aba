// Layers in saved games, through game_save_buffer and game_load_buffer: every saved element kind
// comes back as it was saved, the rest are missing, and a layer record that does not fit is
// refused with the game left as it was.
#include <cstring>

#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/run/rooms/room.h"
#include "runner/run/saves/saved_game.h"
#include "tests/layer/layer_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class LayerSavedTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        SavedGame_AddRows();
        Enter(0);
    }
    void TearDown() override {
        Game_ApplyQueuedLoad();
        Buffer_FreeAll();
        LayerGameTest::TearDown();
    }

    Bytes Save() {
        const int32_t index = Buffer_Create(1, BUFFER_GROW, 1);
        EXPECT_EQ(Call("game_save_buffer", {Ref(REF_TAG_BUFFER, index)}), "");
        const IBuffer* buffer = Buffer_Get(index);
        Bytes bytes(buffer->data, buffer->data + buffer->usedSize);
        Buffer_Delete(index);
        return bytes;
    }

    // Queues the bytes with game_load_buffer and applies them as the next frame does.
    bool Load(const Bytes& bytes) {
        const int32_t index = Buffer_Create(int32_t(bytes.size()), BUFFER_FIXED, 1);
        Buffer_Get(index)->WriteBytes(bytes.data(), 1, int32_t(bytes.size()));
        EXPECT_EQ(Call("game_load_buffer", {Ref(REF_TAG_BUFFER, index)}), "");
        const bool applied = Game_ApplyQueuedLoad();
        Buffer_Delete(index);
        return applied;
    }

    double Get(const char* name, std::initializer_list<TestValue> args) {
        EXPECT_EQ(Call(name, args), "") << name;
        return Number();
    }

    // The kinds of a layer's elements in list order.
    static std::vector<int32_t> Kinds(int32_t layerId) {
        std::vector<int32_t> kinds;
        CLayer* layer = Layer_Find(Run_CurrentRoom, layerId);
        for (CLayerElement* e = layer ? layer->elements.first : nullptr; e; e = e->next)
            kinds.push_back(e->kind);
        return kinds;
    }

    static int32_t First(int32_t layerId, int32_t kind) {
        CLayer* layer = Layer_Find(Run_CurrentRoom, layerId);
        for (CLayerElement* e = layer ? layer->elements.first : nullptr; e; e = e->next)
            if (e->kind == kind) return e->id;
        return -1;
    }

    static constexpr uint32_t REF_TAG_BUFFER = 0x08000001;
};

TEST_F(LayerSavedTest, LayersComeBackAsSavedAndSaveAgainToTheSameBytes) {
    // Layers: "Instances" 3, "Back" 5 (background), "Tiles" 7 (tilemap), "Assets" 9.
    const int32_t map = First(7, LAYER_ELEMENT_TILEMAP);
    ASSERT_EQ(Call("tilemap_set", {Ref(REF_TYPE_TILEMAP, map), Num(9), Num(1), Num(2)}), "");
    ASSERT_EQ(Call("tilemap_set_mask", {Ref(REF_TYPE_TILEMAP, map), Num(0xFF)}), "");
    const int32_t back = First(5, LAYER_ELEMENT_BACKGROUND);
    ASSERT_EQ(Call("layer_background_alpha", {Num(back), Num(0.25)}), "");
    ASSERT_EQ(Call("layer_sprite_create", {Text("Instances"), Num(30), Num(40), Num(2)}), "");
    const double made = Number();
    ASSERT_EQ(Call("layer_sprite_index", {Num(made), Num(3)}), "");
    ASSERT_EQ(Call("layer_script_begin", {Num(9), Num(12)}), "");
    ASSERT_EQ(Call("layer_x", {Num(9), Num(6.5)}), "");
    const std::vector<int32_t> assetKinds = Kinds(9);
    const Bytes saved = Save();

    // Changes after the save that the load must undo.
    ASSERT_EQ(Call("layer_background_alpha", {Num(back), Num(1)}), "");
    ASSERT_EQ(Call("tilemap_set", {Ref(REF_TYPE_TILEMAP, map), Num(0), Num(1), Num(2)}), "");
    ASSERT_EQ(Call("layer_sprite_destroy", {Num(made)}), "");
    ASSERT_EQ(Call("layer_x", {Num(9), Num(0)}), "");
    ASSERT_TRUE(Load(saved));

    // Elements get new ids: find them again.
    const int32_t map2 = First(7, LAYER_ELEMENT_TILEMAP);
    EXPECT_EQ(Get("tilemap_get", {Ref(REF_TYPE_TILEMAP, map2), Num(1), Num(2)}), 9);
    EXPECT_EQ(Get("tilemap_get_mask", {Ref(REF_TYPE_TILEMAP, map2)}), 0xFF);
    EXPECT_EQ(Get("tilemap_get_width", {Ref(REF_TYPE_TILEMAP, map2)}), 4);
    EXPECT_EQ(Get("layer_background_get_alpha", {Num(First(5, LAYER_ELEMENT_BACKGROUND))}), 0.25);
    const int32_t sprite = First(3, LAYER_ELEMENT_SPRITE);
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(Get("layer_sprite_get_x", {Num(sprite)}), 30);
    EXPECT_EQ(Get("layer_sprite_get_sprite", {Num(sprite)}), 2);
    EXPECT_EQ(Get("layer_sprite_get_index", {Num(sprite)}), 0); // the index is not saved
    EXPECT_TRUE(Layer_FindElement(Run_CurrentRoom, sprite)->setUp);
    EXPECT_EQ(Get("layer_get_x", {Num(9)}), 6.5);
    EXPECT_EQ(Get("layer_get_script_begin", {Num(9)}), 12);
    EXPECT_NE(LayerScriptInstance_Get(), nullptr);
    // The instances join their layers again, in front of the restored sprite.
    EXPECT_EQ(Get("layer_has_instance", {Num(3), Num(100001)}), 1);
    EXPECT_EQ(Kinds(3).back(), LAYER_ELEMENT_SPRITE);
    // Sequences, particle systems and text items are not saved; tiles keep their order.
    const std::vector<int32_t> expected = {LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_TILE,
                                           LAYER_ELEMENT_TILE};
    EXPECT_EQ(Kinds(9), expected);
    EXPECT_GT(assetKinds.size(), expected.size());

    EXPECT_EQ(Save(), saved);
}

// A camera's script index beyond an int32 is saved as a layer's is.
TEST_F(LayerSavedTest, ACamerasFarScriptIndexIsSavedAsALayersIs) {
    ASSERT_EQ(Call("camera_create", {}), "");
    const double camera = Number();
    ASSERT_EQ(Call("camera_set_update_script", {Num(camera), Num(1e12)}), "");
    ASSERT_EQ(Call("layer_script_begin", {Num(9), Num(1e12)}), "");
    ASSERT_TRUE(Load(Save()));
    EXPECT_EQ(Get("camera_get_update_script", {Num(camera)}),
              Get("layer_get_script_begin", {Num(9)}));
}

TEST_F(LayerSavedTest, ATilemapWithANegativeSideIsSavedEmptySoTheGameStillLoads) {
    ASSERT_EQ(Call("layer_tilemap_create", {Num(9), Num(0), Num(0), Num(0), Num(-1), Num(4)}), "");
    const Bytes saved = Save();
    ASSERT_TRUE(Load(saved));
    const int32_t map = First(9, LAYER_ELEMENT_TILEMAP);
    ASSERT_GE(map, 0);
    EXPECT_EQ(Get("tilemap_get_width", {Ref(REF_TYPE_TILEMAP, map)}), 0);
    EXPECT_EQ(Get("tilemap_get_height", {Ref(REF_TYPE_TILEMAP, map)}), 4);
}

// The offset of a tilemap record's width and height in saved bytes.
size_t FindTilemapSize(const Bytes& bytes, int32_t width, int32_t height) {
    const int32_t size[2] = {width, height};
    for (size_t at = 0; at + 16 <= bytes.size(); ++at) {
        uint32_t cell = 0;
        std::memcpy(&cell, &bytes[at + 12], 4);
        if (std::memcmp(&bytes[at], size, 8) == 0 && cell == 1) return at;
    }
    return 0;
}

TEST_F(LayerSavedTest, ARecordThatDoesNotFitIsRefusedWithNothingChanged) {
    const Bytes saved = Save();
    const size_t size = FindTilemapSize(saved, 4, 3);
    ASSERT_GT(size, 0u);
    CRoom* room = Run_CurrentRoom;
    CLayer* tiles = Layer_Find(room, 7);
    const int32_t map = First(7, LAYER_ELEMENT_TILEMAP);
    const struct {
        int32_t width, height;
    } inflated[] = {{4, 0x10000}, {0x7FFFFFFF, 0x7FFFFFFF}, {1 << 20, 1 << 20}};
    for (const auto& i : inflated) {
        Bytes bad = saved;
        std::memcpy(&bad[size], &i.width, 4);
        std::memcpy(&bad[size + 4], &i.height, 4);
        EXPECT_FALSE(Load(bad)) << i.width << " x " << i.height;
        EXPECT_EQ(Run_CurrentRoom, room);
        EXPECT_EQ(Layer_Find(room, 7), tiles);
        EXPECT_EQ(First(7, LAYER_ELEMENT_TILEMAP), map);
    }
    // Cut inside the cells.
    EXPECT_FALSE(Load(Bytes(saved.begin(), saved.begin() + long(size) + 20)));
    EXPECT_EQ(Run_CurrentRoom, room);
    EXPECT_TRUE(Load(saved));
}

} // namespace
