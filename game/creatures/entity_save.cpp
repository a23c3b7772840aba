// The creature's save struct: only its kind, hit points and position outlive its chunk.
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(MAX_LIFE)
GAME_VAR(life)
GAME_VAR(entity_object)
GAME_VAR(save_life)
GAME_VAR(save_x)
GAME_VAR(save_y)
GAME_FUNCTION(variable_struct_exists)
GAME_FUNCTION(variable_struct_get)
GAME_FUNCTION_NAMED(f_new_object, "@@NewObject@@")

#define SAVE_RECORD lfc_Script____struct___22_AT_save_data_AT_lfc_Object_obj_entity_Create_0

// The save record's literal: its four arguments become its fields, in order.
GAME_ENTRY_SCRIPT(SAVE_RECORD, "___struct___22") {
    Game_Set(call.self, v_entity_object, call.Arg(0));
    Game_Set(call.self, v_save_life, call.Arg(1));
    Game_Set(call.self, v_save_x, call.Arg(2));
    Game_Set(call.self, v_save_y, call.Arg(3));
    return CValue();
}

// Only the creature's kind, hit points and position are stored.
GAME_METHOD(obj_entity, save_data) {
    VVObjectBase* self = call.self;
    CValue record = Game_Call(self, f_new_object);
    Game_Script(SAVE_RECORD, record.Raw()->pObj, Game_Get(self, v_object_index),
                Game_Get(self, v_life), Game_Get(self, v_x), Game_Get(self, v_y));
    return record;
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
