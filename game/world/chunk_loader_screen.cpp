// The loading screen, drawn by the chunk loader's Draw GUI while a world is loaded or generated:
// the turning globe, the progress bar, its caption and the fading black cover.
#include "game/link/game_script.h"

// Turns the counters, clock stamps and fade level kept on the chunk loader into one frame of the
// loading screen. The loader's other methods advance those values; the drawing here only reads
// them, so it can repeat without moving the load forward. Layers go down back to front: cleared
// background, globe, bar, caption, and last the cover that hides them all.
GAME_BUILTIN_VAR(current_time)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(globe_rotation)
GAME_VAR(load_count)
GAME_VAR(load_total_count)
GAME_VAR(load_start_time)
GAME_VAR(gen_start_time)
GAME_VAR(min_load_time)
GAME_VAR(load_fade)
GAME_FUNCTION(draw_clear)
GAME_FUNCTION(draw_sprite_ext)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_sprite_part)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(sprite_get_height)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_set_alpha)
GAME_FUNCTION(draw_rectangle)

namespace {

constexpr int32_t kSprProgressBar = 15;
constexpr int32_t kSprLoadingGlobe = 36;
constexpr int32_t kFntMain = 3;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;

double Number(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

// The bar shows the smaller of the work done and the time passed while loading; while
// generating only the time, not clamped.
double Progress(VVObjectBase* self, bool loading) {
    const double now = Game_GetBuiltin(self, v_current_time).Real();
    const double minimum = Number(self, v_min_load_time);
    if (!loading) return (now - Number(self, v_gen_start_time)) / minimum;
    double progress = Number(self, v_load_count) / Number(self, v_load_total_count);
    const double t = (now - Number(self, v_load_start_time)) / minimum;
    // With 50 of 200 chunks restored (0.25) and 1500 of 2000 ms passed (0.75), the result is 0.25.
    // A quick load is held back by the clock instead, so the bar does not fill before the minimum
    // time is up.
    if (CValue(t) < CValue(progress)) progress = t;
    return progress;
}

} // namespace

GAME_EVENT(obj_chunk_loader, Draw_64) {
    const bool loading = Game_GetGlobal(v_loading).Bool();
    if (!loading && !Game_GetGlobal(v_generating).Bool()) return;
    const double width = Game_GetGlobal(v_RES_WIDTH).Real();
    const double height = Game_GetGlobal(v_RES_HEIGHT).Real();
    Game_Call(self, f_draw_clear, kBlack);
    Game_Call(self, f_draw_sprite_ext, kSprLoadingGlobe, 0, width / 2, height / 2, 1, 1,
              Game_Get(self, v_globe_rotation), kWhite, 1);
    const double progress = Progress(self, loading);
    const double bx = width / 2;
    const double by = height * 0.8;
    const double bw = Game_Call(self, f_sprite_get_width, kSprProgressBar).Real();
    const double bh = Game_Call(self, f_sprite_get_height, kSprProgressBar).Real();
    Game_Call(self, f_draw_sprite, kSprProgressBar, 0, bx, by);
    // Frame 1 is cropped from its left edge over frame 0: a 200 pixel wide bar at 0.25 shows 50
    // pixels. Part drawing ignores the sprite's origin, hence the explicit top left corner.
    Game_Call(self, f_draw_sprite_part, kSprProgressBar, 1, 0, 0, bw * progress, bh, bx - bw / 2,
              by - bh / 2);
    Game_Call(self, f_draw_set_font, kFntMain);
    Game_Call(self, f_draw_set_halign, 1);
    Game_Call(self, f_draw_text, bx, by - bh - 16,
              loading ? "Loading World..." : "Generating World...");
    Game_Call(self, f_draw_set_halign, 0);
    // A load_fade of 1 gives solid black, 0 leaves the screen fully visible.
    Game_Call(self, f_draw_set_colour, kBlack);
    Game_Call(self, f_draw_set_alpha, Game_Get(self, v_load_fade));
    Game_Call(self, f_draw_rectangle, 0, 0, width, height, false);
    // Colour and alpha persist between draw calls, so they are put back for whatever draws next.
    Game_Call(self, f_draw_set_colour, kWhite);
    Game_Call(self, f_draw_set_alpha, 1);
}
