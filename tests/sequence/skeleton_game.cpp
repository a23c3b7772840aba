// The skeletal-sprite test game.
#include "tests/sequence/skeleton_game.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/async/async_load.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/lib/system/init_functions.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/room.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

#include <bit>

// Builds a small game in memory, loads it and gives the tests the means to run script functions on
// it and read back what was drawn. LoadGame packs the JSON, this atlas and a generated texture
// page into a data file, and the loader gets the object's event functions through FillLink. Those
// events write to g_SkeletonGameLog, which tests compare. A test calls LoadGame before it makes
// instances or draws, since that sets the current room and creates the surface; TearDown then
// releases instances, sprites and objects.
const char* const kSkeletonGameAtlas = R"(
page.png
size: 64,32
format: RGBA8888
filter: Nearest,Nearest
repeat: none
red
  rotate: false
  xy: 0, 0
  size: 24, 8
  orig: 24, 8
  offset: 0, 0
  index: -1
green
  rotate: false
  xy: 32, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

// In "alt" the head's attachment keeps the name "green" but its path is "red", so a query by name
// gives "green" while red is drawn. The opening brace is the first character because a test
// overwrites character 0 to make the text unreadable.
const char* const kSkeletonGameJson = R"({
"skeleton": { "spine": "3.8.99" },
"bones": [ { "name": "root" }, { "name": "neck", "parent": "root", "y": 12 } ],
"slots": [
  { "name": "body", "bone": "root", "attachment": "red" },
  { "name": "head", "bone": "neck", "attachment": "green" }
],
"skins": [
  { "name": "default", "attachments": {
    "body": { "red": { "width": 24, "height": 8 } },
    "head": { "green": { "width": 8, "height": 8 } } } },
  { "name": "alt", "attachments": {
    "head": { "green": { "path": "red", "width": 8, "height": 8 } } } }
],
"events": { "hit": { "int": 3, "float": 1.5, "string": "boom" } },
"animations": {
  "nod": {
    "bones": { "neck": { "translate": [ { "time": 0 }, { "time": 1, "x": 30 } ] } },
    "events": [ { "time": 0.5, "name": "hit" } ]
  },
  "idle": { "bones": { "neck": { "rotate": [ { "time": 0 }, { "time": 2 } ] } } }
}
})";

std::vector<std::string> g_SkeletonGameLog;

namespace {

// Outlives the single test, so each instance linked into it has to be unlinked again in TearDown.
CRoom g_room;

std::string MapText(CDS_Map* map, const char* key) {
    RValue k{};
    k.kind = VALUE_UNDEFINED;
    RValue_SetString(&k, key);
    const CDS_MapEntry* e = map->Find(&k);
    // The key is needed for the lookup alone and is freed before any return; the entry found still
    // belongs to the map.
    RValue_Free(&k);
    // A missing key shows up as "?" in the log line, so the comparison fails visibly.
    if (!e) return "?";
    if (e->value.Kind() == VALUE_STRING) return RValue_GetText(&e->value);
    char text[32];
    // %g drops trailing zeros: 3 is logged as "3" and 1.5 as "1.5".
    snprintf(text, sizeof text, "%g", e->value.val);
    return text;
}

void lfc_Object_obj_skel_Other_58(VVObjectBase*, VVObjectBase*) {
    g_SkeletonGameLog.push_back("update");
}

void lfc_Object_obj_skel_Other_59(VVObjectBase*, VVObjectBase*) {
    CDS_Map* map = DsMap_Get(g_AsyncLoad);
    if (!map) {
        g_SkeletonGameLog.push_back("event without a map");
        return;
    }
    std::string line = "event";
    // The order of the keys fixes the line: the "hit" event on track 0 gives "event hit 0 3 1.5
    // boom".
    for (const char* key : {"name", "track", "integer", "float", "string"})
        line += " " + MapText(map, key);
    g_SkeletonGameLog.push_back(line);
}

// The object's event records in LoadGame refer to these entries by position, 0 and 1, so the order
// here must match them.
CodeEntry g_entries[] = {
    {"lfc_Object_obj_skel_Other_58", {.event = lfc_Object_obj_skel_Other_58}, nullptr},
    {"lfc_Object_obj_skel_Other_59", {.event = lfc_Object_obj_skel_Other_59}, nullptr},
};

int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

// A RAW page: the red and green regions, blue elsewhere.
std::vector<uint8_t> Page() {
    std::vector<uint8_t> bytes;
    // Writes the low byte first, so kRed, 0xFF0000FF, becomes the bytes FF 00 00 FF: red, green,
    // blue, alpha.
    const auto word = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    };
    for (uint32_t w : {0x20574152u, 64u, 32u, 0u})
        word(w);
    // The rectangles must agree with the atlas: red 24 x 8 at (0, 0), green 8 x 8 at (32, 0).
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            word(y < 8 && x < 24 ? kRed : y < 8 && x >= 32 && x < 40 ? kGreen : 0xFFFF0000u);
    return bytes;
}

} // namespace

void SkeletonGameTest::SetUp() {
    GlBuiltinTest::SetUp();
    InitResourceFunctions();
    g_SpriteCullingOff = 1;
    g_SkeletonGameLog.clear();
}

void SkeletonGameTest::TearDown() {
    for (CInstance* i : instances) {
        // Unlinked before it is deleted; otherwise the room would keep a pointer to freed memory
        // into the next test.
        g_room.active.Unlink(i);
        delete i;
    }
    instances.clear();
    Run_SetCurrentRoom(nullptr);
    surface.reset();
    Sprite_FreeAll();
    ObjectLists_Free();
    GC_Shutdown();
    GlBuiltinTest::TearDown();
}

void SkeletonGameTest::LoadGame(const std::string& json) {
    datafile::DataFileWriter w;
    // The order of the Add calls gives the indices the tests use: spr_skel is sprite 0, spr_blue
    // sprite 1 and obj_skel object 0.
    w.AddTexturePage({0, 0, 64, 32, 0, Page()});
    datafile::PageEntryRecord e;
    e.width = e.targetWidth = e.frameWidth = 64;
    e.height = e.targetHeight = e.frameHeight = 32;
    datafile::SpriteRecord s;
    s.name = "spr_skel";
    s.kind = 2;
    s.width = s.height = 32;
    s.frames.push_back(int32_t(w.AddPageEntry(e)));
    s.skeleton = datafile::SpriteSkeleton{2, json, kSkeletonGameAtlas, {{64, 32}}};
    w.AddSprite(s);
    // A bitmap sprite over a blue square of the page.
    datafile::PageEntryRecord b;
    b.x = 48;
    b.y = 8;
    b.width = b.targetWidth = b.frameWidth = 8;
    b.height = b.targetHeight = b.frameHeight = 8;
    datafile::SpriteRecord blue;
    blue.name = "spr_blue";
    blue.width = blue.height = 8;
    // The box edges are inclusive, so 8 pixels end at 7.
    blue.bboxRight = blue.bboxBottom = 7;
    blue.frames.push_back(int32_t(w.AddPageEntry(b)));
    w.AddSprite(blue);
    datafile::ObjectRecord o;
    o.name = "obj_skel";
    o.sprite = 0;
    o.events = {{7, 58, 0}, {7, 59, 1}};
    w.AddObject(o);
    // A failing ASSERT returns from LoadGame but not from the test that called it, which would go
    // on without a surface.
    ASSERT_TRUE(TestGame_Load(w.Build(), FillLink));
    Run_SetCurrentRoom(&g_room);
    TV sw = Real(64), sh = Real(48);
    surface = Call("surface_create", {&sw, &sh});
}

CInstance* SkeletonGameTest::MakeInstance(float x, float y) {
    // The fixture owns the instance and deletes it in TearDown. Ids stay distinct because the list
    // only grows during a test.
    auto* i = new CInstance(x, y, 100000 + int32_t(instances.size()), 0, true);
    i->SetSpriteIndex(0);
    g_room.active.Append(i);
    instances.push_back(i);
    return i;
}

std::unique_ptr<TV> SkeletonGameTest::Run(CInstance* self, const char* name,
                                          const std::vector<Arg>& args) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    // Each value has its own allocation, so the pointers gathered beside it stay valid when the
    // vector grows.
    std::vector<std::unique_ptr<TV>> values;
    std::vector<RValue*> pointers;
    for (const Arg& a : args) {
        if (const double* d = std::get_if<double>(&a))
            values.push_back(std::make_unique<TV>(VALUE_REAL, std::bit_cast<uint64_t>(*d)));
        else
            values.push_back(std::make_unique<TV>(std::get<std::string>(a).c_str()));
        pointers.push_back(&values.back()->v);
    }
    auto result = std::make_unique<TV>();
    error.clear();
    try {
        Builtin_Call(self, self, &result->v, int32_t(pointers.size()), index, pointers.data());
    } catch (VVLFCException& e) {
        error = ScriptError_Member(&e.value, "message");
    }
    return result;
}

void SkeletonGameTest::DrawToSurface(const std::function<void()>& draw) {
    Call("surface_set_target", {&surface->v});
    // Clears to zero colour and alpha, so undrawn pixels read as kClear. Being a Run call, it also
    // resets error.
    Run(nullptr, "draw_clear_alpha", {0.0, 0.0});
    draw();
    Call("surface_reset_target");
}

uint32_t SkeletonGameTest::At(int32_t x, int32_t y) {
    TV px = Real(x), py = Real(y);
    return uint32_t(Number(Call("surface_getpixel_ext", {&surface->v, &px, &py})));
}
