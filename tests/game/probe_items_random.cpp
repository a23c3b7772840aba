// Scenario "items_random": a new game's player with a base of stations and chests around it
// takes seeded random steps through the game's own methods: opening the player inventory and
// the stations and chests, clicking their cells, crafting, cooking and smelting, closing,
// throwing, walking onto dropped items, placing and breaking stations and chests, dying (also
// with windows open), travelling far enough for the base's chunks to unload, waiting, saving and
// quitting to load the slot again. After every step the probe counts every item there is: the
// player's grid and hand, the dropped items, the base's chests and stations (runs in progress
// and waiting dishes too), and after a save the saved files. Each item is counted as the raw
// materials it is made of (in quarters, since a wood gives four fences), so crafting changes
// nothing; a thrown item or a broken object's own item that despawns after its minute on the
// ground is booked out (any other item must wait for the player), and a load starts again from
// what the files held. After the last step the game is saved, quit and loaded, a minute passes
// and everything is counted once more. Prints "seed", one "step" per step, a "mismatch"
// whenever the count is not what the steps made of it, and "lying", the items lying in the world
// at the end. The seed is ITEMS_SEED (a default when unset), the number of steps ITEMS_STEPS.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/saves/save_files.h"
#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"
#include "tests/game/probe_gui.h"
#include "tests/game/probe_objects.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(SAVE_SLOT)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(MAX_X)
GAME_VAR(state)
GAME_VAR(inventory)
GAME_VAR(inv_dimensions)
GAME_VAR(in_hand)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(itemstack)
GAME_VAR(despawn_ticks)
GAME_VAR(object)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(cooking)
GAME_VAR(cooked_item)
GAME_VAR(material)
GAME_VAR(open_guis)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(selected_tile)
GAME_VAR(activate)
GAME_VAR(activate_button)
GAME_VAR(destroy)
GAME_VAR(damage)
GAME_VAR(throw_item)
GAME_VAR(use_hotbar)
GAME_VAR(close_guis)
GAME_VAR(open_player_inventory)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(string)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChest = 9;
constexpr int32_t kObjCookingStation = 21;
constexpr int32_t kObjCraftingStation = 22;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjSmeltingStation = 110;
// The base: tiles within these offsets of its centre tile.
constexpr int32_t kBaseReach = 3;
constexpr int32_t kDefaultSteps = 70;
constexpr int32_t kRespawnPatience = 900;
constexpr int32_t kLoadPatience = 3000;
constexpr int32_t kBasePatience = 600;
constexpr int32_t kMinute = 3600 + 60;

// Raw materials, in quarter units, keyed by the raw item.
using Book = std::map<int32_t, int64_t>;

const std::map<int32_t, Book>& Recipes() {
    // Each item as the raw materials of its recipe: wood, rock, garlic and wheat.
    static const std::map<int32_t, Book> table = {
        {82, {{88, 4}}},          {59, {{80, 4}}},  {70, {{71, 4}, {88, 4}}},
        {69, {{71, 4}, {80, 4}}}, {86, {{88, 8}}},  {84, {{88, 12}}},
        {85, {{88, 8}}},          {78, {{88, 4}}},  {61, {{88, 8}, {75, 4}}},
        {77, {{75, 32}}},         {62, {{88, 8}}},  {60, {{88, 16}}},
        {83, {{88, 1}}},          {87, {{88, 2}}},  {66, {{88, 1}}},
        {65, {{88, 4}, {75, 4}}}, {58, {{88, 24}}}, {81, {{71, 1}, {75, 1}}},
    };
    return table;
}

// The item a placed object is, as the player placed it.
int32_t ItemOfObject(int32_t object) {
    switch (object) {
    case kObjChest:
        return 60;
    case kObjCookingStation:
        return 61;
    case kObjCraftingStation:
        return 62;
    case kObjSmeltingStation:
        return 77;
    default:
        return kNoone;
    }
}

// The timed stations' recipes, as the saved records name them by index.
const std::vector<std::vector<std::pair<int32_t, int32_t>>>& RunMaterials(int32_t object) {
    static const std::vector<std::vector<std::pair<int32_t, int32_t>>> cooking = {
        {{71, 1}, {82, 1}}, {{80, 1}}, {{71, 1}, {59, 1}}};
    static const std::vector<std::vector<std::pair<int32_t, int32_t>>> smelting = {{{75, 1}}};
    return object == kObjCookingStation ? cooking : smelting;
}

void AddUnits(Book& book, int32_t item, double units) {
    const auto it = Recipes().find(item);
    if (it == Recipes().end()) {
        book[item] += int64_t(units * 4);
        return;
    }
    for (const auto& [raw, quarters] : it->second)
        book[raw] += int64_t(units * double(quarters));
}

void AddStack(Book& book, const CValue& stack) {
    if (stack.Kind() != VALUE_OBJECT) return;
    const CValue item = Game_GetOf(stack, v_item_asset);
    if (item == CValue(kNoone)) return;
    AddUnits(book, item.Int(), Game_GetOf(stack, v_amount).Real());
}

void AddGrid(Book& book, const CValue& grid) {
    for (int32_t c = 0; c < grid.Length(); ++c)
        for (int32_t r = 0; r < grid[c].Length(); ++r)
            AddStack(book, grid.At(c, r));
}

Book Minus(Book a, const Book& b) {
    for (const auto& [item, quarters] : b)
        a[item] -= quarters;
    std::erase_if(a, [](const auto& entry) { return entry.second == 0; });
    return a;
}

std::string Text(const Book& book) {
    std::string text;
    for (const auto& [item, quarters] : book)
        if (quarters != 0)
            text +=
                (text.empty() ? "" : ",") + std::to_string(item) + ":" + std::to_string(quarters);
    return text.empty() ? "none" : text;
}

std::mt19937 g_random;
int32_t g_frame = 0;
int32_t g_phase = 0;
int32_t g_step = 0;
int32_t g_steps = kDefaultSteps;
int32_t g_wait = 0;
int32_t g_patience = 0;
// Frames spent waiting for the base's tiles after the player came back.
int32_t g_baseFrames = 0;
std::string g_action;
std::map<std::string, int32_t> g_taken;
// The base's centre tile, in room pixels (its centre).
double g_baseX = 0;
double g_baseY = 0;
// What the count should be, what has despawned since, and what the last save wrote.
Book g_ledger;
Book g_despawned;
Book g_saved;
bool g_hasSave = false;
// Dropped items seen in the last frame: their value, steps left to live and whether they may
// despawn (a thrown item or a broken object's own item).
struct CSeenItem {
    Book value;
    double ticks;
    bool mayGo;
};
std::map<int32_t, CSeenItem> g_seen;
// The item of the object the last break took, and the items that may despawn as the last save
// placed them.
int32_t g_brokenItem = kNoone;
std::multiset<std::string> g_savedMayGo;
// 0 while stepping; 1 once the last step saved and quit; 2 while the last minute passes.
int32_t g_final = 0;

enum Wait { NONE, RESPAWN, BASE, QUIT, LOADED };
Wait g_until = NONE;

int32_t Random(int32_t n) {
    return int32_t(g_random() % uint32_t(n));
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

CValue BaseTile(VVObjectBase* self, int32_t i, int32_t j) {
    return ProbeBlock_TileAt(self, g_baseX + i * kTile, g_baseY + j * kTile);
}

bool BaseReady(VVObjectBase* self) {
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return false;
    for (int32_t i = -kBaseReach; i <= kBaseReach; ++i)
        for (int32_t j = -kBaseReach; j <= kBaseReach; ++j)
            if (BaseTile(self, i, j) == CValue(kNoone)) return false;
    return true;
}

// The base's objects that hold items: chests and stations standing on its tiles.
std::vector<CValue> BaseObjects(VVObjectBase* self) {
    std::vector<CValue> found;
    for (int32_t i = -kBaseReach; i <= kBaseReach; ++i)
        for (int32_t j = -kBaseReach; j <= kBaseReach; ++j) {
            const CValue tile = BaseTile(self, i, j);
            if (tile == CValue(kNoone)) continue;
            const CValue object = Game_GetOf(tile, v_object);
            if (ProbeObjects_IsNoone(object) || !Exists(self, object)) continue;
            if (ItemOfObject(Game_GetOf(object, v_object_index).Int()) != kNoone)
                found.push_back(object);
        }
    return found;
}

void AddRun(Book& book, int32_t object, const CValue& recipeIndex) {
    if (recipeIndex == CValue(kNoone)) return;
    for (const auto& [item, units] : RunMaterials(object)[size_t(recipeIndex.Int())])
        AddUnits(book, item, units);
}

// A placed object as the player's item, with what it holds.
void AddObject(Book& book, const CValue& object) {
    const int32_t kind = Game_GetOf(object, v_object_index).Int();
    AddUnits(book, ItemOfObject(kind), 1);
    if (kind == kObjChest) AddGrid(book, Game_GetOf(object, v_inventory));
    if (kind != kObjCookingStation && kind != kObjSmeltingStation) return;
    const CValue cooking = Game_GetOf(object, v_cooking);
    if (cooking.Kind() == VALUE_OBJECT) {
        const CValue materials = Game_GetOf(cooking, v_material);
        for (int32_t i = 0; i < materials.Length(); ++i)
            AddStack(book, materials[i]);
    }
    if (kind == kObjCookingStation) AddStack(book, Game_GetOf(object, v_cooked_item));
}

Book Dropped(VVObjectBase* self) {
    Book book;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i)
        AddStack(book, Game_GetOf(Game_Call(self, f_instance_find, kObjItem, i), v_itemstack));
    return book;
}

Book Live(VVObjectBase* self) {
    Book book = Dropped(self);
    AddGrid(book, Game_GetOf(kObjPlayer, v_inventory));
    AddStack(book, Game_GetOf(kObjPlayer, v_in_hand));
    for (const CValue& object : BaseObjects(self))
        AddObject(book, object);
    return book;
}

CValue Member(VVObjectBase* self, const CValue& s, const char* name) {
    return Game_Call(self, f_struct_get, s, name);
}

// The player file's grid and the base's tiles of the world file.
Book Saved(VVObjectBase* self) {
    Book book;
    const std::string slot = Game_Call(self, f_string, Game_GetGlobal(v_SAVE_SLOT)).Text();
    const CValue player = SaveFile_ReadPlayer(self, "player" + slot + ".json");
    const CValue world = SaveFile_ReadWorld(self, "world0_" + slot + ".json");
    if (player.IsUndefined() || world.IsUndefined()) {
        book[-1] = 1;
        return book;
    }
    AddGrid(book, Member(self, player, "inventory"));
    const double reach = (kBaseReach + 0.5) * kTile;
    const CValue chunks = Member(self, world, "chunks");
    for (int32_t i = 0; i < chunks.Length(); ++i)
        for (int32_t j = 0; j < chunks[i].Length(); ++j) {
            const CValue record = chunks.At(i, j);
            if (!Member(self, record, "defined").Bool()) continue;
            const CValue items = Member(self, record, "dropped_items");
            for (int32_t k = 0; k < items.Length(); ++k)
                AddStack(book, Member(self, items[k], "itemstack"));
            const CValue tiles = Member(self, record, "tile_data");
            for (int32_t a = 0; a < tiles.Length(); ++a)
                for (int32_t b = 0; b < tiles[a].Length(); ++b) {
                    const CValue tile = tiles.At(a, b);
                    const double cx = Game_GetOf(tile, v_pixel_x).Real() + kTile / 2;
                    const double cy = Game_GetOf(tile, v_pixel_y).Real() + kTile / 2;
                    if (std::abs(cx - g_baseX) > reach || std::abs(cy - g_baseY) > reach) continue;
                    const CValue data = Member(self, tile, "object_data");
                    if (!Game_Call(self, f_is_struct, data).Bool()) continue;
                    const int32_t kind = Member(self, data, "object").Int();
                    if (ItemOfObject(kind) == kNoone) continue;
                    AddUnits(book, ItemOfObject(kind), 1);
                    if (kind == kObjChest) AddGrid(book, Member(self, data, "inv"));
                    if (kind == kObjCookingStation || kind == kObjSmeltingStation)
                        AddRun(book, kind, Member(self, data, "recipe"));
                    if (kind == kObjCookingStation)
                        AddStack(book, Member(self, data, "cooked_item"));
                }
        }
    return book;
}

// The item's stack and place, as a save and the load after it keep them.
std::string Signature(const CValue& item) {
    const CValue stack = Game_GetOf(item, v_itemstack);
    return std::to_string(Game_GetOf(stack, v_item_asset).Int()) + ":" +
           std::to_string(Game_GetOf(stack, v_amount).Int()) + "@" +
           std::to_string(std::lround(Game_GetOf(item, v_x).Real() * 100)) + "," +
           std::to_string(std::lround(Game_GetOf(item, v_y).Real() * 100));
}

// A new item may despawn when the step threw it or broke it out of its object, or when the load
// brought back one that could.
bool MayGo(const CValue& item) {
    const CValue stack = Game_GetOf(item, v_itemstack);
    if (g_action == "throw") return true;
    if (g_action == "break")
        return Game_GetOf(stack, v_item_asset) == CValue(g_brokenItem) &&
               Game_GetOf(stack, v_amount) == CValue(1);
    if (g_action != "load") return false;
    const auto found = g_savedMayGo.find(Signature(item));
    if (found == g_savedMayGo.end()) return false;
    g_savedMayGo.erase(found);
    return true;
}

// Items gone since the last frame whose minute on the ground ran out, of those that may go.
void WatchDespawns(VVObjectBase* self) {
    std::map<int32_t, CSeenItem> now;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue item = Game_Call(self, f_instance_find, kObjItem, i);
        Book value;
        AddStack(value, Game_GetOf(item, v_itemstack));
        const auto seen = g_seen.find(item.Int());
        now[item.Int()] = {value, Game_GetOf(item, v_despawn_ticks).Real(),
                           seen == g_seen.end() ? MayGo(item) : seen->second.mayGo};
    }
    for (const auto& [id, seen] : g_seen)
        if (!now.count(id) && seen.ticks < 1.5 && seen.mayGo)
            for (const auto& [raw, quarters] : seen.value)
                g_despawned[raw] += quarters;
    g_seen = now;
}

template <class... A> CValue Manager(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, kObjGuiManager, method, args...);
}

template <class... A>
CValue PlayerCall(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, kObjPlayer, method, args...);
}

CValue OpenWindows() {
    return Game_GetOf(kObjGuiManager, v_open_guis);
}

bool Free() {
    return Game_GetOf(kObjPlayer, v_state) == CValue("IDLE") && OpenWindows().Length() == 0;
}

void PlacePlayer(double x, double y) {
    Game_SetOf(kObjPlayer, v_x, x);
    Game_SetOf(kObjPlayer, v_y, y);
}

// Actions. Each returns false when it cannot be taken now (another is drawn then).

bool OpenInventory(VVObjectBase* self) {
    if (!Free()) return false;
    Manager(self, v_open_player_inventory);
    return true;
}

bool UseObject(VVObjectBase* self) {
    if (!Free()) return false;
    const std::vector<CValue> objects = BaseObjects(self);
    if (objects.empty()) return false;
    Game_CallMethodOf(self, objects[size_t(Random(int32_t(objects.size())))], v_activate);
    return true;
}

// A click on a random cell of a random window that has been laid out, with a press, a split or
// a confirm.
bool Click(VVObjectBase* self) {
    const CValue open = OpenWindows();
    if (open.Length() == 0) return false;
    const CValue window = open[Random(open.Length())];
    if (!Game_Call(self, f_variable_instance_exists, window, "width").Bool()) return false;
    const CValue dimensions = Game_GetOf(window, v_inv_dimensions);
    const int32_t column = Random(dimensions.Length());
    const int32_t row = Random(std::max(dimensions[column].Int(), 1));
    const int32_t inputs[] = {0, 0, 0, 2, 2, 4};
    Game_CallMethodOf(self, window, v_activate_button, column, row, inputs[Random(6)]);
    return true;
}

bool Close(VVObjectBase* self) {
    if (OpenWindows().Length() == 0) return false;
    Manager(self, v_close_guis);
    return true;
}

bool Throw(VVObjectBase* self) {
    if (!Free()) return false;
    Game_SetOf(kObjPlayer, v_selected_hotbar_slot, Random(7));
    PlayerCall(self, v_throw_item);
    return true;
}

// The player walks onto a dropped item near the base.
bool Collect(VVObjectBase* self) {
    if (!Free()) return false;
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    if (n == 0) return false;
    const CValue item = Game_Call(self, f_instance_find, kObjItem, Random(n));
    const double x = Game_GetOf(item, v_x).Real();
    const double y = Game_GetOf(item, v_y).Real();
    if (std::abs(x - g_baseX) > 600 || std::abs(y - g_baseY) > 600) return false;
    PlacePlayer(x, y);
    return true;
}

bool Break(VVObjectBase* self) {
    const std::vector<CValue> objects = BaseObjects(self);
    if (objects.empty()) return false;
    const CValue object = objects[size_t(Random(int32_t(objects.size())))];
    g_brokenItem = ItemOfObject(Game_GetOf(object, v_object_index).Int());
    Game_CallMethodOf(self, object, v_destroy);
    return true;
}

// A chest or station from the hotbar onto a free tile of the base, by the use action.
bool Place(VVObjectBase* self) {
    if (!Free()) return false;
    const CValue grid = Game_GetOf(kObjPlayer, v_inventory);
    std::vector<int32_t> slots;
    for (int32_t c = 0; c < grid.Length(); ++c) {
        const CValue item = Game_GetOf(grid.At(c, 4), v_item_asset);
        if (item == CValue(60) || item == CValue(61) || item == CValue(62) || item == CValue(77))
            slots.push_back(c);
    }
    if (slots.empty()) return false;
    std::vector<CValue> tiles;
    for (int32_t i = -kBaseReach + 1; i < kBaseReach; ++i)
        for (int32_t j = -kBaseReach + 1; j < kBaseReach; ++j) {
            const CValue tile = BaseTile(self, i, j);
            if ((i != 0 || j != 0) && tile != CValue(kNoone) &&
                Game_GetOf(tile, v_object) == CValue(kNoone))
                tiles.push_back(tile);
        }
    if (tiles.empty()) return false;
    Game_SetOf(kObjPlayer, v_selected_hotbar_slot, slots[size_t(Random(int32_t(slots.size())))]);
    Game_SetOf(kObjPlayer, v_selected_tile, tiles[size_t(Random(int32_t(tiles.size())))]);
    PlayerCall(self, v_use_hotbar);
    return true;
}

bool Die(VVObjectBase* self) {
    if (Game_GetOf(kObjPlayer, v_state) == CValue("DYING")) return false;
    PlayerCall(self, v_damage, 1000);
    g_until = RESPAWN;
    return true;
}

bool Travel(VVObjectBase*) {
    if (!Free()) return false;
    const double far = Game_GetGlobal(v_MAX_X).Real() / 2 > 5000 ? 5000 : 2500;
    PlacePlayer(g_baseX + far, g_baseY);
    g_wait = 60;
    g_until = BASE;
    return true;
}

bool Save(VVObjectBase* self) {
    Game_Script(lfc_Script_scr_save_game, self);
    SaveFile_FinishSave(self);
    g_saved = Saved(self);
    g_hasSave = true;
    g_savedMayGo.clear();
    const int32_t n = Game_Call(self, f_instance_number, kObjItem).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue item = Game_Call(self, f_instance_find, kObjItem, i);
        const auto seen = g_seen.find(item.Int());
        if (seen != g_seen.end() && seen->second.mayGo) g_savedMayGo.insert(Signature(item));
    }
    // The files hold everything, the items lying on the ground too.
    const Book expected = Live(self);
    if (Minus(g_saved, expected).size() != 0)
        Probe_Print("mismatch",
                    std::to_string(g_step) + "|save|" + Text(expected) + "|" + Text(g_saved));
    return true;
}

// Quit to the main menu as the pause menu does, then load the slot from there.
bool Load(VVObjectBase* self) {
    if (!g_hasSave) return false;
    Manager(self, v_close_guis);
    Game_Call(self, f_instance_destroy, kObjCamera);
    Game_Call(self, f_instance_destroy, kObjPlayer);
    Game_Call(self, f_room_goto, kRoomMainMenu);
    g_until = QUIT;
    return true;
}

struct CAction {
    const char* name;
    bool (*take)(VVObjectBase* self);
    int32_t weight;
};

const CAction kActions[] = {
    {"inventory", OpenInventory, 6},
    {"use", UseObject, 8},
    {"click", Click, 24},
    {"close", Close, 6},
    {"throw", Throw, 6},
    {"collect", Collect, 8},
    {"break", Break, 3},
    {"place", Place, 4},
    {"die", Die, 3},
    {"travel", Travel, 3},
    {"save", Save, 3},
    {"load", Load, 2},
};

void TakeStep(VVObjectBase* self) {
    int32_t total = 0;
    for (const CAction& a : kActions)
        total += a.weight;
    for (;;) {
        int32_t pick = Random(total);
        const CAction* action = kActions;
        while (pick >= action->weight)
            pick -= (action++)->weight;
        g_wait = 6 + Random(20);
        g_until = NONE;
        g_baseFrames = 0;
        if (!action->take(self)) continue;
        g_action = action->name;
        ++g_taken[g_action];
        return;
    }
}

// The count after the step, against what the steps made of it.
void Check(VVObjectBase* self) {
    const Book live = Live(self);
    const Book expected = Minus(g_ledger, g_despawned);
    const Book difference = Minus(live, expected);
    Probe_Print("step", std::to_string(g_step) + "|" + g_action + "|" + std::to_string(g_frame));
    if (!difference.empty()) {
        Probe_Print("mismatch", std::to_string(g_step) + "|" + g_action + "|" + Text(expected) +
                                    "|" + Text(live));
        // Later steps are counted from what is there now.
        g_ledger = live;
        g_despawned.clear();
    }
}

// The base is centred on the player's tile; false while that tile is not loaded.
bool FindBase(VVObjectBase* self) {
    const CValue here = ProbeBlock_TileAt(self, Game_GetOf(kObjPlayer, v_x).Real(),
                                          Game_GetOf(kObjPlayer, v_y).Real());
    if (here == CValue(kNoone)) return false;
    g_baseX = Game_GetOf(here, v_pixel_x).Real() + kTile / 2;
    g_baseY = Game_GetOf(here, v_pixel_y).Real() + kTile / 2;
    PlacePlayer(g_baseX, g_baseY);
    return true;
}

void Setup(VVObjectBase* self) {
    ProbeGui_ClearInventory(self);
    // Every visible slot taken, so that results, pick-ups and held stacks often find no room.
    const int32_t layout[][4] = {
        {0, 4, 88, 20}, {1, 4, 75, 12}, {2, 4, 71, 3}, {3, 4, 80, 3}, {4, 4, 82, 2}, {5, 4, 59, 2},
        {6, 4, 60, 1},  {0, 3, 88, 10}, {1, 3, 75, 8}, {2, 3, 85, 1}, {3, 3, 58, 1}, {4, 3, 62, 1},
        {5, 3, 61, 1},  {6, 3, 83, 8},  {0, 2, 84, 1}, {1, 2, 86, 1}, {2, 2, 65, 1}, {3, 2, 66, 5},
        {4, 2, 87, 4},  {5, 2, 78, 3},  {6, 2, 73, 1}, {0, 1, 71, 2}, {1, 1, 80, 2}, {2, 1, 65, 1},
        {3, 1, 73, 1},  {4, 1, 84, 1},  {5, 1, 81, 4}, {6, 1, 79, 3},
    };
    for (const auto& s : layout)
        ProbeGui_Put(self, s[0], s[1], s[2], s[3]);
    CProbeArea area;
    area.cx = g_baseX;
    area.cy = g_baseY;
    area.Place(self, 1, 0, kObjCraftingStation);
    area.Place(self, 1, 1, kObjCookingStation);
    area.Place(self, 1, -1, kObjSmeltingStation);
    const CValue chest = area.Place(self, -1, 0, kObjChest);
    ProbeObjects_SetSlot(self, chest, 0, 0, ProbeObjects_Stack(self, 88, 5));
    ProbeObjects_SetSlot(self, chest, 1, 1, ProbeObjects_Stack(self, 58, 1));
    ProbeObjects_SetSlot(self, chest, 2, 0, ProbeObjects_Stack(self, 71, 2));
    area.Place(self, -1, 1, kObjChest);
    g_ledger = Live(self);
    Probe_Print("start", Text(g_ledger));
}

void RandomStep(VVObjectBase* self) {
    ++g_frame;
    if (g_phase == 0) {
        const char* seed = std::getenv("ITEMS_SEED");
        const char* steps = std::getenv("ITEMS_STEPS");
        const uint32_t value = seed ? uint32_t(std::strtoul(seed, nullptr, 10)) : 20261216u;
        g_random.seed(value);
        if (steps) g_steps = std::atoi(steps);
        Probe_Print("seed", double(value));
        g_phase = 1;
    }
    if (g_until == QUIT) {
        if (Game_GetBuiltin(self, v_room) != CValue(kRoomMainMenu)) return;
        Game_Script(lfc_Script_scr_load_game, self);
        g_until = LOADED;
        g_patience = 0;
        return;
    }
    if (!ProbeGui_World(self)) {
        if (g_until == LOADED && ++g_patience > kLoadPatience) {
            Probe_Print("stuck", "load");
            Probe_End(self);
        }
        return;
    }
    if (g_phase == 1) {
        if (!FindBase(self) || !BaseReady(self)) return;
        Setup(self);
        g_phase = 2;
        return;
    }
    WatchDespawns(self);
    if (g_until == RESPAWN) {
        if (Game_GetOf(kObjPlayer, v_state) == CValue("DYING")) {
            if (++g_patience > kRespawnPatience) {
                Probe_Print("stuck", "respawn");
                Probe_End(self);
            }
            return;
        }
        PlacePlayer(g_baseX, g_baseY);
        g_until = BASE;
        g_patience = 0;
        return;
    }
    if (g_wait > 0) {
        --g_wait;
        return;
    }
    if (g_until == BASE || g_until == LOADED) {
        PlacePlayer(g_baseX, g_baseY);
        if (!BaseReady(self)) {
            if (++g_baseFrames > kBasePatience) {
                Probe_Print("stuck", "base");
                Probe_End(self);
            }
            return;
        }
        if (g_until == LOADED) {
            g_ledger = g_saved;
            g_despawned.clear();
        }
        g_until = NONE;
        g_wait = 3;
        return;
    }
    if (g_step > 0) Check(self);
    if (g_step >= g_steps && g_final == 0) {
        g_action = "final save";
        Save(self);
        g_action = "load";
        Load(self);
        g_final = 1;
        return;
    }
    if (g_final == 1) {
        g_action = "minute";
        g_wait = kMinute;
        g_final = 2;
        return;
    }
    if (g_final == 2) {
        Probe_Print("lying", Text(Dropped(self)));
        std::string taken;
        for (const auto& [name, count] : g_taken)
            taken += name + ":" + std::to_string(count) + ",";
        Probe_Print("taken", taken);
        Probe_End(self);
        return;
    }
    ++g_step;
    TakeStep(self);
}

const bool g_registered = Probe_Register({"items_random", nullptr, RandomStep});

} // namespace
