// obj_camera: the view camera. Its position is the centre of view 0; it eases after the followed
// instance, stays inside the world's bounds and sets the screen up at every room start.
#include <algorithm>

#include "game/link/game_script.h"

// Moves a view's centre towards a followed instance and turns that centre into the top-left corner
// the engine's camera takes. The create events fill in defaults and bind two methods; at room
// start setup_screen stores the view size and center jumps to the target. Step needs those stored
// sizes, so setup_screen has to run before the first unpaused step. center and Step share x and y,
// which the debug marker shows.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(view_camera)
GAME_BUILTIN_VAR(view_enabled)
GAME_BUILTIN_VAR(view_visible)
GAME_BUILTIN_VAR(application_surface)
GAME_VAR(DEFAULT_FOLLOW)
GAME_VAR(CAMERA_DIVISOR)
GAME_VAR(DISPLAY_FPS)
GAME_VAR(center)
GAME_VAR(setup_screen)
GAME_VAR(aspect_ratio)
GAME_VAR(zoom)
GAME_VAR(following)
GAME_VAR(cam_width)
GAME_VAR(cam_height)
GAME_VAR(free_surfaces)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(DEBUG)
GAME_VAR(MIN_X)
GAME_VAR(MAX_X)
GAME_VAR(MIN_Y)
GAME_VAR(MAX_Y)
GAME_VAR(paused)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(round)
GAME_FUNCTION(camera_set_view_size)
GAME_FUNCTION(camera_set_view_pos)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_resize)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_rectangle)

namespace {

constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjPostProcessing = 104;
constexpr double kViewWidth = 1920;
constexpr int32_t kBlue = 16711680;
constexpr int32_t kWhite = 16777215;

// One axis of the follow: a tenth (1 / divisor) of the remaining distance.
double Follow(VVObjectBase* self, double at, double target, double divisor) {
    // The amount is a distance without sign, so the direction is left to scr_approach: 100 to 200
    // with divisor 10 gives 10, and so does 200 to 100.
    const double amount = (std::max(target, at) - std::min(target, at)) / divisor;
    return Game_Script(lfc_Script_scr_approach, self, at, target, amount).Real();
}

// min(hi, max(lo, v)): hi wins when the bounds cross.
double Clamp(double v, double lo, double hi) {
    // std::clamp is undefined when lo exceeds hi, which happens in a world narrower than the view:
    // with width 1920 and a far edge of 1500, lo is 960, hi is 540 and the result is 540.
    return std::min(hi, std::max(lo, v));
}

// Without a followed instance (a room entered before the player is made) the camera stays put.
bool Following(VVObjectBase* self) {
    return Game_Call(self, f_instance_exists, Game_Get(self, v_following)).Bool();
}

} // namespace

GAME_EVENT(obj_camera, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    // Create_0 copies this into following, and from then on center and Step read only following.
    Game_Set(self, v_DEFAULT_FOLLOW, kObjPlayer);
    Game_Set(self, v_CAMERA_DIVISOR, 10);
    Game_Set(self, v_DISPLAY_FPS, true);
}

GAME_EVENT(obj_camera, Create_0) {
    Game_BindMethod(self, v_center, GAME_METHOD_SYMBOL(obj_camera, center));
    Game_BindMethod(self, v_setup_screen, GAME_METHOD_SYMBOL(obj_camera, setup_screen));
    // A RES_WIDTH of 1280 gives 1280 / 1920 = 0.667; setup_screen divides by it, so the view comes
    // out 1920 units wide.
    Game_Set(self, v_aspect_ratio, Game_GetGlobal(v_RES_WIDTH).Real() / kViewWidth);
    Game_Set(self, v_zoom, 1 * Game_Get(self, v_aspect_ratio).Real());
    Game_Set(self, v_following, Game_Get(self, v_DEFAULT_FOLLOW));
}

// Jumps without easing and without applying the bounds; the next unpaused Step clamps the position
// and moves the view.
GAME_METHOD(obj_camera, center) {
    VVObjectBase* self = call.self;
    if (!Following(self)) return CValue();
    const CValue following = Game_Get(self, v_following);
    Game_Set(self, v_x, Game_GetOf(following, v_x));
    Game_Set(self, v_y, Game_GetOf(following, v_y));
    return CValue();
}

GAME_METHOD(obj_camera, setup_screen) {
    VVObjectBase* self = call.self;
    // A missing argument means 1, not the stored zoom, so a caller that wants to keep the current
    // zoom must pass it, as the room start does.
    const CValue zoom = call.Arg(0).IsUndefined() ? CValue(1) : call.Arg(0);
    Game_Set(self, v_zoom, zoom);
    const CValue width = Game_GetGlobal(v_RES_WIDTH);
    const CValue height = Game_GetGlobal(v_RES_HEIGHT);
    // Rounded because the view and the surface are given these same sizes: 1280 by 720 at zoom
    // 0.667 becomes 1920 by 1080.
    Game_Set(self, v_cam_width, Game_Call(self, f_round, width.Real() / zoom.Real()));
    Game_Set(self, v_cam_height, Game_Call(self, f_round, height.Real() / zoom.Real()));
    const CValue camWidth = Game_Get(self, v_cam_width);
    const CValue camHeight = Game_Get(self, v_cam_height);
    Game_Call(self, f_camera_set_view_size, Game_GetBuiltin(self, v_view_camera), camWidth,
              camHeight);
    // Before the first frame has been drawn there is no application surface yet; it is made at
    // the room's view size and resized at the next room start.
    const CValue application = Game_GetBuiltin(self, v_application_surface);
    if (Game_Call(self, f_surface_exists, application).Bool())
        Game_Call(self, f_surface_resize, application, camWidth, camHeight);
    if (Game_Call(self, f_instance_exists, kObjPostProcessing).Bool())
        Game_CallMethodOf(self, CValue(kObjPostProcessing), v_free_surfaces);
    return CValue();
}

GAME_EVENT(obj_camera, Other_4) {
    Game_SetBuiltin(self, v_view_enabled, true);
    Game_SetBuiltin(self, v_view_visible, true);
    Game_CallMethod(self, Game_Get(self, v_setup_screen), Game_Get(self, v_zoom));
    Game_CallMethod(self, Game_Get(self, v_center));
}

GAME_EVENT(obj_camera, Step_0) {
    if (Game_GetGlobal(v_paused).Bool()) return;
    if (Following(self)) {
        const CValue following = Game_Get(self, v_following);
        const double divisor = Game_Get(self, v_CAMERA_DIVISOR).Real();
        Game_Set(
            self, v_x,
            Follow(self, Game_Get(self, v_x).Real(), Game_GetOf(following, v_x).Real(), divisor));
        Game_Set(
            self, v_y,
            Follow(self, Game_Get(self, v_y).Real(), Game_GetOf(following, v_y).Real(), divisor));
    }

    const double width = Game_Get(self, v_cam_width).Real();
    const double height = Game_Get(self, v_cam_height).Real();
    const double maxX = Game_GetGlobal(v_MAX_X).Real() + Game_GetGlobal(v_MIN_X).Real();
    const double maxY = Game_GetGlobal(v_MAX_Y).Real() + Game_GetGlobal(v_MIN_Y).Real();
    // In a world wider than the view this keeps the view's edges between 0 and maxX: with maxX
    // 4000 and width 1920, x stays within 960 to 3040. The clamped value is stored, so the next
    // step eases from there.
    Game_Set(self, v_x, Clamp(Game_Get(self, v_x).Real(), width / 2, maxX - width / 2));
    Game_Set(self, v_y, Clamp(Game_Get(self, v_y).Real(), height / 2, maxY - height / 2));
    Game_Call(self, f_camera_set_view_pos, Game_GetBuiltin(self, v_view_camera),
              Game_Get(self, v_x).Real() - width / 2, Game_Get(self, v_y).Real() - height / 2);
}

GAME_EVENT(obj_camera, Draw_0) {
    if (!Game_GetGlobal(v_DEBUG).Bool()) return;
    const double x = Game_Get(self, v_x).Real();
    const double y = Game_Get(self, v_y).Real();
    Game_Call(self, f_draw_set_colour, kBlue);
    Game_Call(self, f_draw_rectangle, x - 3, y - 3, x + 3, y + 3, false);
    // The drawing colour carries over to later draws, so it goes back to white.
    Game_Call(self, f_draw_set_colour, kWhite);
}
