// The splash: the image's bytes and texture are made once and kept until released.
#include "runner/run/startup/splash_screen.h"

#include "platform/window/window.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/timing.h"
#include "runner/data/files/load_save.h"
#include "runner/draw/surfaces/draw_clear.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_quad.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/message_pump.h"

namespace {

// Shows splash.png for a few frames while the game starts. Splash_Show drives the loop and
// Splash_Draw does the work of one frame: it loads the bytes and the texture on first use, fits
// the image with Splash_Fit and queues a quad. The bytes, the texture and the image size stay in
// the variables below between frames, until a frame index of -1 releases the image.
constexpr const char* kSplashFile = "splash.png";
constexpr int32_t kSplashFrames = 5;
// In microseconds. Five frames with a pause before each but the first make four pauses, about two
// seconds.
constexpr int64_t kFramePause = 500000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

uint8_t* g_bytes = nullptr;
int32_t g_size = 0;
GPUTexture* g_texture = nullptr;
TextureImageInfo g_info;
int32_t g_framesDrawn = 0;

// A texture made from the bytes owns them and frees them with itself.
void Release() {
    if (g_texture)
        GR_Surface_ReleaseGPU(g_texture);
    else
        MemoryManager::Free(g_bytes);
    // Cleared pointers make a later draw load the image again.
    g_texture = nullptr;
    g_bytes = nullptr;
    g_size = 0;
}

} // namespace

SplashRect Splash_Fit(int32_t windowWidth, int32_t windowHeight, int32_t imageWidth,
                      int32_t imageHeight) {
    const float W = float(windowWidth);
    const float H = float(windowHeight);
    SplashRect rect{0, 0, W, H};
    // Both heights are divisors below, so a zero one returns the full window first.
    if (windowHeight == 0 || imageHeight == 0) return rect;
    const float r = W / H;
    const float a = float(imageWidth) / float(imageHeight);
    if (r > a) {
        // A window wider than the image gets side bars. A 1280 x 720 window and a square image
        // give r = 1.778 and a = 1, so m = 0.21875 and the image spans 280 to 1000, which is 720
        // wide.
        const float m = (1 - a / r) * 0.5f;
        rect.left = m * W;
        rect.right = (1 - m) * W;
    } else if (r < a) {
        const float n = (1 - r / a) * 0.5f;
        // The same for a taller window: 720 x 1280 with a square image puts top at 280 and bottom
        // at 1000.
        rect.top = n * H;
        rect.bottom = (1 - n) * H;
    }
    return rect;
}

bool Splash_Exists() {
    return LoadSave_BundleFileExists(kSplashFile);
}

int32_t Splash_Draw(int32_t frame) {
    if (frame == -1) {
        Release();
        return 0;
    }
    if (!Splash_Exists()) return 0;
    if (!g_bytes) g_bytes = LoadSave_ReadBundleFile(kSplashFile, &g_size);
    // If decoding fails the bytes are kept, so the next frame tries again without reading the
    // file, and Release frees them.
    if (g_bytes && !g_texture)
        g_texture = GR_Texture_CreateFromImageData(g_bytes, uint32_t(g_size), &g_info,
                                                   SURFACE_FORMAT_RGBA8UNORM, false);
    // An image that cannot be decoded is skipped like a missing one.
    if (!g_texture) return 0;

    int32_t width = 0;
    int32_t height = 0;
    if (g_MainWindow) OsWindow_GetClientSize(g_MainWindow, width, height);
    const SplashRect rect = Splash_Fit(width, height, g_info.width, g_info.height);
    GR_SetOrthoView(0, 0, float(width), float(height), 0);
    const Quad quad =
        Quad_Place(0, 0, rect.left, rect.top, rect.right, rect.bottom, 0, QUAD_MIN_ANGLE);
    const uint32_t colours[4] = {kWhite, kWhite, kWhite, kWhite};
    Quad_Write(g_texture, quad, 0, 0, 1, 1, colours);

    // The pause comes before the new frame is presented, so it is the previous frame that stays
    // visible.
    if (g_framesDrawn > 0) Timing_Sleep(kFramePause, false);
    return ++g_framesDrawn;
}

void Splash_Show() {
    if (!Splash_Exists()) return;
    const bool interpolation = GR_GetTextureInterpolation();
    GR_SetTextureInterpolation(true);
    for (int32_t frame = 0; frame < kSplashFrames; ++frame) {
        GR_D3D_BeginFrame();
        GR_Draw_Clear(kBlack);
        Splash_Draw(frame);
        GR_D3D_EndFrame(true);
        // Messages are handled on every frame, since the loop blocks the start-up for about two
        // seconds.
        Runner_PumpMessages();
        VertexBuilder_Flush();
    }
    GR_SetTextureInterpolation(interpolation);
    Splash_Draw(-1);
}
