// The overlay's frame end: timing closed, the menu bar and open windows drawn when the overlay
// is shown, the real frame rate stored, the other subsystems' screen texts drawn.
#include "runner/code/settings/debug_flags.h"
#include "runner/core/threads/timing.h"
#include "runner/debug/audio_sync_text.h"
#include "runner/debug/debug_controls.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_text.h"
#include "runner/debug/debug_timing.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/startup/runner_version.h"

#include <imgui.h>

#include <algorithm>

double DebugOverlay_FpsReal = 0.0;

namespace {

struct Choice {
    const char* label;
    double value;
};
constexpr Choice kScales[] = {{"x0.5", 0.5}, {"x1", 1}, {"x2", 2}, {"x3", 3}, {"x4", 4}};
constexpr Choice kAlphas[] = {{"0.5", 0.5}, {"0.8", 0.8}, {"1.0", 1}};

// The first choice is shown selected for every value at or below it.
void ChoiceMenu(const char* name, const Choice* choices, int count, double& value) {
    if (!ImGui::BeginMenu(name)) return;
    for (int i = 0; i < count; ++i) {
        const bool selected =
            i == 0 ? value <= choices[0].value : float(value) == float(choices[i].value);
        if (ImGui::MenuItem(choices[i].label, nullptr, selected)) value = choices[i].value;
    }
    ImGui::EndMenu();
}

void MenuBar() {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug")) {
        for (LFDebugWindowBase* w = g_Overlay.windows; w; w = w->next)
            ImGui::MenuItem(w->name, nullptr, &w->open);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Views")) {
        for (DBGView* v = DebugViews_First(); v; v = static_cast<DBGView*>(v->next)) {
            ImGui::PushID(v);
            ImGui::MenuItem(v->name.c_str(), nullptr, &v->visible);
            ImGui::PopID();
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("System")) {
        DebugOverlayState& state = DebugOverlay_State();
        ChoiceMenu("Scale", kScales, 5, state.scale);
        ChoiceMenu("Alpha", kAlphas, 3, state.alpha);
        ImGui::EndMenu();
    }
    // 400 pixels from the bar's end, but never over the menus on a narrow window.
    ImGui::SameLine();
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowWidth() - 400));
    ImGui::Text("Ludoforge v%d.%d.%d.%d", RUNNER_VERSION_MAJOR, RUNNER_VERSION_MINOR,
                RUNNER_VERSION_BUILD, RUNNER_VERSION_REVISION);
    if (g_GameHeader.header) {
        const GameOptionsState& o = g_GameOptions;
        ImGui::SameLine();
        ImGui::Text(" - v%d.%d.%d.%d %s", o.versionMajor, o.versionMinor, o.versionRevision,
                    o.versionBuild, g_GameHeader.displayName.c_str());
    }
    ImGui::EndMainMenuBar();
}

void DrawShown() {
    const float scale = float(DebugOverlay_State().scale);
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
    for (LFDebugWindowBase* w = g_Overlay.windows; w; w = w->next)
        w->ReadVisibility();
    MenuBar();
    for (LFDebugWindowBase* w = g_Overlay.windows; w; w = w->next) {
        if (!w->open) continue;
        w->PreDraw();
        w->DrawContents();
        w->DrawHook();
    }
    ImGui::Render();
    OverlayRender_DrawData();
    g_Overlay.uiFrameBegun = 0;
    for (LFDebugWindowBase* w = g_Overlay.windows; w; w = w->next)
        w->ApplyVisibility();
}

} // namespace

void DebugOverlay_Draw() {
    DebugTimingFrame& f = g_DebugTiming;
    if (!f.started) DebugTiming_StartFrame();
    if (f.depth > 0) f.stack[f.depth - 1]->end = Timing_Time();
    f.depth = 0;
    const DebugTimingMarker& total = f.markers[0];
    // A "Total" never closed, or closed in the same microsecond, gives no rate.
    const int64_t duration = total.end - total.start;
    const double frameRate =
        duration > 0 ? double(1000000.0f / float(duration)) : DebugOverlay_FpsReal;
    ++g_Overlay.frameCount;
    if (g_Overlay.ready && g_Overlay.uiFrameBegun &&
        (DebugOverlay_State().flags & DEBUG_FLAG_SHOWN))
        DrawShown();
    DebugView_RunQueuedCalls();
    // The screen texts of other subsystems, drawn whether or not the overlay is shown.
    DebugDraw_BeginScreenSpace();
    DebugOverlay_FpsReal = frameRate;
    const uint32_t flags = DebugOverlay_State().flags;
    if (flags & DEBUG_FLAG_AUDIO_SYNC_TEXT) Audio_DebugWindowData();
    if (flags & DEBUG_FLAG_TEXTURE_GROUP_TEXT) TextureGroup_DrawInfoOverlay();
    DebugDraw_EndScreenSpace();
    f.started = false;
}

uint32_t DebugOverlay_FrameNumber() {
    return g_Overlay.frameCount;
}
