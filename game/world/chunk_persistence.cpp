// A chunk's world objects and creatures taken out of the room as records when it is deactivated,
// re-created from them when it is activated again or restored from the world file.
#include <vector>

#include "game/link/game_script.h"

GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(loaded_from_file)
GAME_VAR(was_loaded_from_file)
GAME_VAR(tile_data)
GAME_VAR(culled_entities)
GAME_VAR(chunk_tile_count)
GAME_VAR(chunk_pixel_width)
GAME_VAR(chunk)
GAME_VAR(object)
GAME_VAR(object_data)
GAME_VAR(entity_object)
GAME_VAR(CULLABLE)
GAME_VAR(save_data)
GAME_VAR(load_data)
GAME_VAR(save_tile_object_data)
GAME_VAR(save_entites)
GAME_VAR(update_tiles)
GAME_VAR(load)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(array_set)
GAME_FUNCTION(is_struct)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(object_exists)
GAME_FUNCTION(object_is_ancestor)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjEntity = 36;

bool IsNoone(const CValue& value) {
    return value == CValue(kNoone);
}

// Calls visit(tile) for every tile, column by column.
template <class F> void ForEachTile(VVObjectBase* self, F visit) {
    const int32_t count = Game_GetGlobal(v_chunk_tile_count).Int();
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < count; ++j)
            visit(Game_Get(self, v_tile_data)[i][j]);
}

// The tile's object made again from its saved state, if it has one.
void RecreateObject(VVObjectBase* self, const CValue& tile, bool needObject) {
    const CValue data = Game_GetOf(tile, v_object_data);
    if (IsNoone(data) || (needObject && IsNoone(Game_GetOf(data, v_object)))) return;
    const CValue instance =
        Game_Call(self, f_instance_create_layer, 0, 0, "Instances", Game_GetOf(data, v_object));
    Game_SetOf(tile, v_object, instance);
    Game_CallMethodOf(self, instance, v_load_data, data);
}

// True when the record is a struct naming an existing creature object.
bool IsCreatureRecord(VVObjectBase* self, const CValue& record) {
    if (!Game_Call(self, f_is_struct, record).Bool() ||
        !Game_Call(self, f_variable_struct_exists, record, "entity_object").Bool())
        return false;
    const CValue object = Game_GetOf(record, v_entity_object);
    const uint32_t kind = object.Kind();
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_REF)
        return false;
    return Game_Call(self, f_object_exists, object).Bool() &&
           (object == CValue(kObjEntity) ||
            Game_Call(self, f_object_is_ancestor, object, kObjEntity).Bool());
}

// Each creature record becomes a new creature, which takes the record through load_data; a
// record that names no creature is skipped.
void RecreateCreatures(VVObjectBase* self) {
    const CValue records = Game_Get(self, v_culled_entities);
    for (int32_t k = 0; k < records.Length(); ++k) {
        if (!IsCreatureRecord(self, records[k])) continue;
        const CValue creature = Game_Call(self, f_instance_create_layer, 0, 0, "Instances",
                                          Game_GetOf(records[k], v_entity_object));
        Game_CallMethodOf(self, creature, v_load_data, records[k]);
    }
}

// True when the position lies in the chunk's square, edges included.
bool InSquare(VVObjectBase* self, const CValue& px, const CValue& py) {
    const double width = Game_GetGlobal(v_chunk_pixel_width).Real();
    const CValue left = Game_Get(self, v_x);
    const CValue top = Game_Get(self, v_y);
    return !(px < left) && !(px > CValue(left.Real() + width)) && !(py < top) &&
           !(py > CValue(top.Real() + width));
}

} // namespace

// A tile may still name an object destroyed since its last tick (an oasis pond takes its tile's
// object; tiles do not tick while the game is paused): it is saved as a tile without one.
GAME_METHOD(obj_chunk, save_tile_object_data) {
    VVObjectBase* self = call.self;
    ForEachTile(self, [&](const CValue& tile) {
        const CValue object = Game_GetOf(tile, v_object);
        const bool standing = !IsNoone(object) && Game_Call(self, f_instance_exists, object).Bool();
        Game_SetOf(tile, v_object_data,
                   standing ? Game_CallMethodOf(self, object, v_save_data) : CValue(kNoone));
    });
    return CValue();
}

// Every creature is visited, also those that a destroying pass moves to freed positions: the
// creatures are listed before any is destroyed.
GAME_METHOD(obj_chunk, save_entites) {
    VVObjectBase* self = call.self;
    const bool destroy = !call.Arg(0).IsUndefined() && call.Arg(0).Bool();
    const CValue records = Game_Call(self, f_new_array);
    Game_Set(self, v_culled_entities, records);
    std::vector<CValue> creatures;
    for (int32_t k = 0; k < Game_Call(self, f_instance_number, kObjEntity).Int(); ++k)
        creatures.push_back(Game_Call(self, f_instance_find, kObjEntity, k));
    int32_t count = 0;
    for (const CValue& e : creatures) {
        // A Destroy event of an earlier creature may have taken this one.
        if (!Game_Call(self, f_instance_exists, e).Bool()) continue;
        if (!Game_GetOf(e, v_CULLABLE).Bool() ||
            !InSquare(self, Game_GetOf(e, v_x), Game_GetOf(e, v_y)))
            continue;
        Game_Call(self, f_array_set, records, count, Game_CallMethodOf(self, e, v_save_data));
        if (destroy) Game_Call(self, f_instance_destroy, e);
        ++count;
    }
    return CValue();
}

GAME_METHOD(obj_chunk, deactivate_objects) {
    VVObjectBase* self = call.self;
    const CValue me = CValue::Object(self);
    Game_CallMethodOf(self, me, v_save_tile_object_data);
    ForEachTile(self, [&](const CValue& tile) {
        if (IsNoone(Game_GetOf(tile, v_object_data))) return;
        Game_Call(self, f_instance_destroy, Game_GetOf(tile, v_object));
        Game_SetOf(tile, v_object, kNoone);
    });
    Game_CallMethodOf(self, me, v_save_entites, true);
    return CValue();
}

// A chunk restored from the file out of view has its world objects and creatures made from the
// file's records by its `load` when it first comes into view.
GAME_METHOD(obj_chunk, activate_objects) {
    VVObjectBase* self = call.self;
    if (Game_Get(self, v_loaded_from_file).Bool()) {
        Game_Set(self, v_was_loaded_from_file, true);
        Game_CallMethodOf(self, CValue::Object(self), v_load);
    } else {
        ForEachTile(self, [&](const CValue& tile) { RecreateObject(self, tile, false); });
        RecreateCreatures(self);
    }
    Game_CallMethodOf(self, CValue::Object(self), v_update_tiles);
    Game_Set(self, v_culled_entities, Game_Call(self, f_new_array));
    return CValue();
}

GAME_METHOD(obj_chunk, load) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_loaded_from_file, false);
    const CValue me = Game_GetBuiltin(self, v_id);
    ForEachTile(self, [&](const CValue& tile) {
        Game_SetOf(tile, v_chunk, me);
        RecreateObject(self, tile, true);
    });
    RecreateCreatures(self);
    return CValue();
}
