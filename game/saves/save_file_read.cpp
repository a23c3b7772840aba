// Reading the save files: one line of JSON, its asset references resolved, parsed with the
// JSON reader's error caught, then the shape of a player file checked as a whole, or of a world
// file's head and chunk records one by one.
#include "game/saves/save_files.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "game/player/item_stack_check.h"
#include "runner/code/errors/script_exception.h"

GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk_tile_count)
GAME_VAR(wall_tile_data)
GAME_VAR(biome_name)
GAME_FUNCTION(file_exists)
GAME_FUNCTION(file_text_open_read)
GAME_FUNCTION(file_text_read_string)
GAME_FUNCTION(file_text_close)
GAME_FUNCTION(json_parse)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(struct_get)
GAME_FUNCTION(object_exists)
GAME_FUNCTION(object_is_ancestor)
GAME_FUNCTION(sprite_exists)
GAME_FUNCTION(asset_get_type)
GAME_FUNCTION(show_debug_message)

namespace {

constexpr double kNoone = -4;
constexpr double kAssetObject = 0;
constexpr double kAssetSprite = 1;
constexpr double kAssetRoom = 3;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kInventoryColumns = 7;
constexpr int32_t kInventoryRows = 5;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjWorldObject = 124;

// Reference kinds that name an asset; the others (instances, data structures) name run-time
// handles that a later run need not have.
const char* const kAssetKinds[] = {"object",  "sprite",   "sound",     "room",
                                   "path",    "script",   "font",      "timeline",
                                   "shader",  "sequence", "animcurve", "particle_system_resource",
                                   "tilemap", "tileset"};

// The numeric keys of a saved tile; "chunk" is rewritten on restore and "object_data" is checked
// on its own.
const char* const kTileNumbers[] = {"tile_x",          "tile_y",    "pixel_x",        "pixel_y",
                                    "biome",           "sprite",    "floor_tile",     "water",
                                    "water_tile_mask", "wall_tile", "wall_tile_mask", "tilled"};

// The numbers a world object's saved state may hold, which its load_data takes as they are.
const char* const kObjectStateNumbers[] = {"life", "life_regain_delay", "stage", "growth_time",
                                           "despawn_time"};

// No hit points or food beyond this are ever saved.
constexpr double kMostAmount = 1e6;
// The largest seed of the random generator.
constexpr double kMostSeed = 4294967295.0;

// The far side of the chunk loader's grid along the axis whose world edge is `max`.
double GridSide(const NameRef& max) {
    const double side = Game_GetGlobal(v_chunk_pixel_width).Real();
    return (std::ceil(Game_GetGlobal(max).Real() / side) + 1) * side;
}

// One file being checked: the first problem found is kept for the debug line.
class CSaveCheck {
  public:
    explicit CSaveCheck(VVObjectBase* self) : m_self(self) {}

    bool Fail(const std::string& problem) {
        if (m_problem.empty()) m_problem = problem;
        return false;
    }
    const std::string& Problem() const { return m_problem; }

    CValue Member(const CValue& s, const char* name) const {
        return Game_Call(m_self, f_struct_get, s, name);
    }
    bool IsStruct(const CValue& v) const { return Game_Call(m_self, f_is_struct, v).Bool(); }
    static bool IsArray(const CValue& v, int32_t length) {
        return v.Kind() == VALUE_ARRAY && v.Length() == length;
    }
    static bool IsNumber(const CValue& v) {
        const uint32_t k = v.Kind();
        const bool numeric = k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 ||
                             k == VALUE_BOOL || k == VALUE_REF;
        return numeric && std::isfinite(v.Real());
    }
    // A number within the chunk loader's grid along the axis whose world edge is `max`: its
    // cells are centred on multiples of a chunk's side from 0, so it begins half a side before 0.
    static bool IsPlace(const CValue& v, const NameRef& max) {
        const double half = Game_GetGlobal(v_chunk_pixel_width).Real() / 2;
        return IsNumber(v) && v.Real() >= -half && v.Real() <= GridSide(max) - half;
    }
    static bool IsAmount(const CValue& v) {
        return IsNumber(v) && std::fabs(v.Real()) <= kMostAmount;
    }
    // The struct's place (its members named x and y) lies in the world and its amounts are in
    // range.
    bool PlaceAndAmounts(const CValue& s, const char* x, const char* y,
                         std::initializer_list<const char*> amounts) {
        if (!IsPlace(Member(s, x), v_MAX_X) || !IsPlace(Member(s, y), v_MAX_Y))
            return Fail("a position lies outside the world");
        for (const char* name : amounts)
            if (!IsAmount(Member(s, name)))
                return Fail(std::string("\"") + name + "\" is out of range");
        return true;
    }
    // An object asset (a reference of the object kind or an index), or noone where allowed.
    bool IsObject(const CValue& v, bool orNoone) const {
        if (v.Kind() == VALUE_REF)
            return Game_Call(m_self, f_asset_get_type, v).Real() == kAssetObject;
        if (!IsNumber(v)) return false;
        if (orNoone && v.Real() == kNoone) return true;
        return Game_Call(m_self, f_object_exists, v).Bool();
    }
    // A sprite asset (a reference of the sprite kind or an index), or noone where allowed.
    bool IsSprite(const CValue& v, bool orNoone) const {
        if (v.Kind() == VALUE_REF)
            return Game_Call(m_self, f_asset_get_type, v).Real() == kAssetSprite;
        if (!IsNumber(v)) return false;
        if (orNoone && v.Real() == kNoone) return true;
        return Game_Call(m_self, f_sprite_exists, v).Bool();
    }
    // An object asset that is the base object or one of its descendants.
    bool IsKindOf(const CValue& v, int32_t base) const {
        if (!IsObject(v, false)) return false;
        return v.Int() == base || Game_Call(m_self, f_object_is_ancestor, v, base).Bool();
    }
    bool IsWorldRoom(const CValue& v) const {
        if (v.Kind() == VALUE_REF && Game_Call(m_self, f_asset_get_type, v).Real() != kAssetRoom)
            return false;
        return IsNumber(v) && (v.Int() == kRoomOverworld || v.Int() == kRoomCaves);
    }
    bool NumberMembers(const CValue& s, const char* const* names, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (!IsNumber(Member(s, names[i])))
                return Fail(std::string("\"") + names[i] + "\" is no number");
        return true;
    }
    // The members of these names that the struct has are numbers.
    bool NumbersWhereGiven(const CValue& s, const char* const* names, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const CValue v = Member(s, names[i]);
            if (!v.IsUndefined() && !IsNumber(v))
                return Fail(std::string("\"") + names[i] + "\" is no number");
        }
        return true;
    }

    VVObjectBase* Self() const { return m_self; }

  private:
    VVObjectBase* m_self;
    std::string m_problem;
};

bool IsAssetKind(const std::string& kind) {
    for (const char* k : kAssetKinds)
        if (kind == k) return true;
    return false;
}

// Every asset reference named names an asset of its kind: the reader would give undefined for
// any other.
bool ReferencesResolve(CSaveCheck& check, const std::vector<std::string>& quoted) {
    const std::string start = "\"@ref ";
    for (const std::string& q : quoted) {
        const std::string ref = q.substr(start.size(), q.size() - start.size() - 1);
        if (!IsAssetKind(ref.substr(0, ref.find('(')))) continue;
        if (Game_Call(check.Self(), f_json_parse, q).IsUndefined())
            return check.Fail("unknown asset " + ref);
    }
    return true;
}

// The file's one line parsed, or undefined.
CValue ReadJson(CSaveCheck& check, const std::string& name) {
    VVObjectBase* self = check.Self();
    if (!Game_Call(self, f_file_exists, name).Bool()) {
        check.Fail("no such file");
        return CValue();
    }
    const CValue file = Game_Call(self, f_file_text_open_read, name);
    if (file.Real() < 0) {
        check.Fail("it cannot be opened");
        return CValue();
    }
    const std::string text = Game_Call(self, f_file_text_read_string, file).Text();
    Game_Call(self, f_file_text_close, file);
    if (text.empty()) {
        check.Fail("it is empty");
        return CValue();
    }
    // The JSON reader's error is thrown as a script exception.
    try {
        if (!ReferencesResolve(check, SaveFile_References(text))) return CValue();
        CValue data = Game_Call(self, f_json_parse, text);
        if (!check.IsStruct(data)) check.Fail("it holds no JSON object");
        return data;
    } catch (const VVLFCException&) {
        check.Fail("it is not JSON");
        return CValue();
    }
}

bool StackValid(CSaveCheck& check, const CValue& stack) {
    if (!check.IsStruct(stack)) return check.Fail("an inventory slot is no object");
    const CValue item = check.Member(stack, "item_asset");
    const bool empty = CSaveCheck::IsNumber(item) && item.Real() == kNoone;
    if (!empty && !ItemStack_IsItem(check.Self(), item))
        return check.Fail("an inventory slot holds no item");
    const CValue amount = check.Member(stack, "amount");
    if (!CSaveCheck::IsNumber(amount)) return check.Fail("an inventory amount is no number");
    // No stack is ever saved with less than nothing, a part of an item or more units than the
    // game can count one by one.
    if (!ItemStack_IsUnits(amount)) return check.Fail("an inventory amount is out of range");
    if (!check.IsStruct(check.Member(stack, "data")))
        return check.Fail("an inventory slot has no data object");
    return true;
}

bool PlayerValid(CSaveCheck& check, const CValue& data) {
    if (!check.IsWorldRoom(check.Member(data, "rm"))) return check.Fail("\"rm\" is no world room");
    const char* const numbers[] = {"x", "y", "life", "food"};
    if (!check.NumberMembers(data, numbers, 4)) return false;
    if (!check.PlaceAndAmounts(data, "x", "y", {"life", "food"})) return false;
    // Files written before the boat was saved have no "in_boat": the player was on foot.
    const char* const given[] = {"in_boat"};
    if (!check.NumbersWhereGiven(data, given, 1)) return false;
    const CValue inventory = check.Member(data, "inventory");
    if (!CSaveCheck::IsArray(inventory, kInventoryColumns))
        return check.Fail("\"inventory\" is not 7 columns");
    for (int32_t c = 0; c < kInventoryColumns; ++c) {
        const CValue column = inventory[c];
        if (!CSaveCheck::IsArray(column, kInventoryRows))
            return check.Fail("\"inventory\" is not 5 rows");
        for (int32_t r = 0; r < kInventoryRows; ++r)
            if (!StackValid(check, column[r])) return false;
    }
    // A missing list of visited worlds loads as an empty one.
    const CValue visited = check.Member(data, "visited_worlds");
    if (visited.IsUndefined()) return true;
    if (visited.Kind() != VALUE_ARRAY) return check.Fail("\"visited_worlds\" is no array");
    for (int32_t i = 0; i < visited.Length(); ++i)
        if (!CSaveCheck::IsNumber(visited[i])) return check.Fail("a visited world is no number");
    return true;
}

bool EntityValid(CSaveCheck& check, const CValue& record) {
    if (!check.IsStruct(record)) return check.Fail("a creature record is no object");
    if (!check.IsKindOf(check.Member(record, "entity_object"), kObjEntity))
        return check.Fail("a creature record names no creature");
    const char* const numbers[] = {"save_life", "save_x", "save_y"};
    return check.NumberMembers(record, numbers, 3) &&
           check.PlaceAndAmounts(record, "save_x", "save_y", {"save_life"});
}

// A wall kind is a sprite with a row in the wall table.
bool IsWallKind(CSaveCheck& check, const CValue& wall) {
    if (!check.IsSprite(wall, false)) return false;
    const CValue kinds = Game_GetGlobal(v_wall_tile_data);
    const int32_t index = wall.Int();
    return index >= 0 && index < kinds.Length() && kinds[index].Kind() == VALUE_ARRAY;
}

// A biome is a row of the biome tables.
bool IsBiome(const CValue& biome) {
    const double b = biome.Real();
    return b == std::floor(b) && b >= 0 && b < Game_GetGlobal(v_biome_name).Length();
}

bool TileValid(CSaveCheck& check, const CValue& tile) {
    if (!check.IsStruct(tile)) return check.Fail("a tile is no object");
    if (!check.NumberMembers(tile, kTileNumbers, std::size(kTileNumbers))) return false;
    if (!check.IsSprite(check.Member(tile, "sprite"), false) ||
        !check.IsSprite(check.Member(tile, "floor_tile"), true))
        return check.Fail("a tile's floor is no sprite");
    const CValue wall = check.Member(tile, "wall_tile");
    if (!(CSaveCheck::IsNumber(wall) && wall.Real() == kNoone) && !IsWallKind(check, wall))
        return check.Fail("a tile's wall is no wall kind");
    if (!IsBiome(check.Member(tile, "biome"))) return check.Fail("a tile's biome is out of range");
    const CValue state = check.Member(tile, "object_data");
    if (CSaveCheck::IsNumber(state) && state.Real() == kNoone) return true;
    if (!check.IsStruct(state)) return check.Fail("a tile's object state is no object");
    const CValue object = check.Member(state, "object");
    if (!(CSaveCheck::IsNumber(object) && object.Real() == kNoone) &&
        !check.IsKindOf(object, kObjWorldObject))
        return check.Fail("a tile's object state names no world object");
    return check.NumbersWhereGiven(state, kObjectStateNumbers, std::size(kObjectStateNumbers));
}

bool ChunkValid(CSaveCheck& check, const CValue& record, int32_t tiles) {
    if (!check.IsStruct(record)) return check.Fail("a chunk record is no object");
    const CValue defined = check.Member(record, "defined");
    if (!CSaveCheck::IsNumber(defined)) return check.Fail("\"defined\" is no bool");
    if (!defined.Bool()) return true;
    const CValue entities = check.Member(record, "culled_entities");
    if (entities.Kind() != VALUE_ARRAY) return check.Fail("\"culled_entities\" is no array");
    for (int32_t i = 0; i < entities.Length(); ++i)
        if (!EntityValid(check, entities[i])) return false;
    const CValue tileData = check.Member(record, "tile_data");
    if (!CSaveCheck::IsArray(tileData, tiles))
        return check.Fail("\"tile_data\" has the wrong size");
    for (int32_t a = 0; a < tiles; ++a) {
        const CValue column = tileData[a];
        if (!CSaveCheck::IsArray(column, tiles))
            return check.Fail("\"tile_data\" has the wrong size");
        for (int32_t b = 0; b < tiles; ++b)
            if (!TileValid(check, column[b])) return false;
    }
    return true;
}

CValue Refused(CSaveCheck& check, const std::string& name) {
    SaveFile_Refuse(check.Self(), name, check.Problem());
    return CValue();
}

// The seed is the random generator's, a whole number of 32 bits; the day clock runs from 0 to 1.
bool WorldHeadValid(CSaveCheck& check, const CValue& data) {
    const char* const numbers[] = {"seed", "time"};
    if (!check.IsStruct(data)) return check.Fail("it holds no JSON object");
    if (!check.NumberMembers(data, numbers, 2)) return false;
    const double seed = check.Member(data, "seed").Real();
    if (!(seed >= 0 && seed <= kMostSeed && seed == std::floor(seed)))
        return check.Fail("\"seed\" is out of range");
    const double time = check.Member(data, "time").Real();
    if (!(time >= 0 && time <= 1)) return check.Fail("\"time\" is out of range");
    return true;
}

} // namespace

CValue SaveFile_ReadPlayer(VVObjectBase* self, const std::string& name) {
    CSaveCheck check(self);
    CValue data = ReadJson(check, name);
    if (!check.Problem().empty() || !PlayerValid(check, data)) return Refused(check, name);
    return data;
}

std::vector<std::string> SaveFile_References(const std::string& text) {
    const std::string start = "\"@ref ";
    std::set<std::string> seen;
    for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
        const size_t end = text.find('"', at + 1);
        if (end == std::string::npos) break;
        seen.insert(text.substr(at, end - at + 1));
    }
    return {seen.begin(), seen.end()};
}

bool SaveFile_ReferencesResolve(VVObjectBase* self, const std::vector<std::string>& quoted,
                                std::string& problem) {
    CSaveCheck check(self);
    const bool resolved = ReferencesResolve(check, quoted);
    problem = check.Problem();
    return resolved;
}

bool SaveFile_WorldHeadValid(VVObjectBase* self, const CValue& data, std::string& problem) {
    CSaveCheck check(self);
    const bool valid = WorldHeadValid(check, data);
    problem = check.Problem();
    return valid;
}

bool SaveFile_ChunkValid(VVObjectBase* self, const CValue& record, std::string& problem) {
    CSaveCheck check(self);
    const bool valid = ChunkValid(check, record, Game_GetGlobal(v_chunk_tile_count).Int());
    problem = check.Problem();
    return valid;
}

void SaveFile_GridSize(int32_t& countX, int32_t& countY) {
    const double side = Game_GetGlobal(v_chunk_pixel_width).Real();
    countX = int32_t(GridSide(v_MAX_X) / side);
    countY = int32_t(GridSide(v_MAX_Y) / side);
}

void SaveFile_Refuse(VVObjectBase* self, const std::string& name, const std::string& problem) {
    Game_Call(self, f_show_debug_message, "Save file " + name + " not loaded: " + problem);
}

bool SaveFile_IsNumber(const CValue& value) {
    return CSaveCheck::IsNumber(value);
}

bool SaveFile_IsPlace(const CValue& x, const CValue& y) {
    return CSaveCheck::IsPlace(x, v_MAX_X) && CSaveCheck::IsPlace(y, v_MAX_Y);
}
