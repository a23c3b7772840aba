// The built-ins that switch the application surface and size the GUI layer.
#include "runner/layer/pass/draw_pass_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/values/double_saturate.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/window/window_display.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_gui.h"

namespace {

// Script built-ins here read and write two shared records, g_ApplicationSurface and g_GuiSettings.
// The setters store values, and the GUI setters also rebuild the projection when GUI events are
// running, so a change takes effect at once. The two GUI size getters don't return the stored
// setting as it is: they pass it through GuiSize, which picks a fallback for a negative size and
// divides by the scale.
constexpr float kNotGiven = 2147483648.0f;

void F_application_surface_enable(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ApplicationSurfaceState& s = g_ApplicationSurface;
    // Tests the old flag, so it must run before the assignment below. A second disabling call
    // finds the flag false and leaves the saved size alone.
    if (s.enabled) {
        s.savedWidth = s.width;
        s.savedHeight = s.height;
    }
    s.enabled = Arg_GetReal(args, 0) > 0.5;
}

void F_application_surface_is_enabled(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                      RValue*) {
    RealResult(result, g_ApplicationSurface.enabled ? 1 : 0);
}

void F_application_surface_draw_enable(RValue*, VVObjectBase*, VVObjectBase*, int32_t,
                                       RValue* args) {
    g_ApplicationSurface.drawEnabled = Arg_GetReal(args, 0) > 0.5;
}

void F_display_set_gui_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GuiSettings& g = g_GuiSettings;
    g.width = Arg_GetInt32(args, 0);
    g.height = Arg_GetInt32(args, 1);
    // With maximise cleared, a negative size makes GuiSize fall back to the application surface
    // before the window.
    g.maximise = false;
    g.xOffset = g.yOffset = kNotGiven;
    g.xScale = g.yScale = 1.0f;
    // Outside the GUI events the settings are only stored.
    if (g_GuiDrawing) Run_SetupGUIProjection();
    RealResult(result, 0);
}

void F_display_set_gui_maximise(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    GuiSettings& g = g_GuiSettings;
    g.maximise = true;
    g.xOffset = g.yOffset = kNotGiven;
    g.xScale = g.yScale = 1.0f;
    // A negative size together with maximise makes GuiSize start from the client size: a client
    // width of 1280 with xScale 2 reads back as 640.
    g.width = g.height = -1;
    // Exactly two arguments, both -1, mean a plain maximise, and the scales of 1 and the kNotGiven
    // offsets set above stay.
    const bool bothUnset =
        argc == 2 && Arg_GetFloat(args, 0) == -1.0f && Arg_GetFloat(args, 1) == -1.0f;
    if (!bothUnset) {
        // Each argument replaces its default only when it was passed, so a call without arguments
        // keeps them all.
        if (argc >= 1) g.xScale = Arg_GetFloat(args, 0);
        if (argc >= 2) g.yScale = Arg_GetFloat(args, 1);
        if (argc >= 3) g.xOffset = Arg_GetFloat(args, 2);
        if (argc >= 4) g.yOffset = Arg_GetFloat(args, 3);
    }
    if (g_GuiDrawing) Run_SetupGUIProjection();
}

// The GUI size along one axis in GUI units.
double GuiSize(int32_t setting, int32_t client, int32_t surface, float scale) {
    int32_t size = setting;
    // Zero counts as a set size; only a negative one falls back. The condition groups as (maximise
    // or no surface) ? client : surface, so setting -1 with a 640 wide surface and no maximise
    // gives 640.
    if (size < 0) size = g_GuiSettings.maximise || surface < 0 ? client : surface;
    // A scale of 0 is taken as 1 to avoid dividing by zero.
    return double(Double_SaturateInt32(float(size) / (scale == 0.0f ? 1.0f : scale)));
}

bool SurfaceExists() {
    return GR_Surface_Exists(g_ApplicationSurface.surfaceId);
}

void F_display_get_gui_width(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // -1 tells GuiSize that there is no surface to measure. The test is whether the surface
    // exists, not whether the enabled flag is set.
    const int32_t surface =
        SurfaceExists() ? GR_Surface_GetWidth(g_ApplicationSurface.surfaceId) : -1;
    RealResult(result, GuiSize(g_GuiSettings.width, Window_GetClientWidth(), surface,
                               g_GuiSettings.xScale));
}

void F_display_get_gui_height(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    const int32_t surface =
        SurfaceExists() ? GR_Surface_GetHeight(g_ApplicationSurface.surfaceId) : -1;
    RealResult(result, GuiSize(g_GuiSettings.height, Window_GetClientHeight(), surface,
                               g_GuiSettings.yScale));
}

// Both spellings of maximise share one function.
const BuiltinFunction kRows[] = {
    {"application_surface_enable", F_application_surface_enable, 1},
    {"application_surface_is_enabled", F_application_surface_is_enabled, 0},
    {"application_surface_draw_enable", F_application_surface_draw_enable, 1},
    {"display_set_gui_size", F_display_set_gui_size, 2},
    {"display_set_gui_maximise", F_display_set_gui_maximise, 2},
    {"display_set_gui_maximize", F_display_set_gui_maximise, 2},
    {"display_get_gui_width", F_display_get_gui_width, 0},
    {"display_get_gui_height", F_display_get_gui_height, 0},
};

} // namespace

void DrawPass_AddBuiltins() {
    Function_AddRows(kRows);
}
