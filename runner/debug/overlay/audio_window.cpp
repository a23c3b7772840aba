// The audio window: the table of audio sources.
#include "runner/debug/debug_flags.h"
#include "runner/debug/overlay/overlay_state.h"

#include <imgui.h>

namespace {

constexpr const char* kColumns[] = {"source", "buffer", "numProcessed", "numQueued",
                                    "gain",   "name",   "pos"};

class LFAudioWindow : public LFDebugWindowBase {
  public:
    LFAudioWindow() : LFDebugWindowBase("Audio", DEBUG_FLAG_AUDIO) {}

    void DrawContents() override {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Audio", &open)) {
            ImGui::BeginChild("##Audio");
            if (ImGui::BeginTable("##AudioTable", 7)) {
                for (const char* column : kColumns)
                    ImGui::TableSetupColumn(column, ImGuiTableColumnFlags_WidthFixed, 50);
                ImGui::TableHeadersRow();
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
