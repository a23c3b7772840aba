// The global built-in variables in registration order, and the string helpers of their rows.
#include "runner/core/variables/global_builtins.h"

#include <initializer_list>

#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/run/window/wallpaper.h"

namespace {

// Slot order: every global variable's slot id is instanceBuiltinCount plus its position here.
constexpr const char* kOrder[] = {
    "argument_relative",
    "argument",
    "argument0",
    "argument1",
    "argument2",
    "argument3",
    "argument4",
    "argument5",
    "argument6",
    "argument7",
    "argument8",
    "argument9",
    "argument10",
    "argument11",
    "argument12",
    "argument13",
    "argument14",
    "argument15",
    "argument_count",
    "debug_mode",
    "pointer_invalid",
    "pointer_null",
    "undefined",
    "NaN",
    "infinity",
    "room",
    "room_first",
    "room_last",
    "transition_kind",
    "transition_steps",
    "score",
    "lives",
    "health",
    "game_id",
    "game_display_name",
    "game_project_name",
    "game_save_id",
    "working_directory",
    "temp_directory",
    "cache_directory",
    "program_directory",
    "instance_count",
    "instance_id",
    "room_width",
    "room_height",
    "room_caption",
    "room_speed",
    "room_persistent",
    "view_enabled",
    "view_current",
    "view_visible",
    "view_xview",
    "view_yview",
    "view_wview",
    "view_hview",
    "view_xport",
    "view_yport",
    "view_wport",
    "view_hport",
    "view_angle",
    "view_hborder",
    "view_vborder",
    "view_hspeed",
    "view_vspeed",
    "view_object",
    "view_surface_id",
    "view_camera",
    "mouse_x",
    "mouse_y",
    "mouse_button",
    "mouse_lastbutton",
    "keyboard_key",
    "keyboard_lastkey",
    "keyboard_lastchar",
    "keyboard_string",
    "cursor_sprite",
    "show_score",
    "show_lives",
    "show_health",
    "caption_score",
    "caption_lives",
    "caption_health",
    "fps",
    "fps_real",
    "current_time",
    "current_year",
    "current_month",
    "current_day",
    "current_weekday",
    "current_hour",
    "current_minute",
    "current_second",
    "event_type",
    "event_number",
    "event_object",
    "event_action",
    "error_occurred",
    "error_last",
    "application_surface",
    "font_texture_page_size",
    "audio_bus_main",
    "wallpaper_config",
    "wallpaper_subscription_data",
};

} // namespace

void GlobalBuiltin_String(RValue* out, const char* text) {
    RValue_SetString(out, text ? text : "");
}

void GlobalBuiltin_SharedString(RValue* out, CountedString* record) {
    if (!record) {
        GlobalBuiltin_String(out, "");
        return;
    }
    RValue_Free(out);
    ++record->count;
    out->pRefString = record;
    out->flags = 0;
    out->kind = VALUE_STRING;
}

void GlobalBuiltin_ShareString(CountedString** holder, const RValue* value) {
    if (value->Kind() != VALUE_STRING || !value->pRefString) return;
    CountedString* record = value->pRefString;
    ++record->count;
    if (*holder) CountedString_Release(*holder);
    *holder = record;
}

void GlobalBuiltin_AddRows() {
    InstanceBuiltin_AddInOrder(kOrder,
                               {&g_GlobalArgumentRows, &g_GlobalRoomRows, &g_GlobalViewRows,
                                &g_GlobalStateRows, &g_GlobalSystemRows, &g_WallpaperVariableRows});
}
