// The audio window: the table of the audio layer's sources.
#include "runner/audio/mixer/vval.h"
#include "runner/debug/debug_flags.h"
#include "runner/debug/overlay/overlay_state.h"

#include <imgui.h>

#include <iterator>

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
        if (ImGui::Begin("Audio", &open)) {
            ImGui::BeginChild("##Audio");
            if (ImGui::BeginTable("##AudioTable", int(std::size(kColumns)))) {
                for (const Column& column : kColumns)
                    ImGui::TableSetupColumn(column.name, column.flags, column.width);
                ImGui::TableHeadersRow();
                SourceRows();
                ImGui::EndTable();
            }
            ImGui::EndChild();
        }
        PostDraw();
        ImGui::End();
    }
};

} // namespace

LFDebugWindowBase* AudioWindow_Create() {
    return new LFAudioWindow();
}
