// The audio window: the plot of the last device mix, a line per channel, and the table of the
// audio layer's sources.
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_mix_capture.h"
#include "runner/code/settings/debug_flags.h"
#include "runner/debug/overlay/overlay_plot.h"
#include "runner/debug/overlay/overlay_state.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Column {
    const char* name;
    ImGuiTableColumnFlags flags;
    float width;
};
constexpr Column kColumns[] = {
    {"source", ImGuiTableColumnFlags_WidthFixed, 50},
    {"buffer", ImGuiTableColumnFlags_WidthFixed, 50},
    {"numProcessed", ImGuiTableColumnFlags_WidthFixed, 50},
    {"numQueued", ImGuiTableColumnFlags_WidthFixed, 50},
    {"gain", ImGuiTableColumnFlags_WidthFixed, 50},
    {"name", ImGuiTableColumnFlags_WidthFixed, 0},
    {"pos", ImGuiTableColumnFlags_WidthFixed, 100},
};

// Playing white, paused yellow, stopped red (0xAABBGGRR); initial sources are not listed.
constexpr ImU32 kStateColours[] = {0, 0xFFFFFFFF, 0xFF00FFFF, 0xFF0000FF};

void Cell(ImU32 colour, const char* format, auto value) {
    ImGui::TableNextColumn();
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), format, value);
}

// The plots' y range: it only ever widens over the run.
float g_plotMin = 3.4028235e38f;
float g_plotMax = 1.1754944e-38f;

// Sample k of the channel; every sample read widens the plots' range when it lies outside.
float Sample(const VVAL_MixCapture& mix, int32_t channel, int32_t k) {
    const float v = VVAL_MixSample(mix, channel, k);
    g_plotMin = std::min(g_plotMin, v);
    g_plotMax = std::max(g_plotMax, v);
    return v;
}

// The last device mix: one line per channel in one plot.
void MixPlots() {
    VVAL_MixCapture mix;
    if (!VVAL_LastMix(&mix) || !ImGui::CollapsingHeader("mix0", ImGuiTreeNodeFlags_DefaultOpen))
        return;
    OverlayPlot plot;
    plot.x.fit = true;
    std::vector<std::string> names(size_t(mix.channels));
    for (int32_t j = 0; j < mix.channels; ++j) {
        names[size_t(j)] = "ch" + std::to_string(j);
        OverlayPlotLine line{names[size_t(j)].c_str(),
                             OverlayPlot_MapColour(OverlayPlot_DefaultMap(), size_t(j)),
                             {}};
        line.points.reserve(size_t(mix.frames));
        for (int32_t k = 0; k < mix.frames; ++k)
            line.points.emplace_back(float(k), Sample(mix, j, k));
        plot.lines.push_back(std::move(line));
    }
    plot.y = {g_plotMin, g_plotMax, false};
    OverlayPlot_Draw("##mix0", 200.0f, plot);
}

void SourceRows() {
    for (const VVAL_SourceInfo& s : VVAL_SourceSnapshot()) {
        if (s.state < 1 || s.state > 3) continue;
        const ImU32 colour = kStateColours[s.state];
        ImGui::TableNextRow();
        Cell(colour, "%d", int(s.source));
        Cell(colour, "%d", s.buffer);
        Cell(colour, "%d", s.processed);
        Cell(colour, "%d", s.queued);
        Cell(colour, "%d", s.gain);
        Cell(colour, "%-10s", s.name.c_str());
        Cell(colour, "%08x", s.position);
    }
}

class LFAudioWindow : public LFDebugWindowBase {
  public:
    LFAudioWindow() : LFDebugWindowBase("Audio", DEBUG_FLAG_AUDIO) {}

    void DrawContents() override {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
        VVAL_SetMixCapture(true);
        if (ImGui::Begin("Audio", &open)) {
            ImGui::BeginChild("##Audio");
            MixPlots();
            if (ImGui::BeginTable("##AudioTable", int(std::size(kColumns)))) {
                for (const Column& column : kColumns)
                    ImGui::TableSetupColumn(column.name, column.flags, column.width);
                ImGui::TableHeadersRow();
                SourceRows();
                ImGui::EndTable();
            }
            ImGui::EndChild();
        }
        if (!open) VVAL_SetMixCapture(false);
        PostDraw();
        ImGui::End();
    }
};

} // namespace

LFDebugWindowBase* AudioWindow_Create() {
    return new LFAudioWindow();
}
