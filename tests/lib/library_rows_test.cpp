// Every row of the instance, motion, room, system, digest, debug, collector, file-system,
// secured-map and sprite resource groups is registered by its group's registrar with its
// argument count.
#include "runner/code/builtin_registry.h"
#include "runner/data/ds_functions.h"
#include "runner/data/file_builtins.h"
#include "runner/lib/init_functions.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Checks that each registrar puts its expected built-ins into the function table with the right
// argument counts. A table of groups pairs a registrar with rows of name and count; the loop
// empties the function table, runs one registrar and then looks up each of its rows by name.
// Emptying first is what ties a row to its group, since a name left over from an earlier registrar
// would otherwise pass. A built-in that a registrar adds but no row names goes unnoticed.
struct RowCase {
    // Alternative spellings, such as room_set_background_colour and room_set_background_color,
    // have a row each, because each name must be found by itself.
    const char* name;
    // Compared exactly with the registered count, and -1 is a registered value like the others:
    // instance_destroy must report -1, while room_goto_next must report 0.
    int32_t count;
};

// One registrar with the rows it answers for. A built-in that moves to another registrar must have
// its row moved here too, or the lookup after the old registrar fails.
struct GroupCase {
    // Used only in the failure trace; the lookup doesn't depend on it.
    const char* group;
    // Runs on an empty function table, so it has to register its rows without help from another
    // group's registrar.
    std::function<void()> registrar;
    // The order of the rows doesn't matter, because each is looked up by name rather than by
    // position.
    std::vector<RowCase> rows;
};

// A plain test without the library fixture: nothing registers the groups for it, so the body
// manages the function table itself.
TEST(LibraryRows, EachGroupRegistersItsRowsWithTheirCounts) {
    // A new built-in is covered by adding its name and count under the registrar that adds it. The
    // ds list holds just the secured-map rows.
    const GroupCase groups[] = {
        {"game",
         InitGameFunctions,
         {{"instance_create_depth", 4},
          {"instance_create_layer", 4},
          {"instance_destroy", -1},
          {"instance_exists", 1},
          {"instance_find", 2},
          {"instance_number", 1},
          {"instance_nearest", 3},
          {"instance_furthest", 3},
          {"instance_id_get", 1},
          {"instance_copy", 1},
          {"instance_change", 2},
          {"position_change", 4},
          {"position_destroy", 2},
          {"instance_deactivate_all", 1},
          {"instance_deactivate_object", 1},
          {"instance_deactivate_region", 6},
          {"instance_activate_all", 0},
          {"instance_activate_object", 1},
          {"instance_activate_region", 5},
          {"place_snapped", 2},
          {"distance_to_point", 2},
          {"distance_to_object", 1},
          {"motion_set", 2},
          {"motion_add", 2},
          {"move_towards_point", 3},
          {"move_snap", 2},
          {"move_wrap", 3},
          {"move_random", 2},
          {"move_contact_solid", 2},
          {"move_contact_all", 2},
          {"move_outside_solid", 2},
          {"move_outside_all", 2},
          {"move_bounce_solid", 1},
          {"move_bounce_all", 1},
          {"move_and_collide", 5},
          {"room_goto", 1},
          {"room_goto_next", 0},
          {"room_goto_previous", 0},
          {"room_restart", 0},
          {"room_next", 1},
          {"room_previous", 1},
          {"room_exists", 1},
          {"room_get_name", 1},
          {"room_add", 0},
          {"room_duplicate", 1},
          {"room_assign", 2},
          {"room_instance_add", 4},
          {"room_instance_clear", 1},
          {"room_set_width", 2},
          {"room_set_height", 2},
          {"room_set_persistent", 2},
          {"room_set_background_colour", 3},
          {"room_set_background_color", 3},
          {"room_set_view_enabled", 2},
          {"room_set_viewport", 7},
          {"room_get_viewport", 2},
          {"room_set_camera", 3},
          {"room_get_camera", 2},
          {"game_end", -1},
          {"game_restart", 0},
          {"game_save", 1},
          {"game_save_buffer", 1},
          {"game_load", 1},
          {"game_load_buffer", 1},
          {"sleep", 1},
          {"scheduler_resolution_set", 1},
          {"scheduler_resolution_get", 0}}},
        {"misc",
         InitMiscFunctions,
         {{"show_debug_message", -1},
          {"show_debug_message_ext", 2},
          {"show_debug_overlay", -1},
          {"is_debug_overlay_open", 0},
          {"show_debug_log", 1},
          {"debug_event", -1},
          {"gc_collect", 0},
          {"gc_enable", 1},
          {"gc_is_enabled", 0},
          {"gc_get_stats", 0},
          {"gc_target_frame_time", 1},
          {"gc_get_target_frame_time", 1},
          {"clipboard_has_text", 0},
          {"clipboard_set_text", 1},
          {"clipboard_get_text", 0}}},
        {"vumo",
         InitVumoFunctions,
         {{"os_get_info", 0},
          {"os_get_config", 0},
          {"os_get_language", 0},
          {"os_get_region", 0},
          {"os_is_network_connected", 0},
          {"os_is_paused", 0},
          {"os_powersave_enable", 1},
          {"os_lock_orientation", 1},
          {"os_set_orientation_lock", 2},
          {"os_request_permission", 1},
          {"os_check_permission", 1},
          {"get_timer", 0},
          {"device_get_tilt_x", 0},
          {"device_get_tilt_y", 0},
          {"device_get_tilt_z", 0},
          {"device_is_keypad_open", 0},
          {"Vumo_IsKeypadOpen", 0},
          {"url_open", 1},
          {"url_open_ext", 2},
          {"url_open_full", 3},
          {"url_get_domain", 1},
          {"md5_string_utf8", 1},
          {"md5_string_unicode", 1},
          {"md5_file", 1},
          {"sha1_string_utf8", 1},
          {"sha1_string_unicode", 1},
          {"sha1_file", 1},
          {"base64_encode", 1},
          {"base64_decode", 1}}},
        {"file",
         InitFileFunctions,
         {{"file_exists", 1},
          {"file_delete", 1},
          {"file_rename", 2},
          {"file_copy", 2},
          {"directory_exists", 1},
          {"directory_create", 1},
          {"directory_destroy", 1},
          {"file_find_first", 2},
          {"file_find_next", 0},
          {"file_find_close", 0},
          {"file_attributes", 2},
          {"filename_name", 1},
          {"filename_path", 1},
          {"filename_dir", 1},
          {"filename_drive", 1},
          {"filename_ext", 1},
          {"filename_change_ext", 2},
          {"parameter_count", 0},
          {"parameter_string", 1},
          {"environment_get_variable", 1},
          {"load_csv", 1}}},
        {"ds",
         InitDSFunctions,
         {{"ds_map_secure_save", 2},
          {"ds_map_secure_save_buffer", 2},
          {"ds_map_secure_load", 1},
          {"ds_map_secure_load_buffer", 1}}},
        {"resource",
         InitResourceFunctions,
         {{"sprite_add", 6},
          {"sprite_add_ext", 5},
          {"sprite_create_from_surface", 9},
          {"sprite_add_from_surface", 8},
          {"sprite_replace", 7},
          {"sprite_duplicate", 1},
          {"sprite_assign", 2},
          {"sprite_merge", 2},
          {"sprite_delete", 1},
          {"sprite_set_alpha_from_sprite", 2},
          {"sprite_save", 3},
          {"sprite_save_strip", 2},
          {"sprite_exists", 1},
          {"sprite_get_name", 1},
          {"sprite_get_number", 1},
          {"sprite_get_width", 1},
          {"sprite_get_height", 1},
          {"sprite_get_xoffset", 1},
          {"sprite_get_yoffset", 1},
          {"sprite_get_bbox_mode", 1},
          {"sprite_get_bbox_left", 1},
          {"sprite_get_bbox_top", 1},
          {"sprite_get_bbox_right", 1},
          {"sprite_get_bbox_bottom", 1},
          {"sprite_get_speed", 1},
          {"sprite_get_speed_type", 1},
          {"sprite_set_speed", 3},
          {"sprite_set_offset", 3},
          {"sprite_set_bbox_mode", 2},
          {"sprite_set_bbox", 5},
          {"sprite_collision_mask", 9},
          {"sprite_get_nineslice", 1},
          {"sprite_set_nineslice", 2},
          {"sprite_nineslice_create", 0},
          {"sprite_prefetch", 1},
          {"sprite_prefetch_multi", 1},
          {"sprite_flush", 1},
          {"sprite_flush_multi", 1},
          {"sprite_get_tpe", 2},
          {"sprite_set_cache_size", 2},
          {"sprite_set_cache_size_ext", 3}}},
    };
    for (const GroupCase& group : groups) {
        // Adds the group's name to the failures below, which by themselves name the built-in
        // alone.
        SCOPED_TRACE(group.group);
        Function_FreeAll();
        group.registrar();
        for (const RowCase& row : group.rows) {
            int32_t index = -1;
            // Stops the test at the first missing name, since there is then no index to ask
            // Builtin_GetInfo about. The count and handler checks let the loop go on, so one run
            // can report several wrong rows.
            ASSERT_TRUE(Function_Find(row.name, &index)) << row.name;
            const char* name = nullptr;
            BuiltinHandler handler = nullptr;
            // Starts at a count no row expects, so a lookup that leaves it alone fails the
            // comparison. Starting at -1 would let rows that expect -1, such as game_end, pass
            // unfilled.
            int32_t count = -2;
            Builtin_GetInfo(index, &name, &handler, &count);
            EXPECT_EQ(count, row.count) << row.name;
            // A row can carry the right count and still have nothing to call, so the handler is
            // checked separately.
            EXPECT_NE(handler, nullptr) << row.name;
        }
    }
    // Leaves the function table empty, so later tests in the same process don't inherit the last
    // group's rows.
    Function_FreeAll();
}

} // namespace
