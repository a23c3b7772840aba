// The texture window: one texture of the table, its figures and its picture.
#include "runner/debug/debug_flags.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/textures/texture_table.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

void Figure(const char* label, int value) {
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    ImGui::Text("%d", value);
    ImGui::NextColumn();
}

class LFTextureView : public LFDebugWindowBase {
  public:
    LFTextureView() : LFDebugWindowBase("Texture", DEBUG_FLAG_TEXTURE) {}

    void DrawContents() override {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Textures", &open)) Contents();
        PostDraw();
        ImGui::End();
    }

  private:
    void Contents() {
        ImGui::Columns(2);
        const int32_t count = GR_Texture_Count();
        const TextureRecord* record =
            count > 0 ? GR_Texture_Get(index, false, false, false, false) : nullptr;
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        ImGui::SliderInt("##1", &index, 0, count > 0 ? count - 1 : 0, "%d");
        ImGui::NextColumn();
        if (!record || !record->gpu) {
            ImGui::Columns(1);
            ImGui::TextUnformatted("texture is NULL");
            return;
        }
        Figure("width", record->width);
        Figure("height", record->height);
        Figure("num mips", int(record->mipLevels));
        ImGui::Columns(1);
        ImGui::Checkbox("Grid Enable", &grid);
        ImGui::TextUnformatted("zoom");
        ImGui::SameLine();
        ImGui::SliderInt("##2", &zoom, 1, 5);
        // Half the smallest power of two not below the content width.
        const float content = std::trunc(ImGui::GetContentRegionAvail().x);
        const float d = content > 1 ? std::exp2(std::ceil(std::log2(content))) / 2 : 1;
        const float e = record->width > 0 ? float(record->height) * d / float(record->width) : 0;
        const ImVec2 o = ImGui::GetCursorScreenPos();
        if (grid) Checkerboard(o, d, e);
        ImGui::Image(record->gpu, ImVec2(d, e));
    }

    static void Checkerboard(const ImVec2& o, float d, float e) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        for (float y = 0; y < e; y += 32)
            for (float x = 0; x < d; x += 32) {
                const bool light = (int(x / 32) + int(y / 32)) % 2 == 0;
                list->AddRectFilled(ImVec2(o.x + x, o.y + y),
                                    ImVec2(o.x + std::min(x + 32, d), o.y + std::min(y + 32, e)),
                                    light ? 0xFF808080 : 0xFF202020);
            }
    }

    int32_t index = 0;
    bool grid = true;
    int32_t zoom = 1;
};

} // namespace

LFDebugWindowBase* TextureWindow_Create() {
    return new LFTextureView();
}
