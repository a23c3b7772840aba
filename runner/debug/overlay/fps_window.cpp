// The frame-time window: the frame's markers as bars, and a graph of the frame time and, when
// stacked, of each marker's cumulative time; the frame's clear-and-reset time and the last
// present's time.
#include "runner/code/settings/debug_flags.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_timing.h"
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

// The plot reads the durations of the last points, oldest first.
struct PlotSource {
    const FrameTimeHistory* history;
    size_t skipped; // older points outside the shown span
};

float PlotValue(void* data, int index) {
    const auto* source = static_cast<PlotSource*>(data);
    const FrameTimeHistory* h = source->history;
    const size_t n = h->points.size();
    return h->points[(size_t(h->offset) + source->skipped + size_t(index)) % n].y;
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
            if (int32_t(histories.size()) != f.used) histories.assign(size_t(f.used), {});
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
        const float top = float(yMaximum > 0 ? yMaximum : 0.1);
        const float width = ImGui::GetContentRegionAvail().x;
        if (stacked) {
            for (int32_t i = 1; i < f.used && i < int32_t(histories.size()); ++i)
                Line(f.markers[i].name, histories[size_t(i)], top, width, f.markers[i].colour);
        }
        if (!histories.empty()) Line("FrameTime", histories[0], top, width, 0xFFFFFFFF);
        ImGui::PopStyleColor();
    }

    // The points of the last span seconds, as one line of the graph.
    void Line(const char* label, const FrameTimeHistory& history, float top, float width,
              uint32_t colour) {
        if (history.points.empty()) return;
        const size_t n = history.points.size();
        size_t shown = 0;
        while (shown < n &&
               history.points[(size_t(history.offset) + n - 1 - shown) % n].x >= t - span)
            ++shown;
        PlotSource source{&history, n - shown};
        const int count = int(shown);
        ImGui::PushStyleColor(ImGuiCol_PlotLines, colour);
        ImGui::PlotLines(label, &PlotValue, &source, count, 0, label, 0.0f, top,
                         ImVec2(width, stacked ? 60.0f : 200.0f));
        ImGui::PopStyleColor();
    }

    std::vector<FrameTimeHistory> histories;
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
