// obj_camera's Draw GUI: the debug read-out across the top of the view (rates, the player, the
// time of day, the chunks and the chunk and biome under the view's centre).
#include <string>

#include "game/link/game_script.h"

// Draws a grid of centred text lines over the view, reading its values afresh at each draw from
// engine counters, the player, the day clock and the chunk loader. The event sets the font and
// alignment first, since the helper's lines rely on them, and looks up the tile at the camera's
// position to reach its chunk and biome.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(fps)
GAME_BUILTIN_VAR(fps_real)
GAME_VAR(DISPLAY_FPS)
GAME_VAR(loading)
GAME_VAR(cam_width)
GAME_VAR(cam_height)
GAME_VAR(life)
GAME_VAR(max_life)
GAME_VAR(food)
GAME_VAR(max_food)
GAME_VAR(sun_position)
GAME_VAR(get_tile_at)
GAME_VAR(chunk)
GAME_VAR(chunk_x)
GAME_VAR(chunk_y)
GAME_VAR(biome)
GAME_VAR(biome_name)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(string)
GAME_FUNCTION(instance_number)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kFontMain = 3;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjChunk = 16;
constexpr double kColumnStep = 0.16666666666666666;

// Built anew for each draw, so it picks up a view size changed by setup_screen; it borrows the
// instance and must not outlive the event.
class CReadout {
  public:
    explicit CReadout(VVObjectBase* self)
        : m_self(self), m_width(Game_Get(self, v_cam_width).Real()),
          m_height(Game_Get(self, v_cam_height).Real()) {}

    // The engine's string function writes fractional numbers with two decimals, so 12.5 shows as
    // 12.50.
    std::string Text(const CValue& value) const {
        return Game_Call(m_self, f_string, value).Text();
    }

    // Columns are sixths of the width and rows are fractions of the height: in a 1920 by 1080
    // view, column 3 at row 0.02 is centred on x 960 at y 21.6.
    void Line(int32_t column, double row, const std::string& text) const {
        Game_Call(m_self, f_draw_text, m_width * (kColumnStep * column), m_height * row, text);
    }

  private:
    VVObjectBase* m_self;
    double m_width;
    double m_height;
};

} // namespace

GAME_EVENT(obj_camera, Draw_64) {
    // Leaving here comes before any drawing state is changed, so there is nothing to restore.
    if (!Game_Get(self, v_DISPLAY_FPS).Bool() || Game_GetGlobal(v_loading).Bool()) return;
    Game_Call(self, f_draw_set_font, kFontMain);
    Game_Call(self, f_draw_set_halign, 1);
    const CReadout out(self);
    const CValue player = kObjPlayer;
    out.Line(1, 0.02, "TPS: " + out.Text(Game_GetBuiltin(self, v_fps)));
    out.Line(2, 0.02, "FPS: " + out.Text(Game_GetBuiltin(self, v_fps_real)));
    out.Line(3, 0.02,
             "Life: " + out.Text(Game_GetOf(player, v_life)) + "/" +
                 out.Text(Game_GetOf(player, v_max_life)));
    out.Line(3, 0.04,
             "Food: " + out.Text(Game_GetOf(player, v_food)) + "/" +
                 out.Text(Game_GetOf(player, v_max_food)));
    out.Line(4, 0.02,
             "x" + out.Text(Game_GetOf(player, v_x)) + " y" + out.Text(Game_GetOf(player, v_y)));
    out.Line(4, 0.04, "Time: " + out.Text(Game_GetOf(kObjDayNightCycle, v_sun_position)));
    const CValue tile = Game_CallMethodOf(self, CValue(kObjChunkLoader), v_get_tile_at,
                                          Game_Get(self, v_x), Game_Get(self, v_y));
    out.Line(5, 0.02, "Total Chunks: " + out.Text(Game_Call(self, f_instance_number, kObjChunk)));
    // The look-up can answer noone, which has no chunk or biome to read; those two lines are then
    // left out.
    if (tile != CValue(kNoone)) {
        const CValue chunk = Game_GetOf(tile, v_chunk);
        out.Line(5, 0.04,
                 "Chunk: x" + out.Text(Game_GetOf(chunk, v_chunk_x)) + "y" +
                     out.Text(Game_GetOf(chunk, v_chunk_y)));
        const int32_t biome = Game_GetOf(tile, v_biome).Int();
        out.Line(5, 0.06, "Biome: " + Game_GetGlobal(v_biome_name)[biome].Text());
    }
    // Back to left alignment, as the setting would otherwise carry over to later text.
    Game_Call(self, f_draw_set_halign, 0);
}
