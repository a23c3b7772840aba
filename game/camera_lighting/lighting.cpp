// obj_lighting: the lighting manager. It keeps the ambient colour from the daylight curves and up
// to 32 packed point lights in global arrays, and hands the lighting shader at every lit draw only
// the lights that can reach the view: a light dimmer than the daylight, of no radius or whose
// circle misses the view adds nothing to any pixel of it, so the shader's loop leaves it out. A
// drawer of large pictures narrows them further to the lights that reach each picture's rectangle.
// Lights are packed again only after a change, and sorted out again only after a change or a move
// of the view; a lighting shader is handed them again only after a change, as it keeps its values.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/camera_lighting/shader_check.h"
#include "game/camera_lighting/sun_curve.h"
#include "game/link/game_script.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(view_enabled)
GAME_BUILTIN_VAR(view_camera)
GAME_VAR(update_lighting_uniforms)
GAME_VAR(light_mark_changed)
GAME_VAR(lighting_begin)
GAME_VAR(lighting_area)
GAME_VAR(lighting_end)
GAME_VAR(lighting_shader)
GAME_VAR(max_lights)
GAME_VAR(ambient_light)
GAME_VAR(u_lightCount)
GAME_VAR(u_lightPositions)
GAME_VAR(u_lightIntensities)
GAME_VAR(u_lightRadii)
GAME_VAR(u_lightColors)
GAME_VAR(u_ambientLight)
GAME_VAR(light_positions)
GAME_VAR(light_intensities)
GAME_VAR(light_radii)
GAME_VAR(light_colors)
GAME_VAR(lights_changed)
GAME_VAR(reach_positions)
GAME_VAR(reach_intensities)
GAME_VAR(reach_radii)
GAME_VAR(reach_colors)
GAME_VAR(reach_count)
GAME_VAR(reach_view)
GAME_VAR(cached_sun_position)
GAME_VAR(current_light_count)
GAME_VAR(sun_position)
GAME_VAR(EXTINGUISHED)
GAME_VAR(current_light_level)
GAME_VAR(LIGHT_RADIUS)
GAME_VAR(LIGHT_COLOR)
GAME_FUNCTION(shader_get_uniform)
GAME_FUNCTION(shader_set)
GAME_FUNCTION(shader_reset)
GAME_FUNCTION(shader_set_uniform_i)
GAME_FUNCTION(shader_set_uniform_f_array)
GAME_FUNCTION(array_create)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(camera_get_view_x)
GAME_FUNCTION(camera_get_view_y)
GAME_FUNCTION(camera_get_view_width)
GAME_FUNCTION(camera_get_view_height)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kShaderLighting = 1;
constexpr int32_t kMaxLights = 32;
constexpr int32_t kObjLight = 94;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kCurveDaylight = 3;
constexpr double kByteToUnit = 0.003921569;
constexpr double kRefreshDistance = 0.01;

// The uniform handles in the order of their look-up and upload.
struct Upload {
    const NameRef* handle;
    const char* uniform;
    const NameRef* array;
};
const Upload kUploads[] = {
    {&v_u_lightCount, "u_lightCount", nullptr},
    {&v_u_lightPositions, "u_lightPositions", &v_reach_positions},
    {&v_u_lightIntensities, "u_lightIntensities", &v_reach_intensities},
    {&v_u_lightRadii, "u_lightRadii", &v_reach_radii},
    {&v_u_lightColors, "u_lightColors", &v_reach_colors},
    {&v_u_ambientLight, "u_ambientLight", &v_ambient_light},
};

// The packed arrays with the values per light slot, and the arrays of the lights that reach the
// view, which are uploaded.
struct Packed {
    const NameRef* array;
    const NameRef* reach;
    int32_t width;
};
const Packed kPacked[] = {
    {&v_light_positions, &v_reach_positions, 2},
    {&v_light_intensities, &v_reach_intensities, 1},
    {&v_light_radii, &v_reach_radii, 1},
    {&v_light_colors, &v_reach_colors, 3},
};

// The room rectangle the lit drawing shows: left, top, right, bottom.
struct View {
    double edge[4];
};

// Ambient channels: red, green and blue, each from its own base curve.
constexpr int32_t kAmbientCurves[] = {2, 1, 0};

double CurveAt(VVObjectBase* self, int32_t curve, const CValue& at) {
    return Game_Script(lfc_Script_scr_animcurve_get_at, self, curve, at).Real();
}

CValue SunPosition() {
    return Game_GetOf(kObjDayNightCycle, v_sun_position);
}

void ClearSlot(int32_t slot) {
    for (const Packed& p : kPacked)
        for (int32_t k = 0; k < p.width; ++k)
            Game_SetGlobalElement(*p.array, slot * p.width + k, 0);
}

void FillSlot(int32_t slot, const CValue& light, double daylight) {
    Game_SetGlobalElement(v_light_positions, slot * 2, Game_GetOf(light, v_x));
    Game_SetGlobalElement(v_light_positions, slot * 2 + 1, Game_GetOf(light, v_y));
    Game_SetGlobalElement(v_light_intensities, slot,
                          Game_GetOf(light, v_current_light_level).Real() - daylight);
    Game_SetGlobalElement(v_light_radii, slot, Game_GetOf(light, v_LIGHT_RADIUS));
    const auto color = int64_t(Game_GetOf(light, v_LIGHT_COLOR).Real());
    for (int32_t k = 0; k < 3; ++k)
        Game_SetGlobalElement(v_light_colors, slot * 3 + k,
                              double((color >> (8 * k)) & 255) * kByteToUnit);
}

void PackLights(VVObjectBase* self, double daylight) {
    const int32_t maxLights = Game_GetGlobal(v_max_lights).Int();
    const int32_t n = Game_Call(self, f_instance_number, kObjLight).Int();
    int32_t count = 0;
    for (int32_t i = 0; i < n && count < maxLights; ++i) {
        const CValue light = Game_Call(self, f_instance_find, kObjLight, i);
        if (!Game_Call(self, f_instance_exists, light).Bool()) continue;
        if (Game_GetOf(light, v_EXTINGUISHED).Bool()) continue;
        FillSlot(count++, light, daylight);
    }
    for (int32_t slot = count; slot < maxLights; ++slot)
        ClearSlot(slot);
    Game_SetGlobal(v_lights_changed, false);
    Game_SetGlobal(v_current_light_count, count);
}

// Without a view the whole room may show, so every light counts as in view.
bool CurrentView(VVObjectBase* self, View* view) {
    if (!Game_GetBuiltin(self, v_view_enabled).Bool()) return false;
    const CValue camera = Game_GetBuiltin(self, v_view_camera);
    const double x = Game_Call(self, f_camera_get_view_x, camera).Real();
    const double y = Game_Call(self, f_camera_get_view_y, camera).Real();
    *view = {{x, y, x + Game_Call(self, f_camera_get_view_width, camera).Real(),
              y + Game_Call(self, f_camera_get_view_height, camera).Real()}};
    return true;
}

// Whether the light's circle meets the rectangle: its centre is nearer than the radius to the
// rectangle's nearest point.
bool MeetsView(const View& view, double x, double y, double radius) {
    const double dx = x - std::clamp(x, view.edge[0], view.edge[2]);
    const double dy = y - std::clamp(y, view.edge[1], view.edge[3]);
    return dx * dx + dy * dy < radius * radius;
}

// A light as handed to the shader: x, y, intensity, radius, red, green and blue.
using Light = std::array<double, 7>;

// The lights that reach the view as last sorted out, in their packing order.
std::vector<Light>& ViewLights() {
    static std::vector<Light> lights;
    return lights;
}

// Which of the view's lights the handed arrays hold, in order.
std::vector<int32_t>& Handed() {
    static std::vector<int32_t> handed;
    return handed;
}

// The lighting shaders that hold the handed arrays and the ambient colour as they are now.
std::vector<int32_t>& Holding() {
    static std::vector<int32_t> holding;
    return holding;
}

bool Holds(int32_t shader) {
    return std::find(Holding().begin(), Holding().end(), shader) != Holding().end();
}

// Puts those of the view's lights into the handed arrays; false if they held them already.
bool Hand(const std::vector<int32_t>& chosen) {
    if (chosen == Handed()) return false;
    Holding().clear();
    const std::vector<Light>& lights = ViewLights();
    for (size_t k = 0; k < chosen.size(); ++k) {
        const Light& light = lights[size_t(chosen[k])];
        const auto at = int32_t(k);
        int32_t field = 0;
        for (const Packed& p : kPacked)
            for (int32_t c = 0; c < p.width; ++c)
                Game_SetGlobalElement(*p.reach, at * p.width + c, light[size_t(field++)]);
    }
    Game_SetGlobal(v_reach_count, int32_t(chosen.size()));
    Handed() = chosen;
    return true;
}

std::vector<int32_t> EveryViewLight() {
    std::vector<int32_t> every(ViewLights().size());
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = int32_t(i);
    return every;
}

// The packed lights that add to some pixel of the view, in their packing order.
void SortOutReach(const View* view) {
    const CValue positions = Game_GetGlobal(v_light_positions);
    const CValue intensities = Game_GetGlobal(v_light_intensities);
    const CValue radii = Game_GetGlobal(v_light_radii);
    const CValue colors = Game_GetGlobal(v_light_colors);
    const int32_t count = Game_GetGlobal(v_current_light_count).Int();
    std::vector<Light>& lights = ViewLights();
    lights.clear();
    for (int32_t slot = 0; slot < count; ++slot) {
        const Light light = {positions[2 * slot].Real(), positions[2 * slot + 1].Real(),
                             intensities[slot].Real(),   radii[slot].Real(),
                             colors[3 * slot].Real(),    colors[3 * slot + 1].Real(),
                             colors[3 * slot + 2].Real()};
        if (light[2] <= 0 || light[3] <= 0) continue;
        if (view && !MeetsView(*view, light[0], light[1], light[3])) continue;
        lights.push_back(light);
    }
    Handed().assign(1, -1);
}

// The view the reach was last sorted out for: whether there was one, then its edges.
std::array<double, 5> ViewKey(const View* view) {
    if (!view) return {0, 0, 0, 0, 0};
    return {1, view->edge[0], view->edge[1], view->edge[2], view->edge[3]};
}

void RefreshReach(VVObjectBase* self, bool packed) {
    View view;
    const View* shown = CurrentView(self, &view) ? &view : nullptr;
    const std::array<double, 5> key = ViewKey(shown);
    const CValue last = Game_GetGlobal(v_reach_view);
    bool same = !packed;
    for (int32_t i = 0; i < 5 && same; ++i)
        same = last[i] == CValue(key[i]);
    if (!same) {
        SortOutReach(shown);
        for (int32_t i = 0; i < 5; ++i)
            Game_SetGlobalElement(v_reach_view, i, key[i]);
    }
    Hand(EveryViewLight());
}

void UploadHanded(VVObjectBase* self) {
    Game_Call(self, f_shader_set_uniform_i, Game_GetGlobal(v_u_lightCount),
              Game_GetGlobal(v_reach_count));
    for (const Upload& u : kUploads)
        if (u.array && u.array != &v_ambient_light)
            Game_Call(self, f_shader_set_uniform_f_array, Game_GetGlobal(*u.handle),
                      Game_GetGlobal(*u.array));
}

void RefreshAmbient(VVObjectBase* self, double daylight) {
    for (int32_t channel = 0; channel < 3; ++channel)
        Game_SetGlobalElement(v_ambient_light, channel,
                              daylight + CurveAt(self, kAmbientCurves[channel], SunPosition()));
    Game_SetGlobal(v_cached_sun_position, daylight);
    Game_SetGlobal(v_lights_changed, true);
    Holding().clear();
}

} // namespace

GAME_EVENT(obj_lighting, Create_0) {
    Game_SetGlobal(v_lighting_shader, kShaderLighting);
    Game_SetGlobal(v_max_lights, kMaxLights);
    Game_SetGlobal(v_ambient_light, Game_Call(self, f_new_array, 0.2, 0.2, 0.3));
    for (const Upload& u : kUploads)
        Game_SetGlobal(*u.handle, Game_Call(self, f_shader_get_uniform,
                                            Game_GetGlobal(v_lighting_shader), u.uniform));
    for (const Packed& p : kPacked) {
        Game_SetGlobal(*p.array, Game_Call(self, f_array_create, kMaxLights * p.width, 0));
        Game_SetGlobal(*p.reach, Game_Call(self, f_array_create, kMaxLights * p.width, 0));
    }
    Game_SetGlobal(v_reach_count, 0);
    ViewLights().clear();
    Handed().assign(1, -1);
    Holding().clear();
    // A view's first element is 0 or 1: the first lit draw sorts the lights out.
    Game_SetGlobal(v_reach_view, Game_Call(self, f_array_create, 5, -1));
    Game_SetGlobal(v_lights_changed, true);
    Game_SetGlobal(v_cached_sun_position, -1);
    Game_BindMethod(self, v_update_lighting_uniforms,
                    GAME_METHOD_SYMBOL(obj_lighting, update_lighting_uniforms));
    Game_BindMethod(self, v_light_mark_changed,
                    GAME_METHOD_SYMBOL(obj_lighting, light_mark_changed));
    Game_BindMethod(self, v_lighting_begin, GAME_METHOD_SYMBOL(obj_lighting, lighting_begin));
    Game_BindMethod(self, v_lighting_area, GAME_METHOD_SYMBOL(obj_lighting, lighting_area));
    Game_BindMethod(self, v_lighting_end, GAME_METHOD_SYMBOL(obj_lighting, lighting_end));
}

GAME_METHOD(obj_lighting, update_lighting_uniforms) {
    VVObjectBase* self = call.self;
    const double daylight = SunCurve_At(self, kCurveDaylight).Real();
    const double moved = std::fabs(daylight - Game_GetGlobal(v_cached_sun_position).Real());
    if (CValue(moved) > CValue(kRefreshDistance)) RefreshAmbient(self, daylight);
    const bool packed = Game_GetGlobal(v_lights_changed).Bool();
    if (packed) PackLights(self, daylight);
    RefreshReach(self, packed);
    const int32_t shader = Game_GetGlobal(v_lighting_shader).Int();
    if (Holds(shader)) return CValue();
    UploadHanded(self);
    Game_Call(self, f_shader_set_uniform_f_array, Game_GetGlobal(v_u_ambientLight),
              Game_GetGlobal(v_ambient_light));
    Holding().push_back(shader);
    return CValue();
}

// Within a lit drawing, narrows the lights handed to the shader to those of the view that reach
// the room rectangle (x, y, width, height) the next draws cover.
GAME_METHOD(obj_lighting, lighting_area) {
    VVObjectBase* self = call.self;
    if (!ShaderCheck_Usable(self, Game_GetGlobal(v_lighting_shader))) return CValue();
    const double x = call.Arg(0).Real();
    const double y = call.Arg(1).Real();
    const View area = {{x, y, x + call.Arg(2).Real(), y + call.Arg(3).Real()}};
    std::vector<int32_t> chosen;
    const std::vector<Light>& lights = ViewLights();
    for (size_t i = 0; i < lights.size(); ++i)
        if (MeetsView(area, lights[i][0], lights[i][1], lights[i][3])) chosen.push_back(int32_t(i));
    if (Hand(chosen)) UploadHanded(self);
    return CValue();
}

GAME_METHOD(obj_lighting, light_mark_changed) {
    Game_SetGlobal(v_lights_changed, true);
    return CValue();
}

// A lighting shader that did not compile leaves the drawing unlit.
GAME_METHOD(obj_lighting, lighting_begin) {
    VVObjectBase* self = call.self;
    const CValue shader = Game_GetGlobal(v_lighting_shader);
    if (!ShaderCheck_Usable(self, shader)) return CValue();
    Game_Call(self, f_shader_set, shader);
    Game_CallMethod(self, Game_Get(self, v_update_lighting_uniforms));
    return CValue();
}

GAME_METHOD(obj_lighting, lighting_end) {
    Game_Call(call.self, f_shader_reset);
    return CValue();
}
