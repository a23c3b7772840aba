// 10,000 glyphs of text per frame at 1280x720 (SDL's offscreen driver, Mesa's llvmpipe where
// there is no GPU), in lines of 100 characters of a FreeType font 14 pixels high (10.5 points at
// 96 dpi, the peer's size): milliseconds per frame with the glyph cache warm, and with the cache
// emptied before every frame so that every glyph is rasterised again (cold); every frame drawn,
// presented and finished on both sides; beside the peer engine drawing the same text in the same
// run, the frames drawn and presented, and the ratios.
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

// The timed frames' milliseconds each; shown takes their "drawn/presented".
double RunnerMsPerFrame(CFontLF* font, bool cold, std::string& shown) {
    const std::string line = Line();
    for (int32_t i = 0; i < kWarmUpFrames; ++i)
        DrawFrame(font, line, cold);
    BenchDevice_Finish();
    const CBenchFrameCount count;
    const int64_t start = Timing_Time();
    for (int32_t i = 0; i < kFrames; ++i) {
        BenchDevice_DrawNext();
        DrawFrame(font, line, cold);
        BenchDevice_Finish();
    }
    const double ms = double(Timing_Time() - start) / 1000.0 / kFrames;
    shown = count.Shown(kFrames);
    return ms;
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
    std::string warmShown, coldShown, peerShown;
    const CBenchPair warm = BenchPeer_Alternate(
        kRounds,
        [&] {
            const double ms = RunnerMsPerFrame(font, true, coldShown);
            cold = cold > 0 ? std::min(cold, ms) : ms;
            return RunnerMsPerFrame(font, false, warmShown);
        },
        [&] {
            const CPeerFrames run = BenchPeer_Text(kGlyphs, kFrames);
            peerShown = BenchPeer_Shown(run.drawn, run.presented);
            return run.ms;
        });
    std::printf("%8s %10s %10s %10s %12s %12s\n", "glyphs", "", "ms", "drawn/pres.", "peer ms",
                "ratio");
    std::printf("%8d %10s %10.2f %10s %12.2f %12.2f\n", kGlyphs, "warm", warm.ours,
                warmShown.c_str(), warm.peer, warm.peer / warm.ours);
    std::printf("%8d %10s %10.2f %10s %12.2f %12.2f\n", kGlyphs, "cold", cold, coldShown.c_str(),
                warm.peer, warm.peer / cold);
    std::printf("peer frames drawn/presented: %s\n", peerShown.c_str());
    Font_Shutdown();
    GR_Texture_FreeAll();
    GR_Shutdown();
    OsWindow_Destroy(window);
    OsWindow_Shutdown();
    return 0;
}
