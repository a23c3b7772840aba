// The frame-time window: the frame's markers as bars, and a graph of the frame time over the
// last seconds and, when stacked, of each marker's cumulative time in the markers' colours; the
// frame's clear-and-reset time and the last present's time.
#include "runner/code/settings/debug_flags.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_timing.h"
#include "runner/debug/overlay/overlay_plot.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/pass/draw_all.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr float kFullScale = 66666.664f; // µs: one fifteenth of a second

// A ring of (time, duration) points; offset is the oldest once full.
struct FrameTimeHistory {
    int32_t capacity = 2000;
    int32_t offset = 0;
    std::vector<ImVec2> points;

    void AddPoint(float x, float y) {
        if (int32_t(points.size()) < capacity) {
            points.emplace_back(x, y);
        } else {
            points[size_t(offset)] = ImVec2(x, y);
            offset = (offset + 1) % capacity;
        }
    }
};

// The history's points from the oldest.
std::vector<ImVec2> Chronological(const FrameTimeHistory& history) {
    const size_t n = history.points.size();
    std::vector<ImVec2> points(n);
    for (size_t k = 0; k < n; ++k)
        points[k] = history.points[(size_t(history.offset) + k) % n];
    return points;
}

class LFFPSWindow : public LFDebugWindowBase {
  public:
    LFFPSWindow() : LFDebugWindowBase("FPS", DEBUG_FLAG_FPS) {}

    void DrawContents() override {
        // The first frames record nothing; the window is still begun, so that the settings made
        // for it do not reach the next window.
        const bool skipping = skip > 0;
        const DebugTimingFrame& f = g_DebugTiming;
        if (skipping) {
            --skip;
        } else {
            if (!built || int32_t(histories.size()) != f.used) Rebuild(f);
            t += ImGui::GetIO().DeltaTime;
            Record(f);
        }
        ImGui::SetNextWindowSize(ImVec2(0.8f * float(g_DisplayDevice.windowWidth), 0),
                                 ImGuiCond_FirstUseEver);
        char title[160];
        std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s",
                      g_TextureSwaps, g_VertexBatch.batchesDrawn, int32_t(DebugOverlay_FpsReal),
                      name);
        const bool expanded = ImGui::Begin(title, &open);
        if (!skipping) {
            Bars(f, title);
            if (expanded) Graph(f);
        }
        PostDraw();
        ImGui::End();
    }

  private:
    static float Seconds(const DebugTimingMarker& m) { return float(m.end - m.start) / 1000000.0f; }

    void Record(const DebugTimingFrame& f) {
        if (f.used == 0) return;
        histories[0].AddPoint(t, Seconds(f.markers[0]));
        float sum = 0;
        for (int32_t i = 1; i < f.used; ++i) {
            sum += Seconds(f.markers[i]);
            histories[size_t(i)].AddPoint(t, sum);
        }
        if (f.used > 1 && sum > 0 && sum < 1.0f / 30.0f)
            yMaximum = std::max(yMaximum, std::pow(10.0, std::ceil(std::log10(double(sum)))));
    }

    // The markers as bars over one fifteenth of a second from the frame's start.
    void Bars(const DebugTimingFrame& f, const char* title) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 o = ImGui::GetCursorScreenPos();
        const ImVec2 a = ImGui::GetContentRegionAvail();
        const ImVec2 s = ImGui::CalcTextSize(title);
        list->PushClipRect(o, ImVec2(o.x + a.x, o.y + a.y), true);
        const float y0 = o.y + ImGui::GetStyle().FramePadding.y;
        const float h = std::trunc(s.y);
        const int32_t m = (int32_t(s.x) + 50) / 50 * 50;
        const float b = std::trunc(float(m) + o.x);
        const float w = std::trunc(a.x - 50 - float(m));
        for (int32_t i = 1; i < f.used; ++i) {
            const DebugTimingMarker& marker = f.markers[i];
            list->AddRectFilled(
                ImVec2(b + float(marker.start - f.frameStart) / kFullScale * w, y0),
                ImVec2(b + float(marker.end - f.frameStart) / kFullScale * w, y0 + h),
                marker.colour);
        }
        const float quarter = float(int32_t(w) / 4);
        for (int k = 0; k <= 4; ++k)
            list->AddLine(ImVec2(b + float(k) * quarter, y0 + h),
                          ImVec2(b + float(k) * quarter, y0), 0xFFFFFFFF, 1.0f);
        list->PopClipRect();
    }

    // One history per marker; the colour map, made the first time only: white, the colours of
    // markers 1 to count - 2, white.
    void Rebuild(const DebugTimingFrame& f) {
        built = true;
        histories.assign(size_t(f.used), {});
        if (!colourMap.empty()) return;
        colourMap.push_back(0xFFFFFFFF);
        for (int32_t i = 1; i + 1 < f.used; ++i)
            colourMap.push_back(f.markers[i].colour);
        colourMap.push_back(0xFFFFFFFF);
    }

    void Graph(const DebugTimingFrame& f) {
        ImGui::BeginGroup();
        ImGui::Checkbox("Stacked", &stacked);
        ImGui::SameLine();
        ImGui::TextUnformatted("       ");
        ImGui::SameLine();
        ImGui::SliderFloat("History", &span, 1, 30, "%.1f s");
        ImGui::EndGroup();
        ImGui::Text("Clear and reset %llu us, present %lld us",
                    static_cast<unsigned long long>(g_ClearAndResetTime - f.clearAndResetAtStart),
                    static_cast<long long>(g_DisplayDevice.presentTime));
        const float alpha = float(DebugOverlay_State().alpha);
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.2f, 0.2f, 0.2f, alpha));
        // Before the first marker besides the total raises it, the axis shows a tenth of a second.
        OverlayPlot plot;
        plot.x = {double(t - span), double(t), false};
        plot.y = {0.0, yMaximum > 0 ? yMaximum : 0.1, false};
        // The stacked lines take the map's colours in turn; the frame time takes the next of the
        // overlay's own.
        size_t n = 0;
        if (stacked) {
            for (int32_t i = 1; i < f.used && i < int32_t(histories.size()); ++i, ++n)
                plot.lines.push_back({f.markers[i].name, OverlayPlot_MapColour(colourMap, n),
                                      Chronological(histories[size_t(i)])});
        }
        if (!histories.empty())
            plot.lines.push_back({"FrameTime", OverlayPlot_MapColour(OverlayPlot_DefaultMap(), n),
                                  Chronological(histories[0])});
        OverlayPlot_Draw("##Scrolling", 200.0f, plot);
        ImGui::PopStyleColor();
    }

    std::vector<FrameTimeHistory> histories;
    bool built = false;
    std::vector<ImU32> colourMap; // "FPS"
    double yMaximum = 0;
    float t = 0;
    float span = 10;
    bool stacked = false;
    int32_t skip = 5;
};

} // namespace

LFDebugWindowBase* FPSWindow_Create() {
    return new LFFPSWindow();
}
