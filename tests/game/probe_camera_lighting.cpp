// Scenarios of the camera, the day clock, the lights and the picture's presentation.
// "day_lights" runs in MainMenu, one timeline of steps: the camera's screen set-up at several
// resolutions and its follow and clamp, the chain's menu toggles and stages, the day clock's cases,
// the ambient colour at chosen times of day, the packing of forty lights, the lights' easing, the
// fade, the shake and the shader clock. "lit_picture" starts a new game, puts a torch light beside
// the player and saves the presented picture at noon and at midnight, then at midnight with the
// chain changed, faded, dimmed, shaken and after its work surfaces were lost; at noon and at
// midnight it also saves the view lit over grey by the lights the lighting manager hands the
// shader and by every packed light. "broken_shaders" runs
// with shaders that do not compile.
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(view_camera)
GAME_BUILTIN_VAR(application_surface)
GAME_VAR(time)
GAME_VAR(paused)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(sun_position)
GAME_VAR(sun_angle)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(zoom)
GAME_VAR(cam_width)
GAME_VAR(cam_height)
GAME_VAR(setup_screen)
GAME_VAR(center)
GAME_VAR(following)
GAME_VAR(DISPLAY_FPS)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_area)
GAME_VAR(lighting_end)
GAME_VAR(ambient_light)
GAME_VAR(current_light_count)
GAME_VAR(light_positions)
GAME_VAR(light_intensities)
GAME_VAR(light_radii)
GAME_VAR(light_colors)
GAME_VAR(reach_count)
GAME_VAR(u_lightCount)
GAME_VAR(u_lightPositions)
GAME_VAR(u_lightIntensities)
GAME_VAR(u_lightRadii)
GAME_VAR(u_lightColors)
GAME_VAR(EXTINGUISHED)
GAME_VAR(current_light_level)
GAME_VAR(fading)
GAME_VAR(fade_alpha)
GAME_VAR(screen_shake_ticks)
GAME_VAR(screen_shake_strength)
GAME_VAR(screen_shake_speed)
GAME_VAR(screen_shake_variance)
GAME_VAR(screen_shake_x)
GAME_VAR(screen_shake_y)
GAME_VAR(screen_shake_x_target)
GAME_VAR(surfaces)
GAME_VAR(shaders)
GAME_VAR(shader_uniforms)
GAME_VAR(ACTIVATED)
GAME_VAR(activate)
GAME_VAR(TIME)
GAME_VAR(POST_PROCESSING)
GAME_VAR(BRIGHTNESS)
GAME_VAR(get_tile_at)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(camera_get_view_x)
GAME_FUNCTION(camera_get_view_y)
GAME_FUNCTION(camera_get_view_width)
GAME_FUNCTION(camera_get_view_height)
GAME_FUNCTION(camera_apply)
GAME_FUNCTION(shader_set_uniform_i)
GAME_FUNCTION(shader_set_uniform_f_array)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(surface_create)
GAME_FUNCTION(surface_free)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_get_width)
GAME_FUNCTION(surface_get_height)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)
GAME_FUNCTION(surface_save)
GAME_FUNCTION(draw_clear)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(shader_set)
GAME_FUNCTION(shader_reset)
GAME_FUNCTION(draw_rectangle)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjLaserLight = 91;
constexpr int32_t kObjLighting = 95;
constexpr int32_t kObjPlayerLight = 102;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjTorchLight = 117;
constexpr int32_t kLightingShader = 1;
constexpr int32_t kShaderBloom = 4;
constexpr int32_t kShaderInvert = 9;
constexpr int32_t kManyLights = 40;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

CValue Create(VVObjectBase* self, int32_t object, double x, double y) {
    return Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

void SetStage(VVObjectBase* self, int32_t stage, int32_t shader) {
    Game_Script(lfc_Script_scr_shader_stack_set_default, self, stage, shader);
}

VVObjectBase* InstanceOf(const CValue& id) {
    return Instance_FindById(id.Int());
}

// One lit draw: the lighting manager packs and uploads as a drawer would have it.
void LitDraw(VVObjectBase* self) {
    Game_CallMethodOf(self, CValue(kObjLighting), v_lighting_begin);
    Game_CallMethodOf(self, CValue(kObjLighting), v_lighting_end);
}

// "day_lights"

// Resolutions the camera sets the screen up for.
const double kResolutions[][2] = {{1920, 1080}, {1280, 720}, {2560, 1080}, {1366, 768}};
// Times of day the ambient colour is read at, in this order (the cache carries over).
const double kSuns[] = {0, 0.2, 0.35, 0.5, 0.68, 0.75, 0.9, 0.695};

// The clock's cases: the time set at one step, printed after the next.
struct ClockCase {
    const char* name;
    double time;
    bool paused;
};
const ClockCase kClockCases[] = {
    {"start", 0, false},       {"near_end", 1 - 3.5e-5, false}, {"paused", 0.4, true},
    {"negative", -0.1, false}, {"above", 1.2, false},
};
constexpr int32_t kClockCaseCount = int32_t(sizeof(kClockCases) / sizeof(kClockCases[0]));

int32_t g_frame = -1;
CValue g_camera;
CValue g_target;
CValue g_playerLight;

// Counts the steps to the full level (the steps seen between 0 and it, and the one that gets
// there) and, once there, fades the light and counts the steps to its end.
struct Ease {
    CValue light;
    double full;
    int32_t rising = 0;
    int32_t riseFrame = -1;
    int32_t gone = -1;
};
Ease g_torchEase, g_laserEase;

void EaseStep(VVObjectBase* self, int32_t frame, Ease* ease) {
    if (ease->riseFrame < 0) {
        const CValue level = Game_GetOf(ease->light, v_current_light_level);
        if (level > CValue(0) && level < CValue(ease->full)) ++ease->rising;
        if (level == CValue(ease->full)) {
            ease->riseFrame = frame;
            Game_SetOf(ease->light, v_fading, true);
        }
    } else if (ease->gone < 0 && !Exists(self, ease->light)) {
        ease->gone = frame - ease->riseFrame;
    }
}

void ScreenSetups(VVObjectBase* self) {
    for (const auto& res : kResolutions) {
        Game_SetGlobal(v_RES_WIDTH, res[0]);
        Game_SetGlobal(v_RES_HEIGHT, res[1]);
        const CValue camera = Create(self, kObjCamera, 0, 0);
        Game_CallMethodOf(self, camera, v_setup_screen, Game_GetOf(camera, v_zoom));
        const std::string name =
            "screen_" + std::to_string(int(res[0])) + "x" + std::to_string(int(res[1]));
        Print(name + "_zoom", Game_GetOf(camera, v_zoom));
        Print(name + "_width", Game_GetOf(camera, v_cam_width));
        Print(name + "_height", Game_GetOf(camera, v_cam_height));
        Game_Call(self, f_instance_destroy, camera);
    }
    Game_SetGlobal(v_RES_WIDTH, 1920);
    Game_SetGlobal(v_RES_HEIGHT, 1080);
}

void AmbientCases(VVObjectBase* self) {
    for (double sun : kSuns) {
        Game_SetOf(kObjDayNightCycle, v_sun_position, sun);
        LitDraw(self);
        const CValue ambient = Game_GetGlobal(v_ambient_light);
        for (int32_t c = 0; c < 3; ++c)
            Print("ambient_" + std::to_string(c), ambient[c]);
    }
}

// Forty lights, the first extinguished: 32 slots are filled from the second light on.
void PackingCases(VVObjectBase* self) {
    std::vector<CValue> lights;
    for (int32_t i = 0; i < kManyLights; ++i)
        lights.push_back(Create(self, kObjTorchLight, 100 + 10 * i, 200 + i));
    Game_SetOf(lights[0], v_EXTINGUISHED, true);
    Game_SetOf(kObjDayNightCycle, v_sun_position, 0);
    LitDraw(self);
    Print("pack_count", Game_GetGlobal(v_current_light_count));
    const CValue positions = Game_GetGlobal(v_light_positions);
    for (int32_t slot : {0, 31}) {
        const std::string s = std::to_string(slot);
        Print("pack_x_" + s, positions[2 * slot]);
        Print("pack_y_" + s, positions[2 * slot + 1]);
        Print("pack_intensity_" + s, Game_GetGlobal(v_light_intensities)[slot]);
        Print("pack_radius_" + s, Game_GetGlobal(v_light_radii)[slot]);
        for (int32_t c = 0; c < 3; ++c)
            Print("pack_color_" + s + "_" + std::to_string(c),
                  Game_GetGlobal(v_light_colors)[3 * slot + c]);
    }
    for (const CValue& light : lights)
        Game_Call(self, f_instance_destroy, light);
    LitDraw(self);
    Print("empty_count", Game_GetGlobal(v_current_light_count));
    double sum = 0;
    for (const NameRef* array :
         {&v_light_positions, &v_light_intensities, &v_light_radii, &v_light_colors}) {
        const CValue values = Game_GetGlobal(*array);
        for (int32_t i = 0; i < values.Length(); ++i)
            sum += values[i].Real() * values[i].Real();
    }
    Print("empty_sum", sum);
}

// The menu toggles of the chain's stages over the start-up chain [bloom], then every known stage
// installed and its setter run with its shader current.
void ShaderCases(VVObjectBase* self) {
    const CValue widget = Create(self, kObjTorchLight, 0, 0);
    struct Toggle {
        const char* name;
        int32_t stage, shader;
    };
    const Toggle toggles[] = {{"bloom_on_bloom", 0, kShaderBloom},
                              {"none_on_bloom", 0, kNoone},
                              {"none_past_end", 1, kNoone},
                              {"chromatic_on_bloom", 0, 5}};
    for (const Toggle& t : toggles) {
        Game_Script(lfc_Script_scr_shader_button, InstanceOf(widget), t.stage, t.shader);
        Print(std::string("toggle_") + t.name, Game_GetOf(widget, v_ACTIVATED));
    }
    Game_Script(lfc_Script_scr_shader_button, InstanceOf(widget), 2, 5);
    Game_CallMethodOf(self, widget, v_activate);
    const CValue shaders = Game_Get(self, v_shaders);
    Print("stack_size", Game_Call(self, f_ds_list_size, shaders));
    Print("stack_1", Game_Call(self, f_ds_list_find_value, shaders, 1));
    Print("stack_2", Game_Call(self, f_ds_list_find_value, shaders, 2));
    Game_Script(lfc_Script_scr_shader_button, InstanceOf(widget), 1, kNoone);
    Print("toggle_none_on_gap", Game_GetOf(widget, v_ACTIVATED));
    SetStage(self, 2, kLightingShader);
    Print("stack_unknown_kept", Game_Call(self, f_ds_list_find_value, shaders, 2));
    for (int32_t shader : {11, 4, 5, 13, 6, 7, 10, 12, 9, 8}) {
        SetStage(self, 0, shader);
        const CValue setter =
            Game_Call(self, f_ds_list_find_value, Game_Get(self, v_shader_uniforms), 0);
        Print("stage_setter_" + std::to_string(shader), setter != CValue(kNoone));
        Game_Call(self, f_shader_set, shader);
        if (setter != CValue(kNoone)) Game_CallMethod(self, setter);
        Game_Call(self, f_shader_reset);
    }
    SetStage(self, 0, kShaderBloom);
    for (int32_t stage : {1, 2})
        SetStage(self, stage, kNoone);
    Game_Call(self, f_instance_destroy, widget);
}

void StartDay(VVObjectBase* self) {
    ScreenSetups(self);
    ShaderCases(self);
    AmbientCases(self);
    PackingCases(self);
    g_torchEase.light = Create(self, kObjTorchLight, 300, 300);
    g_torchEase.full = 0.75;
    g_laserEase.light = Create(self, kObjLaserLight, 400, 300);
    g_laserEase.full = 1;
    g_playerLight = Create(self, kObjPlayerLight, 500, 300);
    Game_SetOf(g_playerLight, v_fading, true);
    Game_Script(lfc_Script_scr_fade, self, true);
    Game_Script(lfc_Script_scr_screenshake, self);
    Print("shake_ticks", Game_Get(self, v_screen_shake_ticks));
    Print("shake_strength", Game_Get(self, v_screen_shake_strength));
    Print("TIME_start", Game_GetGlobal(v_TIME));
    g_camera = Create(self, kObjCamera, 0, 0);
    // The read-out needs a player; MainMenu has none.
    Game_SetOf(g_camera, v_DISPLAY_FPS, false);
    g_target = Create(self, kObjTorchLight, 5000, 5000);
    Game_SetOf(g_camera, v_following, g_target);
    Game_CallMethodOf(self, g_camera, v_setup_screen, Game_GetOf(g_camera, v_zoom));
    Game_CallMethodOf(self, g_camera, v_center);
    Game_SetOf(g_target, v_x, 5100);
}

void ClockStep(int32_t frame) {
    if (frame > 0) {
        const ClockCase& last = kClockCases[frame - 1];
        const CValue clock = kObjDayNightCycle;
        Print(std::string("clock_") + last.name + "_time", Game_GetGlobal(v_time));
        Print(std::string("clock_") + last.name + "_sun", Game_GetOf(clock, v_sun_position));
        Print(std::string("clock_") + last.name + "_angle", Game_GetOf(clock, v_sun_angle));
    }
    Game_SetGlobal(v_paused, false);
    if (frame == kClockCaseCount) return;
    Game_SetGlobal(v_time, kClockCases[frame].time);
    Game_SetGlobal(v_paused, kClockCases[frame].paused);
}

void CameraStep(VVObjectBase* self, int32_t frame) {
    if (frame >= 1 && frame <= 4) Print("follow_distance", 5100 - Game_GetOf(g_camera, v_x).Real());
    if (frame == 6 || frame == 7) {
        const std::string edge = frame == 6 ? "low" : "high";
        Print("clamp_" + edge + "_x", Game_GetOf(g_camera, v_x));
        Print("clamp_" + edge + "_y", Game_GetOf(g_camera, v_y));
    }
    // The target at either far corner, the camera snapped onto it; the next step clamps.
    if (frame == 5 || frame == 6) {
        const double at = frame == 5 ? 0 : 42200;
        Game_SetOf(g_target, v_x, at);
        Game_SetOf(g_target, v_y, at);
        Game_CallMethodOf(self, g_camera, v_center);
    }
    if (frame == 7) {
        Game_Call(self, f_instance_destroy, g_camera);
        Game_Call(self, f_instance_destroy, g_target);
    }
}

void LightsStep(VVObjectBase* self, int32_t frame) {
    EaseStep(self, frame, &g_torchEase);
    EaseStep(self, frame, &g_laserEase);
    if (frame == 5) {
        Print("player_light_exists", Exists(self, g_playerLight));
        Print("player_light_level", Game_GetOf(g_playerLight, v_current_light_level));
    }
}

void FadeShakeStep(VVObjectBase* self, int32_t frame) {
    if (frame >= 89 && frame <= 91)
        Print("fade_in_" + std::to_string(frame), Game_Get(self, v_fade_alpha));
    if (frame == 91) Game_Script(lfc_Script_scr_fade, self, false);
    if (frame >= 180 && frame <= 182)
        Print("fade_out_" + std::to_string(frame - 91), Game_Get(self, v_fade_alpha));
    if (frame >= 1 && frame <= 11) {
        Print("shake_x", Game_Get(self, v_screen_shake_x));
        Print("shake_y", Game_Get(self, v_screen_shake_y));
    }
    if (frame == 12) {
        Game_Script(lfc_Script_scr_screenshake, self, 4);
        for (const NameRef* field : {&v_screen_shake_ticks, &v_screen_shake_strength,
                                     &v_screen_shake_speed, &v_screen_shake_variance})
            Print(std::string("shake_one_") + field->name, Game_Get(self, *field));
        Game_Script(lfc_Script_scr_screenshake, self, 5, CValue(), 2);
        for (const NameRef* field : {&v_screen_shake_ticks, &v_screen_shake_strength,
                                     &v_screen_shake_speed, &v_screen_shake_variance})
            Print(std::string("shake_gap_") + field->name, Game_Get(self, *field));
        Game_Script(lfc_Script_scr_screenshake, self, 6, 5);
    }
    if (frame == 13) Print("shake_five_target", Game_Get(self, v_screen_shake_x_target));
    if (frame >= 13 && frame <= 18) Print("shake_five_x", Game_Get(self, v_screen_shake_x));
    if (frame == 60) Print("TIME_60", Game_GetGlobal(v_TIME));
    if (frame == 100) Game_SetGlobal(v_TIME, 999999 - 1.0 / 120);
    if (frame == 101) Print("TIME_wrapped", Game_GetGlobal(v_TIME));
}

// The chain is not drawn: this scenario checks numbers only.
void DayRoom(VVObjectBase*, int32_t room) {
    if (room != kRoomMainMenu || g_frame >= 0) return;
    g_frame = 0;
    Game_SetGlobal(v_POST_PROCESSING, false);
}

void DayStep(VVObjectBase* self) {
    if (g_frame < 0 || Game_GetBuiltin(self, v_room).Int() != kRoomMainMenu) return;
    const int32_t frame = g_frame++;
    if (frame == 0) StartDay(self);
    if (frame <= kClockCaseCount) ClockStep(frame);
    CameraStep(self, frame);
    LightsStep(self, frame);
    FadeShakeStep(self, frame);
    if (frame < 182) return;
    Print("torch_rise", g_torchEase.rising + 1);
    Print("torch_gone", g_torchEase.gone);
    Print("laser_rise", g_laserEase.rising + 1);
    Print("laser_gone", g_laserEase.gone);
    Probe_End(self);
}

// "lit_picture"

constexpr double kNoon = 0.35;
constexpr double kMidnight = 0.85;
constexpr int32_t kSettleSteps = 60;
constexpr int32_t kNightSteps = 3;
constexpr int32_t kPatience = 1200;
constexpr double kLightOffset = 200;
// Past the view's right edge: one light whose circle reaches into the view, one that misses it.
constexpr double kReachingOffset = 960 + 600;
constexpr double kMissingOffset = 960 + 1200;
constexpr int32_t kGrey = 0x808080;
constexpr int32_t kWhite = 0xFFFFFF;

int32_t g_phase = 0;
int32_t g_steps = 0;
int32_t g_ready = -1;
CValue g_light;

// The presented picture as the post-processing object's Draw GUI draws it, saved to a file.
void Capture(VVObjectBase* self, const std::string& name) {
    const CValue application = Game_GetBuiltin(self, v_application_surface);
    const CValue w = Game_Call(self, f_surface_get_width, application);
    const CValue h = Game_Call(self, f_surface_get_height, application);
    const CValue picture = Game_Call(self, f_surface_create, w, h);
    Game_Call(self, f_surface_set_target, picture);
    Game_Call(self, f_draw_clear, 0);
    lfc_Object_obj_post_processing_Draw_64(self, self);
    Game_Call(self, f_surface_reset_target);
    Game_Call(self, f_surface_save, picture, name + ".png");
    Game_Call(self, f_surface_free, picture);
}

// Every packed light handed to the shader, as every lit draw did before only the lights that
// reach the view were.
void UploadEveryLight(VVObjectBase* self) {
    Game_Call(self, f_shader_set_uniform_i, Game_GetGlobal(v_u_lightCount),
              Game_GetGlobal(v_current_light_count));
    const std::pair<const NameRef*, const NameRef*> arrays[] = {
        {&v_u_lightPositions, &v_light_positions},
        {&v_u_lightIntensities, &v_light_intensities},
        {&v_u_lightRadii, &v_light_radii},
        {&v_u_lightColors, &v_light_colors}};
    for (const auto& [handle, array] : arrays)
        Game_Call(self, f_shader_set_uniform_f_array, Game_GetGlobal(*handle),
                  Game_GetGlobal(*array));
}

// The view lit over grey with every packed light, and as the drawers light it: in pieces of a
// 5 x 4 grid, each lit by the lights that reach its rectangle; saved as NAME_every.png and
// NAME_reach.png.
void LightMaps(VVObjectBase* self, const std::string& name) {
    const CValue view = Game_GetBuiltin(self, v_view_camera);
    const double x = Game_Call(self, f_camera_get_view_x, view).Real();
    const double y = Game_Call(self, f_camera_get_view_y, view).Real();
    const CValue w = Game_Call(self, f_camera_get_view_width, view);
    const CValue h = Game_Call(self, f_camera_get_view_height, view);
    constexpr int32_t kColumns = 5;
    constexpr int32_t kRows = 4;
    for (const bool every : {false, true}) {
        const CValue picture = Game_Call(self, f_surface_create, w, h);
        Game_Call(self, f_surface_set_target, picture);
        Game_Call(self, f_draw_clear, 0);
        Game_Call(self, f_camera_apply, view);
        Game_CallMethodOf(self, CValue(kObjLighting), v_lighting_begin);
        if (every)
            UploadEveryLight(self);
        else
            Print(name + "_reached", Game_GetGlobal(v_reach_count));
        Game_Call(self, f_draw_set_colour, kGrey);
        const double pw = w.Real() / kColumns;
        const double ph = h.Real() / kRows;
        for (int32_t row = 0; row < kRows; ++row)
            for (int32_t column = 0; column < kColumns; ++column) {
                const double left = x + column * pw;
                const double top = y + row * ph;
                if (!every)
                    Game_CallMethodOf(self, CValue(kObjLighting), v_lighting_area, left, top, pw,
                                      ph);
                Game_Call(self, f_draw_rectangle, left, top, left + pw, top + ph, false);
            }
        Game_Call(self, f_draw_set_colour, kWhite);
        Game_CallMethodOf(self, CValue(kObjLighting), v_lighting_end);
        Game_Call(self, f_surface_reset_target);
        Game_Call(self, f_surface_save, picture, name + (every ? "_every.png" : "_reach.png"));
        Game_Call(self, f_surface_free, picture);
    }
    Print(name + "_packed", Game_GetGlobal(v_current_light_count));
}

void PrintView(VVObjectBase* self) {
    const CValue view = Game_GetBuiltin(self, v_view_camera);
    const double vx = Game_Call(self, f_camera_get_view_x, view).Real();
    const double vy = Game_Call(self, f_camera_get_view_y, view).Real();
    Print("camera_dx", Game_GetOf(kObjCamera, v_x).Real() - Game_GetOf(kObjPlayer, v_x).Real());
    Print("camera_dy", Game_GetOf(kObjCamera, v_y).Real() - Game_GetOf(kObjPlayer, v_y).Real());
    Print("view_dx", vx - Game_GetOf(kObjCamera, v_x).Real());
    Print("view_dy", vy - Game_GetOf(kObjCamera, v_y).Real());
    Print("light_screen_x", Game_GetOf(g_light, v_x).Real() - vx);
    Print("light_screen_y", Game_GetOf(g_light, v_y).Real() - vy);
    Print("cam_width", Game_GetOf(kObjCamera, v_cam_width));
    Print("cam_height", Game_GetOf(kObjCamera, v_cam_height));
    Print("zoom", Game_GetOf(kObjCamera, v_zoom));
}

// The camera's debug read-out alone on a black picture of the view's size.
void CaptureReadout(VVObjectBase* self) {
    const CValue camera = Game_Call(self, f_instance_find, kObjCamera, 0);
    const CValue picture = Game_Call(self, f_surface_create, Game_GetOf(camera, v_cam_width),
                                     Game_GetOf(camera, v_cam_height));
    Game_Call(self, f_surface_set_target, picture);
    Game_Call(self, f_draw_clear, 0);
    lfc_Object_obj_camera_Draw_64(InstanceOf(camera), InstanceOf(camera));
    Game_Call(self, f_surface_reset_target);
    Game_Call(self, f_surface_save, picture, "readout.png");
    Game_Call(self, f_surface_free, picture);
}

// Every variant of the midnight picture, from the same frame's application surface.
void NightVariants(VVObjectBase* self) {
    Game_SetGlobal(v_POST_PROCESSING, true);
    Capture(self, "midnight");
    Game_SetGlobal(v_POST_PROCESSING, false);
    Capture(self, "midnight_off");
    Game_SetGlobal(v_POST_PROCESSING, true);
    SetStage(self, 1, kShaderInvert);
    Capture(self, "midnight_invert");
    SetStage(self, 1, kNoone);
    SetStage(self, 0, kNoone);
    Capture(self, "midnight_none");
    SetStage(self, 0, kShaderBloom);
    Game_Set(self, v_fade_alpha, 0.5);
    Capture(self, "midnight_fade");
    Game_Set(self, v_fade_alpha, 0);
    Game_SetGlobal(v_BRIGHTNESS, 0.5);
    Capture(self, "midnight_dim");
    Game_SetGlobal(v_BRIGHTNESS, 1);
    Game_Set(self, v_screen_shake_x, 16);
    Game_Set(self, v_screen_shake_y, -10);
    Capture(self, "midnight_shake");
    Game_Set(self, v_screen_shake_x, 0);
    Game_Set(self, v_screen_shake_y, 0);
    const CValue work = Game_Get(self, v_surfaces);
    for (int32_t i = 0; i < 2; ++i)
        Game_Call(self, f_surface_free, work[i]);
    Capture(self, "midnight_lost");
    Print("work_surfaces_remade",
          Game_Call(self, f_surface_exists, Game_Get(self, v_surfaces)[0]).Bool() &&
              Game_Call(self, f_surface_exists, Game_Get(self, v_surfaces)[1]).Bool());
}

bool WorldReady(VVObjectBase* self) {
    if (Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool()) return false;
    if (!Exists(self, kObjChunkLoader) || !Exists(self, kObjPlayer)) return false;
    const CValue here = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at,
                                          Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y));
    return here != CValue(kNoone);
}

void PictureStep(VVObjectBase* self) {
    if (g_phase == 0) {
        if (Game_GetBuiltin(self, v_room).Int() != kRoomMainMenu) return;
        Game_Script(lfc_Script_scr_new_game, self);
        g_phase = 1;
        return;
    }
    if (Game_GetBuiltin(self, v_room).Int() != kRoomOverworld) return;
    if (++g_steps > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (g_ready < 0) {
        if (!WorldReady(self)) return;
        g_ready = g_steps;
        const double px = Game_GetOf(kObjPlayer, v_x).Real();
        const double py = Game_GetOf(kObjPlayer, v_y).Real();
        g_light = Create(self, kObjTorchLight, px + kLightOffset, py);
        Create(self, kObjTorchLight, px + kReachingOffset, py);
        Create(self, kObjTorchLight, px + kMissingOffset, py);
    }
    const int32_t since = g_steps - g_ready;
    Game_SetGlobal(v_time, since < kSettleSteps ? kNoon : kMidnight);
    // The full-screen chain is drawn only into the saved pictures, and the world's fade-in is
    // over at once.
    Game_SetGlobal(v_POST_PROCESSING, false);
    Game_Set(self, v_fade_alpha, 0);
    if (since == kSettleSteps) {
        PrintView(self);
        Print("light_level", Game_GetOf(g_light, v_current_light_level));
        Game_SetGlobal(v_POST_PROCESSING, true);
        Capture(self, "noon");
        LightMaps(self, "noon");
    } else if (since == kSettleSteps + kNightSteps) {
        LightMaps(self, "midnight_lights");
        NightVariants(self);
        CaptureReadout(self);
        Probe_End(self);
    }
}

// "broken_shaders": run on a data file whose bloom and lighting shaders do not compile. The
// chain and the lit drawing go on without them for a few steps; the presented picture with the
// broken stage is saved beside the one without post-processing.
constexpr int32_t kBrokenSteps = 5;
int32_t g_brokenSteps = -1;

void BrokenRoom(VVObjectBase*, int32_t room) {
    if (room == kRoomMainMenu && g_brokenSteps < 0) g_brokenSteps = 0;
}

void BrokenStep(VVObjectBase* self) {
    if (g_brokenSteps < 0) return;
    LitDraw(self);
    if (++g_brokenSteps < kBrokenSteps) return;
    // MainMenu's room picture is black: a white block gives the picture something to show.
    Game_Call(self, f_surface_set_target, Game_GetBuiltin(self, v_application_surface));
    Game_Call(self, f_draw_rectangle, 100, 100, 500, 400, false);
    Game_Call(self, f_surface_reset_target);
    Capture(self, "broken_chain");
    Game_SetGlobal(v_POST_PROCESSING, false);
    Capture(self, "no_chain");
    Probe_End(self);
}

const bool g_registered = Probe_Register({"day_lights", DayRoom, DayStep}) &&
                          Probe_Register({"lit_picture", nullptr, PictureStep}) &&
                          Probe_Register({"broken_shaders", BrokenRoom, BrokenStep});

} // namespace
