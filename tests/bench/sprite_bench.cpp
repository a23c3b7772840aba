// draw_sprite of a 32x32 sprite read from a data file, called through the built-in table as a
// compiled Draw event calls it, N times per frame at 1280x720 (SDL's offscreen driver, Mesa's
// llvmpipe where there is no GPU), beside the peer engine drawing the same sprites in the same
// run: milliseconds per frame and the ratio of sprites per frame.
#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/builtin_call.h"
#include "runner/code/builtin_registry.h"
#include "runner/code/code_link.h"
#include "runner/core/rvalue.h"
#include "runner/core/timing.h"
#include "runner/gfx/display_device.h"
#include "runner/gfx/gpu_texture.h"
#include "runner/gfx/texture_table.h"
#include "runner/gfx/vertex_batch.h"
#include "runner/lib/shared_runner_block.h"
#include "runner/run/frame_tick.h"
#include "runner/run/runner_settings.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kWarmUpFrames = 10;
constexpr int32_t kFrames = 60;
constexpr const char* kPeerScript = PROJECT_SOURCE_DIR "/../shared/anchors/run-peer.sh";

// A data file with one 32x32 sprite whose frame is the whole texture `id`.
std::vector<uint8_t> SpriteFile(int32_t id) {
    datafile::DataFileWriter file;
    datafile::PageEntryRecord e;
    e.width = e.targetWidth = e.frameWidth = 32;
    e.height = e.targetHeight = e.frameHeight = 32;
    e.page = int16_t(id); // no page chunk: the entry names the texture itself
    datafile::SpriteRecord s;
    s.name = "spr_bench";
    s.width = s.height = 32;
    s.bboxRight = s.bboxBottom = 31;
    s.frames.push_back(int32_t(file.AddPageEntry(e)));
    file.AddSprite(s);
    return file.Build();
}

struct Placed {
    RValue args[4];
    RValue* pointers[4];
};

void DrawFrame(int32_t drawSprite, std::vector<Placed>& sprites) {
    GR_D3D_BeginFrame();
    GR_D3D_Clear(0xFF000000, 1.0f, 0, 7);
    RValue result{};
    for (Placed& p : sprites) {
        result.kind = VALUE_UNDEFINED;
        Builtin_Call(nullptr, nullptr, &result, 4, drawSprite, p.pointers);
    }
    GR_D3D_EndFrame(true);
}

double RunnerMsPerFrame(int32_t drawSprite, int32_t count) {
    std::mt19937 random(1);
    std::vector<Placed> sprites(static_cast<size_t>(count));
    for (Placed& p : sprites) {
        const double values[4] = {0, 0, double(random() % 1249), double(random() % 689)};
        for (int k = 0; k < 4; ++k) {
            p.args[k] = RValue{};
            p.args[k].val = values[k];
            p.args[k].kind = VALUE_REAL;
            p.pointers[k] = &p.args[k];
        }
    }
    for (int32_t i = 0; i < kWarmUpFrames; ++i)
        DrawFrame(drawSprite, sprites);
    const int64_t start = Timing_Time();
    for (int32_t i = 0; i < kFrames; ++i)
        DrawFrame(drawSprite, sprites);
    return double(Timing_Time() - start) / 1000.0 / kFrames;
}

double PeerMsPerFrame(int32_t count) {
    const char* script = std::getenv("RUNNER_PEER_SCRIPT");
    const std::string command = "FRAMES=" + std::to_string(kFrames) + " " +
                                (script ? script : kPeerScript) + " sprites " +
                                std::to_string(count) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[512];
    double ms = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        const char* at = std::strstr(line, "ms/frame=");
        if (at) ms = std::atof(at + 9);
    }
    pclose(pipe);
    return ms;
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Timing_Init();
    if (!OsWindow_Startup()) {
        std::fprintf(stderr, "no window layer: %s\n", OsWindow_LastError());
        return 1;
    }
    OsRect outer{0, 0, kWidth, kHeight};
    OsWindowDesc desc;
    desc.style = WS_POPUP;
    desc.rect = outer;
    desc.proc = &OsWindow_DefProc;
    CWindow* window = OsWindow_Create(desc);
    SharedRunnerBlock_Init();
    SharedRunnerBlock_Get().clientWidth = kWidth;
    SharedRunnerBlock_Get().clientHeight = kHeight;
    g_RunnerSettings.headless = true;
    g_TimingMethod = TIMING_METHOD_NONE;
    if (!window || !GR_D3D_Init(window, kWidth, kHeight, DISPLAY_FLAG_SHOW_ONCE)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    GR_SetVSync(false);
    std::vector<uint32_t> pixels(32 * 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            pixels[y * 32 + x] = 0xFF800000 | (y * 8) << 8 | x * 8;
    const int32_t id =
        GR_Texture_CreateFromData(32, 32, pixels.data(), 32 * 32 * 4, SURFACE_FORMAT_RGBA8UNORM);
    if (!TestGame_Load(SpriteFile(id), TestGame_FillWithoutCode)) {
        std::fprintf(stderr, "the sprite did not load\n");
        return 1;
    }
    int32_t drawSprite = -1;
    Function_Find("draw_sprite", &drawSprite);

    std::printf("%8s %14s %14s %8s\n", "sprites", "runner ms", "peer ms", "ratio");
    for (int32_t count : {1000, 10000, 50000}) {
        const double ours = RunnerMsPerFrame(drawSprite, count);
        const double peer = PeerMsPerFrame(count);
        std::printf("%8d %14.2f %14.2f %8.2f\n", count, ours, peer, peer > 0 ? peer / ours : 0.0);
        std::fflush(stdout);
    }
    GR_Texture_FreeAll();
    GR_Shutdown();
    OsWindow_Destroy(window);
    OsWindow_Shutdown();
    return 0;
}
