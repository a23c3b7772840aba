// The shape of a player file checked as a whole, of a world file's head and of its chunk records
// one by one: every key the game reads is there, of its kind and in its range, and every asset
// named is of the kind its place asks for.
#include "game/saves/save_check.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

#include "game/player/item_stack_check.h"

namespace {

constexpr double kNoone = -4;
constexpr int32_t kAssetObject = 0;
constexpr int32_t kAssetSprite = 1;
constexpr int32_t kAssetRoom = 3;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr uint32_t kInventoryColumns = 7;
constexpr uint32_t kInventoryRows = 5;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjWorldObject = 124;

// The numeric keys of a saved tile; "chunk" is rewritten on restore and "object_data" is checked
// on its own.
constexpr std::string_view kTileNumbers[] = {"tile_x",          "tile_y",    "pixel_x",        "pixel_y",
                                    "biome",           "sprite",    "floor_tile",     "water",
                                    "water_tile_mask", "wall_tile", "wall_tile_mask", "tilled"};

// The numbers a world object's saved state may hold, which its load_data takes as they are.
constexpr std::string_view kObjectStateNumbers[] = {"life", "life_regain_delay", "stage", "growth_time",
                                           "despawn_time"};

// No hit points or food beyond this are ever saved.
constexpr double kMostAmount = 1e6;
// The largest seed of the random generator.
constexpr double kMostSeed = 4294967295.0;

bool IsNoone(const CSaveValue& v) {
    return SaveCheck_IsNumber(v) && v.Real() == kNoone;
}

// A number within the grid along the axis whose far side is `far`: its cells are centred on
// multiples of a chunk's side from 0, so it begins half a side before 0.
bool IsPlaceAlong(const CSaveValue& v, double far, const CSaveFacts& grid) {
    const double half = grid.chunkSide / 2;
    return SaveCheck_IsNumber(v) && v.Real() >= -half && v.Real() <= far - half;
}

// One file being checked: the first problem found is kept for the debug line.
class CCheck {
  public:
    explicit CCheck(const CSaveSource& source) : m_source(source), m_facts(source.facts) {}

    const std::string& Problem() const { return m_problem; }

    bool Player(const CJsonNode& root) {
        const CSaveValue data = m_source.Value(&root);
        if (!IsStruct(data)) return Fail("it holds no JSON object");
        if (!IsWorldRoom(Member(data, "rm"))) return Fail("\"rm\" is no world room");
        constexpr std::string_view numbers[] = {"x", "y", "life", "food"};
        if (!NumberMembers(data, numbers, std::size(numbers))) return false;
        if (!PlaceAndAmounts(data, "x", "y", {"life", "food"})) return false;
        // Files written before the boat was saved have no "in_boat": the player was on foot.
        constexpr std::string_view given[] = {"in_boat"};
        if (!NumbersWhereGiven(data, given, std::size(given))) return false;
        const CSaveValue inventory = Member(data, "inventory");
        if (!IsArray(inventory, kInventoryColumns))
            return Fail("\"inventory\" is not 7 columns");
        const bool stacks = All(inventory, [&](const CSaveValue& column) {
            if (!IsArray(column, kInventoryRows)) return Fail("\"inventory\" is not 5 rows");
            return All(column, [&](const CSaveValue& stack) { return StackValid(stack); });
        });
        if (!stacks) return false;
        // A missing list of visited worlds loads as an empty one.
        const CSaveValue visited = Member(data, "visited_worlds");
        if (IsUndefined(visited)) return true;
        if (visited.kind != VALUE_ARRAY) return Fail("\"visited_worlds\" is no array");
        return All(visited, [&](const CSaveValue& world) {
            return SaveCheck_IsNumber(world) || Fail("a visited world is no number");
        });
    }

    // The seed is the random generator's, a whole number of 32 bits; the day clock runs from 0
    // to 1.
    bool WorldHead(const CJsonNode& root) {
        const CSaveValue data = m_source.Value(&root);
        constexpr std::string_view numbers[] = {"seed", "time"};
        if (!IsStruct(data)) return Fail("it holds no JSON object");
        if (!NumberMembers(data, numbers, std::size(numbers))) return false;
        const double seed = Member(data, "seed").Real();
        if (!(seed >= 0 && seed <= kMostSeed && seed == std::floor(seed)))
            return Fail("\"seed\" is out of range");
        const double time = Member(data, "time").Real();
        if (!(time >= 0 && time <= 1)) return Fail("\"time\" is out of range");
        return true;
    }

    bool Chunk(const CJsonNode& node) {
        const CSaveValue record = m_source.Value(&node);
        if (!IsStruct(record)) return Fail("a chunk record is no object");
        const CSaveValue defined = Member(record, "defined");
        if (!SaveCheck_IsNumber(defined)) return Fail("\"defined\" is no bool");
        if (!defined.Bool()) return true;
        const CSaveValue entities = Member(record, "culled_entities");
        if (entities.kind != VALUE_ARRAY) return Fail("\"culled_entities\" is no array");
        if (!All(entities, [&](const CSaveValue& entity) { return EntityValid(entity); }))
            return false;
        const uint32_t tiles = uint32_t(m_facts.tiles);
        const CSaveValue tileData = Member(record, "tile_data");
        if (!IsArray(tileData, tiles)) return Fail("\"tile_data\" has the wrong size");
        return All(tileData, [&](const CSaveValue& column) {
            if (!IsArray(column, tiles)) return Fail("\"tile_data\" has the wrong size");
            return All(column, [&](const CSaveValue& tile) { return TileValid(tile); });
        });
    }

  private:
    const CSaveSource& m_source;
    const CSaveFacts& m_facts;
    std::string m_problem;

    template <class F> bool All(const CSaveValue& array, F each) const {
        return m_source.All(array, each);
    }

    bool Fail(const std::string& problem) {
        if (m_problem.empty()) m_problem = problem;
        return false;
    }

    CSaveValue Member(const CSaveValue& s, std::string_view name) const {
        return m_source.Member(s, name);
    }
    static bool IsStruct(const CSaveValue& v) { return v.kind == VALUE_OBJECT; }
    static bool IsUndefined(const CSaveValue& v) {
        return v.kind == VALUE_UNDEFINED || v.kind == VALUE_UNSET;
    }
    static bool IsArray(const CSaveValue& v, uint32_t length) {
        return v.kind == VALUE_ARRAY && v.node->count == length;
    }
    static bool IsAmount(const CSaveValue& v) {
        return SaveCheck_IsNumber(v) && std::fabs(v.Real()) <= kMostAmount;
    }
    // The struct's place (its members named x and y) lies in the world and its amounts are in
    // range.
    bool PlaceAndAmounts(const CSaveValue& s, std::string_view x, std::string_view y,
                         std::initializer_list<std::string_view> amounts) {
        if (!SaveCheck_IsPlace(Member(s, x), Member(s, y), m_facts))
            return Fail("a position lies outside the world");
        for (const std::string_view name : amounts)
            if (!IsAmount(Member(s, name)))
                return Fail("\"" + std::string(name) + "\" is out of range");
        return true;
    }
    uint8_t ObjectFacts(int32_t index) const {
        return index >= 0 && size_t(index) < m_facts.objects.size() ? m_facts.objects[size_t(index)]
                                                                     : 0;
    }
    static bool At(const std::vector<bool>& table, int32_t index) {
        return index >= 0 && size_t(index) < table.size() && table[size_t(index)];
    }
    // An object asset (a reference of the object kind or an index), or noone where allowed.
    bool IsObject(const CSaveValue& v, bool orNoone) const {
        if (v.kind == VALUE_REF) return v.assetType == kAssetObject;
        if (!SaveCheck_IsNumber(v)) return false;
        if (orNoone && v.Real() == kNoone) return true;
        return (ObjectFacts(v.Int()) & SAVE_OBJECT_EXISTS) != 0;
    }
    // A sprite asset (a reference of the sprite kind or an index), or noone where allowed.
    bool IsSprite(const CSaveValue& v, bool orNoone) const {
        if (v.kind == VALUE_REF) return v.assetType == kAssetSprite;
        if (!SaveCheck_IsNumber(v)) return false;
        if (orNoone && v.Real() == kNoone) return true;
        return At(m_facts.sprites, v.Int());
    }
    // An object asset that is the base object or one of its descendants.
    bool IsKindOf(const CSaveValue& v, int32_t base, ESaveObject below) const {
        if (!IsObject(v, false)) return false;
        return v.Int() == base || (ObjectFacts(v.Int()) & below) != 0;
    }
    static bool IsWorldRoom(const CSaveValue& v) {
        if (v.kind == VALUE_REF && v.assetType != kAssetRoom) return false;
        return SaveCheck_IsNumber(v) && (v.Int() == kRoomOverworld || v.Int() == kRoomCaves);
    }
    bool NumberMembers(const CSaveValue& s, const std::string_view* names, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (!SaveCheck_IsNumber(Member(s, names[i])))
                return Fail("\"" + std::string(names[i]) + "\" is no number");
        return true;
    }
    // The members of these names that the struct has are numbers.
    bool NumbersWhereGiven(const CSaveValue& s, const std::string_view* names, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const CSaveValue v = Member(s, names[i]);
            if (!IsUndefined(v) && !SaveCheck_IsNumber(v))
                return Fail("\"" + std::string(names[i]) + "\" is no number");
        }
        return true;
    }
    // An object asset with a record in the item table.
    bool IsItem(const CSaveValue& item) const {
        if (item.kind == VALUE_REF && item.assetType != kAssetObject) return false;
        if (!SaveCheck_IsNumber(item) || item.Real() != std::floor(item.Real())) return false;
        return At(m_facts.items, item.Int());
    }
    static bool IsUnits(const CSaveValue& amount) {
        return SaveCheck_IsNumber(amount) && amount.kind != VALUE_REF &&
               ItemStack_IsUnitCount(amount.Real());
    }

    bool StackValid(const CSaveValue& stack) {
        if (!IsStruct(stack)) return Fail("an inventory slot is no object");
        const CSaveValue item = Member(stack, "item_asset");
        if (!IsNoone(item) && !IsItem(item)) return Fail("an inventory slot holds no item");
        const CSaveValue amount = Member(stack, "amount");
        if (!SaveCheck_IsNumber(amount)) return Fail("an inventory amount is no number");
        // No stack is ever saved with less than nothing, a part of an item or more units than
        // the game can count one by one.
        if (!IsUnits(amount)) return Fail("an inventory amount is out of range");
        if (!IsStruct(Member(stack, "data"))) return Fail("an inventory slot has no data object");
        return true;
    }

    bool EntityValid(const CSaveValue& record) {
        if (!IsStruct(record)) return Fail("a creature record is no object");
        if (!IsKindOf(Member(record, "entity_object"), kObjEntity, SAVE_OBJECT_BELOW_ENTITY))
            return Fail("a creature record names no creature");
        constexpr std::string_view numbers[] = {"save_life", "save_x", "save_y"};
        return NumberMembers(record, numbers, std::size(numbers)) &&
               PlaceAndAmounts(record, "save_x", "save_y", {"save_life"});
    }

    // A wall kind is a sprite with a row in the wall table.
    bool IsWallKind(const CSaveValue& wall) const {
        return IsSprite(wall, false) && At(m_facts.walls, wall.Int());
    }

    // A biome is a row of the biome tables.
    bool IsBiome(const CSaveValue& biome) const {
        const double b = biome.Real();
        return b == std::floor(b) && b >= 0 && b < m_facts.biomes;
    }

    bool TileValid(const CSaveValue& tile) {
        if (!IsStruct(tile)) return Fail("a tile is no object");
        if (!NumberMembers(tile, kTileNumbers, std::size(kTileNumbers))) return false;
        if (!IsSprite(Member(tile, "sprite"), false) || !IsSprite(Member(tile, "floor_tile"), true))
            return Fail("a tile's floor is no sprite");
        const CSaveValue wall = Member(tile, "wall_tile");
        if (!IsNoone(wall) && !IsWallKind(wall)) return Fail("a tile's wall is no wall kind");
        if (!IsBiome(Member(tile, "biome"))) return Fail("a tile's biome is out of range");
        const CSaveValue state = Member(tile, "object_data");
        if (IsNoone(state)) return true;
        if (!IsStruct(state)) return Fail("a tile's object state is no object");
        const CSaveValue object = Member(state, "object");
        if (!IsNoone(object) && !IsKindOf(object, kObjWorldObject, SAVE_OBJECT_BELOW_WORLD_OBJECT))
            return Fail("a tile's object state names no world object");
        return NumbersWhereGiven(state, kObjectStateNumbers, std::size(kObjectStateNumbers));
    }
};

// Runs one check, its problem handed out.
template <class F> bool Run(const CSaveSource& source, std::string& problem, F check) {
    CCheck c(source);
    const bool valid = check(c);
    problem = c.Problem();
    return valid;
}

} // namespace

CSaveValue CSaveSource::Member(const CSaveValue& object, std::string_view name) const {
    if (object.kind != VALUE_OBJECT) return CSaveValue();
    return Value(tree.Member(*object.node, name));
}

bool SaveCheck_Player(const CSaveSource& source, const CJsonNode& data, std::string& problem) {
    return Run(source, problem, [&](CCheck& c) { return c.Player(data); });
}

bool SaveCheck_WorldHead(const CSaveSource& source, const CJsonNode& data, std::string& problem) {
    return Run(source, problem, [&](CCheck& c) { return c.WorldHead(data); });
}

bool SaveCheck_Chunk(const CSaveSource& source, const CJsonNode& record, std::string& problem) {
    return Run(source, problem, [&](CCheck& c) { return c.Chunk(record); });
}

bool SaveCheck_IsNumber(const CSaveValue& value) {
    const uint32_t k = value.kind;
    const bool numeric = k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 ||
                         k == VALUE_BOOL || k == VALUE_REF;
    return numeric && std::isfinite(value.Real());
}

bool SaveCheck_IsPlace(const CSaveValue& x, const CSaveValue& y, const CSaveFacts& grid) {
    return IsPlaceAlong(x, grid.farX, grid) && IsPlaceAlong(y, grid.farY, grid);
}
