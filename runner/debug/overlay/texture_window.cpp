// The texture window: one texture of the table, its figures and its picture, unfiltered, over a
// checkerboard, with its alpha as grey when asked, and a magnified square under the mouse.
#include "runner/code/settings/debug_flags.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/pages/texture_groups.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

using RSM = RenderStateManager;

// Shows a texture picked by index, with its figures, and draws its picture under temporarily
// changed sampler and blend states. Contents lays the window out and calls Picture for the full
// image and, through Zoom, for the magnified part in the tooltip. Picture only records: its images
// and state callbacks go into the draw list and run in that order later, when the overlay's draw
// data is drawn. The saved states therefore live in the window object, which must outlast the
// frame's drawing.
constexpr int32_t kBlendStates[] = {RS_SRCBLEND, RS_SRCBLENDALPHA, RS_DESTBLEND, RS_DESTBLENDALPHA};
constexpr int32_t kSamplerStates[] = {SS_MAGFILTER, SS_MINFILTER};
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSourceAlpha = 5;

// Fills one row of the two-column table and leaves the cursor at the next row's label. The format
// must match the type of the value, as both go on to a printf-style call.
void Figure(const char* label, const char* format, auto value) {
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    ImGui::Text(format, value);
    ImGui::NextColumn();
}

ImU32 Opaque(const float colour[3]) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(colour[0], colour[1], colour[2], 1.0f));
}

class LFTextureView : public LFDebugWindowBase {
  public:
    LFTextureView() : LFDebugWindowBase("Texture", DEBUG_FLAG_TEXTURE) {}

    void DrawContents() override {
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Textures", &open)) Contents();
        // PostDraw and End run even when Begin returns false for a collapsed window: the library
        // wants End for every Begin, and the collapsed state has to be read before it.
        PostDraw();
        ImGui::End();
    }

  private:
    void Contents() {
        ImGui::Columns(2);
        const int32_t count = GR_Texture_Count();
        // Fetched before the slider below can change index, so a newly chosen texture's record
        // shows from the next frame. An empty table is not asked at all.
        const TextureRecord* record =
            count > 0 ? GR_Texture_Get(index, false, false, false, false) : nullptr;
        ImGui::TextUnformatted("Texture Index");
        ImGui::NextColumn();
        ImGui::SliderInt("##1", &index, 0, count > 0 ? count - 1 : 0, "%d");
        ImGui::NextColumn();
        // Covers both an empty table and a record without a GPU texture. The columns are set back
        // to one before leaving, as on the normal path.
        if (!record || !record->gpu) {
            ImGui::Columns(1);
            ImGui::TextUnformatted("texture is NULL");
            return;
        }
        const TextureGroupInfo* group = TextureGroup_Get(record->group);
        Figure("width", "%d", int(record->width));
        Figure("height", "%d", int(record->height));
        Figure("group", "%s", group && group->name ? group->name : "<unknown>");
        Figure("index in group", "%d", IndexInGroup(group));
        Figure("num mips", "%d", int(record->mipLevels));
        ImGui::Columns(1);
        constexpr ImGuiColorEditFlags kColourFlags =
            ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoAlpha;
        ImGui::Checkbox("Grid Enable", &grid);
        ImGui::SameLine();
        ImGui::ColorEdit3("dark", dark, kColourFlags);
        ImGui::SameLine();
        ImGui::ColorEdit3("light", light, kColourFlags);
        ImGui::SameLine();
        ImGui::Checkbox("Draw Alpha Enable", &drawAlpha);
        ImGui::SameLine();
        ImGui::Checkbox("Tooltip Zoom Enable", &tooltipZoom);
        ImGui::TextUnformatted("zoom");
        ImGui::SameLine();
        ImGui::SliderInt("##2", &zoom, 1, 5);
        // Half the smallest power of two not below the content width.
        const float content = std::trunc(ImGui::GetContentRegionAvail().x);
        // A content width of 484 rounds up to 512 and gives 256; 513 rounds up to 1024 and gives
        // 512. Widths of 1 or less give 1, which keeps the logarithm away from zero.
        const float d = content > 1 ? std::exp2(std::ceil(std::log2(content))) / 2 : 1;
        // The height follows the texture's proportions: 1024 by 512 shown 256 wide is 128 high. A
        // record without width gives 0, which also turns the zoom off.
        const float e = record->width > 0 ? float(record->height) * d / float(record->width) : 0;
        const ImVec2 o = ImGui::GetCursorScreenPos();
        Picture(record->gpu, o, ImVec2(d, e), ImVec2(0, 0), ImVec2(1, 1), 32);
        // Picture draws without moving the layout, so this takes the image's room.
        ImGui::Dummy(ImVec2(d, e));
        if (tooltipZoom && d > 0 && e > 0) Zoom(record->gpu, o, d, e);
    }

    // The texture's position in its group's list, -1 when not listed.
    int32_t IndexInGroup(const TextureGroupInfo* group) const {
        if (!group) return -1;
        const auto found = std::find(group->textures.begin(), group->textures.end(), index);
        return found == group->textures.end() ? -1 : int32_t(found - group->textures.begin());
    }

    // The picture (uv0 to uv1 of the texture) at o, size s, on the current window's draw list.
    void Picture(GPUTexture* texture, const ImVec2& o, const ImVec2& s, const ImVec2& uv0,
                 const ImVec2& uv1, float square) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        const ImVec2 end(o.x + s.x, o.y + s.y);
        // The callbacks bracket the picture: states saved first, restored last in reverse order. A
        // draw added after the restores would get the interface's usual states again.
        list->AddCallback(&SaveSamplers, this);
        list->AddCallback(&SaveBlend, this);
        if (grid) Checkerboard(list, o, s, square);
        if (drawAlpha) {
            // The white base hides the checkerboard and is what AlphaAsGrey multiplies, so it must
            // be drawn before the blend states change.
            list->AddRectFilled(o, end, 0xFFFFFFFF);
            list->AddCallback(&AlphaAsGrey, this);
        }
        list->AddImage(texture, o, end, uv0, uv1, 0xFFFFFFFF);
        list->AddCallback(&RestoreBlend, this);
        list->AddCallback(&RestoreSamplers, this);
    }

    void Checkerboard(ImDrawList* list, const ImVec2& o, const ImVec2& s, float square) const {
        const ImU32 lightColour = Opaque(light), darkColour = Opaque(dark);
        for (float y = 0; y < s.y; y += square)
            for (float x = 0; x < s.x; x += square) {
                // The column and row numbers are added: the top left square is 0 + 0 and light,
                // its neighbours to the right and below are 1 and dark.
                const bool isLight = (int(x / square) + int(y / square)) % 2 == 0;
                // Squares at the right and bottom edges are cut to the image when its size is no
                // multiple of the square.
                list->AddRectFilled(
                    ImVec2(o.x + x, o.y + y),
                    ImVec2(o.x + std::min(x + square, s.x), o.y + std::min(y + square, s.y)),
                    isLight ? lightColour : darkColour);
            }
    }

    // A square of 128 / 2^zoom display pixels around the mouse, kept inside the image, shown
    // magnified in a tooltip.
    void Zoom(GPUTexture* texture, const ImVec2& o, float d, float e) {
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        if (mouse.x < o.x || mouse.y < o.y || mouse.x >= o.x + d || mouse.y >= o.y + e) return;
        const float v = std::exp2(float(zoom));
        // At zoom 1 the side is 64, at zoom 5 it is 4. Capping it at d and e keeps the upper
        // bounds of the clamps below from falling under zero, as in an image only 20 high.
        const float side = std::min({128.0f / v, d, e});
        // Centred on the mouse, then pushed inside: 10 pixels from the left edge with side 64
        // gives -22, so 0.
        const float sx = std::clamp(mouse.x - o.x - side / 2, 0.0f, d - side);
        const float sy = std::clamp(mouse.y - o.y - side / 2, 0.0f, e - side);
        // Zoom 1 shows 64 pixels at 128, twice the size; from zoom 2 the tooltip stays at 256 and
        // only the source square shrinks, giving 8 times at zoom 2 and 64 times at zoom 5.
        const float shown = std::min(64.0f * v, 256.0f);
        ImGui::BeginTooltip();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // Dividing by the shown size turns display pixels into texture coordinates: 0 to 64 of 256
        // becomes 0 to 0.25.
        Picture(texture, at, ImVec2(shown, shown), ImVec2(sx / d, sy / e),
                ImVec2((sx + side) / d, (sy + side) / e), 16);
        ImGui::Dummy(ImVec2(shown, shown));
        ImGui::EndTooltip();
    }

    static LFTextureView* Self(const ImDrawCmd* command) {
        return static_cast<LFTextureView*>(command->UserCallbackData);
    }
    static void SaveSamplers(const ImDrawList*, const ImDrawCmd* command) {
        // Vertices still waiting belong to earlier interface drawing and must go out with the old
        // filters.
        VertexBuilder_Flush();
        for (int i = 0; i < 2; ++i) {
            Self(command)->savedSamplers[i] = RSM::GetSamplerState(0, kSamplerStates[i]);
            RSM::SetSamplerState(0, kSamplerStates[i], 0);
        }
    }
    static void RestoreSamplers(const ImDrawList*, const ImDrawCmd* command) {
        VertexBuilder_Flush();
        for (int i = 0; i < 2; ++i)
            RSM::SetSamplerState(0, kSamplerStates[i], Self(command)->savedSamplers[i]);
    }
    // Needs no flush, since it only reads the states.
    static void SaveBlend(const ImDrawList*, const ImDrawCmd* command) {
        for (int i = 0; i < 4; ++i)
            Self(command)->savedBlend[i] = RSM::GetRenderState(kBlendStates[i]);
    }
    static void RestoreBlend(const ImDrawList*, const ImDrawCmd* command) {
        // Sends the image while its own blend and sampler states are still set; RestoreSamplers
        // runs right after this.
        VertexBuilder_Flush();
        for (int i = 0; i < 4; ++i)
            RSM::SetRenderState(kBlendStates[i], Self(command)->savedBlend[i]);
    }
    // The image's alpha, drawn over white, shows as grey.
    static void AlphaAsGrey(const ImDrawList*, const ImDrawCmd*) {
        VertexBuilder_Flush();
        RSM::SetRenderState(RS_SRCBLEND, kBlendZero);
        RSM::SetRenderState(RS_SRCBLENDALPHA, kBlendZero);
        // The image's colour counts for nothing and the white below is multiplied by its alpha, so
        // an alpha of 0.25 leaves 0.25 in red, green and blue. The target's own alpha is kept by
        // the next line.
        RSM::SetRenderState(RS_DESTBLEND, kBlendSourceAlpha);
        RSM::SetRenderState(RS_DESTBLENDALPHA, kBlendOne);
    }

    int32_t index = 0;
    bool grid = true;
    bool drawAlpha = false;
    bool tooltipZoom = true;
    float dark[3] = {0.125f, 0.125f, 0.125f};
    float light[3] = {0.5f, 0.5f, 0.5f};
    int32_t zoom = 1;
    // Shared by the main picture and the tooltip's. That works because their callbacks sit in
    // separate draw lists drawn one after the other, so one picture has restored its states before
    // the other saves.
    uint32_t savedBlend[4] = {};
    uint32_t savedSamplers[2] = {};
};

} // namespace

LFDebugWindowBase* TextureWindow_Create() {
    return new LFTextureView();
}
