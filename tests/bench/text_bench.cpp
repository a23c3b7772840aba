// 10,000 glyphs of text per frame at 1280x720 (SDL's offscreen driver, Mesa's llvmpipe where
// there is no GPU), in lines of 100 characters of a FreeType font 14 pixels high (10.5 points at
// 96 dpi, the peer's size): milliseconds per frame with the glyph cache warm, and with the cache
// emptied before every frame so that every glyph is rasterised again (cold); beside the peer engine
// drawing the same text in the same run, and the ratio.
#include "platform/window/window.h"
#include "runner/core/threads/timing.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/text/text_draw.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/texture_table.h"
#include "tests/bench/bench_device.h"
#include "tests/bench/bench_peer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kGlyphs = 10000;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kFrames = 60;
// Ours and the peer alternate this many times; the best of each counts.
constexpr int32_t kRounds = 3;

std::string Line() {
    std::string text;
    while (text.size() < 100)
        text += "The quick brown fox jumps over the lazy dog 0123456789. ";
    return text.substr(0, 100);
}

// Rebuild alone keeps each cell's texels for the glyph it held; forgetting the cells makes every
// glyph be rasterised and uploaded again.
void EmptyCache(CFontLF* font) {
    font->cache.Rebuild();
    font->cache.Clear();
    font->cache.Rebuild();
}

void DrawFrame(CFontLF* font, const std::string& line, bool cold) {
    if (cold) EmptyCache(font);
    GR_D3D_BeginFrame();
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    for (int32_t i = 1; i <= kGlyphs / 100; ++i)
        GR_Text_Draw(0, float((i * 7) % 700), line.c_str(), -1, -1);
    GR_D3D_EndFrame(true);
}

double RunnerMsPerFrame(CFontLF* font, bool cold) {
    const std::string line = Line();
    for (int32_t i = 0; i < kWarmUpFrames; ++i)
        DrawFrame(font, line, cold);
    const int64_t start = Timing_Time();
    for (int32_t i = 0; i < kFrames; ++i)
        DrawFrame(font, line, cold);
    return double(Timing_Time() - start) / 1000.0 / kFrames;
}

} // namespace

int main() {
    CWindow* window = BenchDevice_Open(kWidth, kHeight);
    if (!window) return 1;
    Font_Init();
    const int32_t index = Font_AddFile("DejaVuSans.ttf", 10.5f, false, false, 32, 127);
    CFontLF* font = Font_Get(index);
    if (!font) {
        std::fprintf(stderr, "no font\n");
        return 1;
    }
    GR_Text_SetFont(index);
    GR_Draw_SetColourWord(0xFFFFFFFF);

    double cold = 0;
    const CBenchPair warm = BenchPeer_Alternate(
        kRounds,
        [&] {
            const double ms = RunnerMsPerFrame(font, true);
            cold = cold > 0 ? std::min(cold, ms) : ms;
            return RunnerMsPerFrame(font, false);
        },
        [&] { return BenchPeer_FrameMs("text", kGlyphs, kFrames); });
    std::printf("%8s %14s %14s %14s %12s %12s\n", "glyphs", "warm ms", "cold ms", "peer ms",
                "warm ratio", "cold ratio");
    std::printf("%8d %14.2f %14.2f %14.2f %12.2f %12.2f\n", kGlyphs, warm.ours, cold, warm.peer,
                warm.peer / warm.ours, warm.peer / cold);
    Font_Shutdown();
    GR_Texture_FreeAll();
    GR_Shutdown();
    OsWindow_Destroy(window);
    OsWindow_Shutdown();
    return 0;
}
