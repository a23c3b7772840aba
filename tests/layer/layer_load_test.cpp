// Room layer data read from the data file: every layer kind, the element records, the effect
// settings, run-length encoded tilemap cells and the malformed lists that end the load.
#include <cstring>

#include "runner/layer/layers/layer.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

// Loads writer-built games and checks what the loader made of their room layers. Two tests read
// the template of room 0 straight after the load, where names, texts and tilemap cells still point
// into the data file's image. The tilemap test goes on to start the room and looks at the live
// copy, whose cells are decoded. The last test feeds in malformed layer data and expects the load
// to end with an error that names the fault.
class LayerLoadTest : public LayerGameTest {};

// Walks from the head of the list and returns null if no element has the kind. The cast is
// unchecked, so T must be the class that belongs to the kind. With several matches, the one
// nearest the head wins.
template <class T> T* FirstOf(CLayer* layer, int32_t kind) {
    for (CLayerElement* e = layer->elements.first; e; e = e->next)
        if (e->kind == kind) return static_cast<T*>(e);
    return nullptr;
}

TEST_F(LayerLoadTest, TemplateLayersTakeTheirDepthOrderIdsAndElements) {
    Load(LayerGame_Build());
    CRoom* room = Room_Data(0);
    ASSERT_NE(room, nullptr);
    // Equal depths keep their file order; "Odd" (an unknown kind) is an empty layer.
    EXPECT_EQ(LayerNames(room),
              (std::vector<std::string>{"Instances", "Glow", "Assets", "Odd", "Tiles", "Back"}));
    // The layer is called "Odd" in the file, so this also shows that the lookup by name ignores
    // case.
    EXPECT_EQ(Layer_FindByName(room, "odd")->elements.count, 0);
    // The highest id in room 0 is 12; the 30 belongs to room 3's layer "Stay", so the maximum
    // spans the rooms of the file.
    EXPECT_EQ(Layer_GetMaxLoadedId(), 30);
    EXPECT_TRUE(Wad_Contains(Layer_Find(room, 3)->name));

    CLayer* instances = Layer_Find(room, 3);
    ASSERT_EQ(instances->elements.count, 3);
    // Each new instance element goes first: the file's last id leads.
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(instances->elements.first)->instanceId, 100009);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(instances->elements.first)->instance, nullptr);
    // Answered from the template: no room has been started at this point.
    EXPECT_EQ(Layer_GetInstanceLayerId(room, 100001), 3);

    auto* back = FirstOf<CLayerBackgroundElement>(Layer_Find(room, 5), LAYER_ELEMENT_BACKGROUND);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "Back");
    // The file's colour 0x80FF0000 is split in two: the low 24 bits become the blend and the top
    // byte, 0x80 = 128, becomes the alpha, 128 / 255.
    EXPECT_EQ(back->background->blend, 0xFF0000);
    EXPECT_FLOAT_EQ(back->background->alpha, 128.0f / 255.0f);
    EXPECT_TRUE(back->background->visible);
    EXPECT_EQ(back->background->sprite, -1);

    CLayer* assets = Layer_Find(room, 9);
    // Tiles first, then sprites, sequences, particle systems and text items; each new element
    // of these kinds goes in front of the older ones.
    std::vector<int32_t> kinds;
    for (CLayerElement* e = assets->elements.first; e; e = e->next)
        kinds.push_back(e->kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{9, 6, 8, 4, 7, 7}));
    // There are two tiles, and newer elements go in front, so this is the one read last.
    auto* tile = FirstOf<CLayerTileElement>(assets, LAYER_ELEMENT_TILE);
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(tile->x, 40.0f);
    EXPECT_EQ(tile->left, 16);
    EXPECT_EQ(tile->blend, 0x123456);
    EXPECT_FLOAT_EQ(tile->alpha, 64.0f / 255.0f);
    auto* sprite = FirstOf<CLayerSpriteElement>(assets, LAYER_ELEMENT_SPRITE);
    EXPECT_STREQ(sprite->name, "spr_a");
    EXPECT_EQ(sprite->index, 2.0f);
    EXPECT_EQ(sprite->headPosition, 2.0f);
    auto* text = FirstOf<CLayerTextElement>(assets, LAYER_ELEMENT_TEXT);
    EXPECT_STREQ(text->text, "Hello");
    EXPECT_TRUE(Wad_Contains(text->text));
    EXPECT_EQ(text->alignment, 0x0102);
    EXPECT_TRUE(text->wrap);
    EXPECT_EQ(FirstOf<CLayerSequenceElement>(assets, LAYER_ELEMENT_SEQUENCE)->headPosition, 3.0f);
    EXPECT_EQ(FirstOf<CLayerParticleElement>(assets, LAYER_ELEMENT_PARTICLE)->systemId, -1);

    auto* map = FirstOf<CLayerTilemapElement>(Layer_Find(room, 7), LAYER_ELEMENT_TILEMAP);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width, 4);
    EXPECT_EQ(map->height, 3);
    EXPECT_TRUE(Wad_Contains(map->cells)); // still encoded in the file
    std::vector<uint32_t> cells(12);
    TilemapData_DecodeRLE(reinterpret_cast<const uint8_t*>(map->cells), cells.data(), 12);
    // Cell number n sits at index n - 1. Cell 5 is mirrored, which sets bit 0x10000000, and cell 6
    // is flipped, which sets 0x20000000; the tile index stays in the low bits.
    EXPECT_EQ(cells[4], 0x10000005u);
    EXPECT_EQ(cells[5], 0x20000006u);
    EXPECT_EQ(cells[11], 12u);
}

TEST_F(LayerLoadTest, EffectPropertiesGroupByNameAndLeaveImagesOut) {
    Load(LayerGame_Build());
    const LayerEffectParams* fx = Layer_Find(Room_Data(0), 11)->effectParams;
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->effectType, "fx_glow");
    EXPECT_FALSE(fx->singleLayer); // an effect layer
    ASSERT_EQ(fx->count, 4);
    // The values are untyped, so this helper fits only parameters that hold floats; the text
    // parameter below is read as an array of strings instead.
    auto floats = [&](int32_t i) {
        const LayerEffectParam& p = fx->params[i];
        return std::vector<float>(static_cast<float*>(p.values),
                                  static_cast<float*>(p.values) + p.valueCount);
    };
    EXPECT_STREQ(fx->params[0].name, "g_Strength");
    // Both numbers sit under one parameter, as values of the same name are gathered into one
    // array.
    EXPECT_EQ(floats(0), (std::vector<float>{1.5f, 2.5f}));
    EXPECT_STREQ(fx->params[1].name, "g_Tint");
    EXPECT_EQ(floats(1), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    // A colour without its "#" stores four zeros.
    EXPECT_EQ(floats(2), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_STREQ(fx->params[3].name, "g_Sprite");
    EXPECT_EQ(fx->params[3].valueKind, LAYER_EFFECT_TEXT);
    ASSERT_EQ(fx->params[3].valueCount, 1);
    EXPECT_STREQ(static_cast<char**>(fx->params[3].values)[0], "spr_a");
}

// The encoded bytes, the map's size, the cells expected after decoding, and the exact console
// output, empty when nothing may be printed.
struct RunCase {
    std::vector<uint8_t> runs;
    int32_t width, height;
    std::vector<uint32_t> cells;
    const char* message;
};

TEST_F(LayerLoadTest, RunsDecodeIntoTheLiveRoomsCells) {
    // A control byte with the high bit set repeats the next 32-bit cell, low byte first: 0x83
    // gives 3 + 1 = 4 copies. Without that bit it counts the literal cells that follow: 0x02 is
    // followed by two. A count of 0x00 yields no cell, and decoding goes on with the next control
    // byte.
    const RunCase cases[] = {
        {{0x83, 5, 0, 0, 0}, 2, 2, {5, 5, 5, 5}, ""},
        {{0x02, 1, 0, 0, 0, 2, 0, 0, 0}, 2, 1, {1, 2}, ""},
        {{0x00, 0x01, 7, 0, 0, 0}, 1, 1, {7}, ""},
        // Five cells for four: the fifth is not written.
        {{0x84, 9, 0, 0, 0}, 2, 2, {9, 9, 9, 9}, "size mismatch got 5 expected 4 - sz=-1\n"},
    };
    for (const RunCase& c : cases) {
        Load(LayerGame_BuildTilemap(c.width, c.height, c.runs));
        // Drops what the load printed, so that the comparison below sees only the output of
        // starting the room.
        TakeConsole();
        Room_Start(0, false);
        CLayer* layer = Layer_Find(Run_CurrentRoom, 1);
        auto* map = FirstOf<CLayerTilemapElement>(layer, LAYER_ELEMENT_TILEMAP);
        ASSERT_NE(map, nullptr);
        // The live room holds its own decoded cells, outside the file's image.
        EXPECT_FALSE(Wad_Contains(map->cells));
        EXPECT_EQ(std::vector<uint32_t>(map->cells, map->cells + c.cells.size()), c.cells);
        EXPECT_EQ(TakeConsole(), c.message);
        // Rebuilds the fixture by hand so that each case loads into a fresh state. The closing
        // SetUp also leaves the framework's own TearDown something to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(LayerLoadTest, MalformedLayerDataEndsTheLoad) {
    const std::pair<LayerGameFault, const char*> faults[] = {
        {FAULT_LIST_COUNT, "the layer list"},
        {FAULT_INSTANCE_COUNT, "a layer's instance list"},
        {FAULT_RLE_PAST_IMAGE, "runs past the image"},
        {FAULT_PROPERTY_COUNT, "effect properties"},
        {FAULT_DUPLICATE_ID, "two layers have the id"},
        {FAULT_EFFECT_TYPE, "an effect type name at"},
    };
    for (const auto& [fault, text] : faults) {
        // Stays empty if the load does not throw, and then both searches below fail.
        std::string message;
        try {
            Load(LayerGame_BuildFaulty(fault));
        } catch (const CLoadError& error) {
            message = error.what();
        }
        // The fault's number is printed with a failure, to tell which round of the loop it came
        // from.
        EXPECT_NE(message.find("Chunk ROOM"), std::string::npos) << fault << ": " << message;
        EXPECT_NE(message.find(text), std::string::npos) << fault << ": " << message;
        TearDown();
        SetUp();
    }
}

} // namespace
