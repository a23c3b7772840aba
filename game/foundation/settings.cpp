// The settings file settings.ini, mirrored in upper-case globals, and the volume gains.
#include "game/link/game_script.h"

#include <cstdlib>
#include <string>

GAME_VAR(FULLSCREEN)
GAME_VAR(WINDOW_WIDTH)
GAME_VAR(WINDOW_HEIGHT)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(BRIGHTNESS)
GAME_VAR(POST_PROCESSING)
GAME_VAR(SAVE_SLOT)
GAME_VAR(DEBUG)
GAME_VAR(VOLUME)
GAME_VAR(MUSIC_VOLUME)
GAME_VAR(SFX_VOLUME)
GAME_FUNCTION(ini_open)
GAME_FUNCTION(ini_close)
GAME_FUNCTION(ini_read_real)
GAME_FUNCTION(ini_read_string)
GAME_FUNCTION(ini_write_real)
GAME_FUNCTION(ini_write_string)
GAME_FUNCTION(ini_section_delete)

namespace {

constexpr const char* kFile = "settings.ini";
// The game's view and GUI layer, whatever the window shows them in.
constexpr double kViewWidth = 1920;
constexpr double kViewHeight = 1080;

// The values a setting takes; any other reads as its default.
struct Range {
    double lowest;
    double highest;
};
// Below a quarter brightness the veil leaves the picture too dark to play.
constexpr Range kBrightness = {0.25, 1};
constexpr Range kVolume = {0, 1};

// A number key of the file: section, key, its global, the default read for it and, where the
// game needs one, its range.
struct RealSetting {
    const char* section;
    const char* key;
    const NameRef* global;
    double fallback;
    const Range* range = nullptr;
};

// In file order; the save slot, a string, sits between post_processing and debug. The resolution
// is the size of the window when it is not full screen.
const RealSetting kVideo[] = {
    {"video", "fullscreen", &v_FULLSCREEN, 1},
    {"video", "resolution_width", &v_WINDOW_WIDTH, 1920},
    {"video", "resolution_height", &v_WINDOW_HEIGHT, 1080},
    {"video", "brightness", &v_BRIGHTNESS, 1, &kBrightness},
    {"video", "post_processing", &v_POST_PROCESSING, 1},
};
const RealSetting kGeneral[] = {
    {"general", "debug", &v_DEBUG, 0},
    {"general", "volume", &v_VOLUME, 1, &kVolume},
    {"general", "music_volume", &v_MUSIC_VOLUME, 0.5, &kVolume},
    {"general", "sfx_volume", &v_SFX_VOLUME, 0.75, &kVolume},
};

// A value is read as its leading number; a ranged one without a number, or outside its range,
// is its default.
void ReadReal(VVObjectBase* self, const RealSetting& s) {
    if (!s.range) {
        Game_SetGlobal(*s.global, Game_Call(self, f_ini_read_real, s.section, s.key, s.fallback));
        return;
    }
    const std::string text = Game_Call(self, f_ini_read_string, s.section, s.key, "").Text();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    const bool read = end != text.c_str() && value >= s.range->lowest && value <= s.range->highest;
    Game_SetGlobal(*s.global, read ? value : s.fallback);
}

} // namespace

GAME_SCRIPT(scr_load_settings) {
    Game_Call(call.self, f_ini_open, kFile);
    for (const RealSetting& s : kVideo)
        ReadReal(call.self, s);
    Game_SetGlobal(v_RES_WIDTH, kViewWidth);
    Game_SetGlobal(v_RES_HEIGHT, kViewHeight);
    Game_SetGlobal(v_SAVE_SLOT, Game_Call(call.self, f_ini_read_string, "general", "default_save", "0"));
    for (const RealSetting& s : kGeneral)
        ReadReal(call.self, s);
    Game_Call(call.self, f_ini_close);
    return CValue();
}

GAME_SCRIPT(scr_save_settings) {
    VVObjectBase* self = call.self;
    Game_Call(self, f_ini_open, kFile);
    // The whole section goes, so keys added to it by hand are dropped.
    Game_Call(self, f_ini_section_delete, "video");
    // The resolution goes back as it was loaded: the player's own, or the default when the file
    // had none.
    for (const RealSetting& s : kVideo)
        Game_Call(self, f_ini_write_real, s.section, s.key, Game_GetGlobal(*s.global));
    Game_Call(self, f_ini_write_string, "general", "default_save", Game_GetGlobal(v_SAVE_SLOT));
    for (const RealSetting& s : kGeneral)
        Game_Call(self, f_ini_write_real, s.section, s.key, Game_GetGlobal(*s.global));
    Game_Call(self, f_ini_close);
    return CValue();
}

GAME_SCRIPT(scr_get_music_volume) {
    return Game_GetGlobal(v_MUSIC_VOLUME).Real() * Game_GetGlobal(v_VOLUME).Real();
}

GAME_SCRIPT(scr_get_sfx_volume) {
    return Game_GetGlobal(v_SFX_VOLUME).Real() * Game_GetGlobal(v_VOLUME).Real();
}
