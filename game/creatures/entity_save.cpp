// The creature's save struct: only its kind, hit points and position outlive its chunk.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(MAX_LIFE)
GAME_VAR(life)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(variable_struct_get)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

// Only the creature's kind, hit points and position are stored.
GAME_METHOD(obj_entity, save_data) {
    VVObjectBase* self = call.self;
    return Game_Call(self, f_new_object, "entity_object", Game_Get(self, v_object_index),
                     "save_life", Game_Get(self, v_life), "save_x", Game_Get(self, v_x), "save_y",
                     Game_Get(self, v_y));
}

GAME_METHOD(obj_entity, load_data) {
    VVObjectBase* self = call.self;
    const CValue data = call.Arg(0);
    const auto read = [&](const char* key, const CValue& fallback) {
        return Game_Call(self, f_variable_struct_exists, data, key).Bool()
                   ? Game_Call(self, f_variable_struct_get, data, key)
                   : fallback;
    };
    Game_Set(self, v_life, read("save_life", Game_Get(self, v_MAX_LIFE)));
    Game_Set(self, v_x, read("save_x", 0));
    Game_Set(self, v_y, read("save_y", 0));
    return CValue();
}
