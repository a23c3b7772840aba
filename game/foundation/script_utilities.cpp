// Shared small scripts: approach, range wrapping, curve sampling, type tests, flags and the
// destroyed-instance list.
#include <algorithm>

#include "game/link/game_script.h"

// These are small helpers that other game code calls with positional arguments. The first four
// work only on what they are given, while the flag scripts share the map held in the global FLAGS
// and the destroyed-instance scripts share the list held in DESTROYED_INSTANCES. Nothing here
// creates that map or list, so both must exist before the scripts that use them run.
GAME_VAR(FLAGS)
GAME_VAR(DESTROYED_INSTANCES)
GAME_VAR(channels)
GAME_BUILTIN_VAR(object_index)
GAME_FUNCTION(animcurve_get)
GAME_FUNCTION(animcurve_channel_evaluate)
GAME_FUNCTION(object_is_ancestor)
GAME_FUNCTION(ds_map_find_value)
GAME_FUNCTION(ds_map_replace)
GAME_FUNCTION(ds_list_find_index)
GAME_FUNCTION(ds_list_add)

GAME_SCRIPT(scr_approach) {
    // The step stops at the target: from 3 towards 10 by 4 gives 7, then 10 and not 11. An equal
    // value takes the second return, which gives the target back for an amount of zero or more.
    const CValue value = call.Arg(0);
    const CValue target = call.Arg(1);
    const double amount = call.Arg(2).Real();
    if (value < target) return std::min(value.Real() + amount, target.Real());
    return std::max(value.Real() - amount, target.Real());
}

// Only one period is added or taken away; below the range the upper bound is added twice.
GAME_SCRIPT(scr_direction_clamp) {
    const CValue value = call.Arg(0);
    const CValue upper = call.Arg(1);
    const CValue lower = call.Arg(2);
    // With bounds 0 and 360, 370 becomes 10, while 360 itself is returned unchanged.
    if (value > upper) return lower.Real() + (value.Real() - upper.Real());
    if (value < lower) return upper.Real() + (value.Real() + upper.Real());
    return value;
}

GAME_SCRIPT(scr_animcurve_get_at) {
    const CValue curve = Game_Call(call.self, f_animcurve_get, call.Arg(0));
    const CValue channels = Game_GetOf(curve, v_channels);
    return Game_Call(call.self, f_animcurve_channel_evaluate, channels[0], call.Arg(1));
}

GAME_SCRIPT(scr_is_type) {
    const CValue objectIndex = Game_GetOf(call.Arg(0), v_object_index);
    const CValue type = call.Arg(1);
    // object_is_ancestor is false for an object compared with itself, hence the equality test that
    // follows.
    if (Game_Call(call.self, f_object_is_ancestor, objectIndex, type).Bool()) return true;
    return objectIndex == type;
}

GAME_SCRIPT(scr_flag_get) {
    CValue value = Game_Call(call.self, f_ds_map_find_value, Game_GetGlobal(v_FLAGS), call.Arg(0));
    // A flag that was never set reads as false, so callers need no check for undefined.
    if (value.IsUndefined()) return false;
    return value;
}

GAME_SCRIPT(scr_flag_set) {
    Game_Call(call.self, f_ds_map_replace, Game_GetGlobal(v_FLAGS), call.Arg(0), call.Arg(1));
    return CValue();
}

GAME_SCRIPT(scr_instance_add_destroyed) {
    const CValue list = Game_GetGlobal(v_DESTROYED_INSTANCES);
    // find_index gives -1 for an absent value; the test keeps each instance in the list once.
    if (Game_Call(call.self, f_ds_list_find_index, list, call.Arg(0)) == CValue(-1))
        Game_Call(call.self, f_ds_list_add, list, call.Arg(0));
    return CValue();
}

GAME_SCRIPT(scr_instance_is_destroyed) {
    const CValue list = Game_GetGlobal(v_DESTROYED_INSTANCES);
    return Game_Call(call.self, f_ds_list_find_index, list, call.Arg(0)) != CValue(-1);
}
