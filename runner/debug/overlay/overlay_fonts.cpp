// Fonts queued by dbg_add_font_glyphs, merged into the interface's default font; the atlas is
// built again and its texture replaced.
#include "runner/debug/debug_font_requests.h"
#include "runner/debug/overlay/overlay_state.h"
#include "runner/gfx/textures/gpu_texture.h"

#include <imgui.h>

#include <memory>
#include <vector>

namespace {

// Basic Latin, Latin-1 Supplement, Greek and Coptic.
constexpr ImWchar kGreekRanges[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};

// Every later atlas build reads all added fonts again, so their bytes live with the atlas.
std::vector<std::unique_ptr<std::vector<uint8_t>>> g_fontFiles;

const ImWchar* Ranges(ImFontAtlas* atlas, int32_t kind) {
    switch (kind) {
    case 0:
        return kGreekRanges;
    case 1:
        return atlas->GetGlyphRangesKorean();
    case 2:
        return atlas->GetGlyphRangesJapanese();
    case 3:
        return atlas->GetGlyphRangesChineseFull();
    case 4:
        return atlas->GetGlyphRangesChineseSimplifiedCommon();
    case 5:
        return atlas->GetGlyphRangesCyrillic();
    case 6:
        return atlas->GetGlyphRangesThai();
    case 7:
        return atlas->GetGlyphRangesVietnamese();
    default:
        return atlas->GetGlyphRangesDefault();
    }
}

} // namespace

void OverlayFonts_ProcessRequests() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    for (FontRequest& request : DebugFont_TakeRequests()) {
        if (request.bytes.empty()) continue;
        if (atlas->Fonts.empty()) atlas->AddFontDefault();
        g_fontFiles.push_back(std::make_unique<std::vector<uint8_t>>(std::move(request.bytes)));
        std::vector<uint8_t>& bytes = *g_fontFiles.back();
        ImFontConfig config;
        config.MergeMode = true;
        config.FontDataOwnedByAtlas = false;
        atlas->AddFontFromMemoryTTF(bytes.data(), int(bytes.size()), request.pixelSize, &config,
                                    Ranges(atlas, request.rangeKind));
        atlas->Build();
        if (g_Overlay.fontTexture) {
            GR_Surface_ReleaseGPU(g_Overlay.fontTexture);
            atlas->SetTexID(nullptr);
            g_Overlay.fontTexture = nullptr;
            OverlayRender_CreateFontTexture();
        }
    }
}
