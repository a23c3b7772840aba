// Making the display device: GR_D3D_Init and the device it creates.
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/frame_recorder.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/shaders/builtin_shaders.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/window/window_display.h"
#include "runner/lib/system/shared_runner_block.h"

#include <algorithm>

// Makes the display device and brings the drawing state to a known start. GR_D3D_Init caps the
// wanted size at the window's, has GR_D3D_InitDevice choose full screen or window and then create
// the device, swap chain, default textures and shaders in that order, and afterwards sets default
// matrices, render states and viewport. The outcome is kept in the global g_DisplayDevice, whose
// device pointer decides whether the later GPU steps run. The wish for full screen lives in the
// shared runner block, which an inherited run follows in place of the flags.
DisplayDevice g_DisplayDevice;

namespace {

// Ordered from highest to lowest, as device creation takes the first level it can give.
// GR_D3D_CreateDevice passes the lengths 7 and 6 by hand, so a change here has to be made there
// too.
constexpr GpuFeatureLevel kFeatureLevels[] = {
    GPU_FEATURE_LEVEL_11_1, GPU_FEATURE_LEVEL_11_0, GPU_FEATURE_LEVEL_10_1, GPU_FEATURE_LEVEL_10_0,
    GPU_FEATURE_LEVEL_9_3,  GPU_FEATURE_LEVEL_9_2,  GPU_FEATURE_LEVEL_9_1,
};
// Powers of two, so a count doubles as its own bit in the multisample mask.
constexpr uint32_t kSampleCounts[] = {2, 4, 8, 16};
constexpr uint32_t kWhitePixel = 0xFFFFFFFF;

// The sample counts usable at both the colour and the depth format.
uint32_t MultisampleMask() {
    CGpuDevice* device = g_DisplayDevice.device;
    uint32_t mask = 0;
    for (uint32_t n : kSampleCounts) {
        uint32_t levels = 0;
        GR_CHECK(device->CheckMultisampleQualityLevels(GPU_FORMAT_R8G8B8A8_UNORM, n, &levels),
                 "GR_D3D_Device->CheckMultisampleQualityLevels");
        if (levels != 0) mask |= n;
    }
    // Strikes out what the depth format lacks: colour at 2, 4 and 8 gives mask 14, and depth at 2
    // and 4 alone brings it down to 6.
    for (uint32_t n : kSampleCounts) {
        uint32_t levels = 0;
        GR_CHECK(device->CheckMultisampleQualityLevels(GPU_FORMAT_D24_UNORM_S8_UINT, n, &levels),
                 "GR_D3D_Device->CheckMultisampleQualityLevels");
        if (levels == 0) mask &= ~n;
    }
    return mask;
}

} // namespace

void GR_D3D_CreateDevice() {
    DisplayDevice& d = g_DisplayDevice;
    d.deviceLost = false;
    CGpuFactory* factory = Gpu_GetFactory();
    const GpuDriverType drivers[] = {GpuDriverType::Hardware, GpuDriverType::Warp};
    GpuResult result = GPU_E_FAIL;
    for (GpuDriverType driver : drivers) {
        result = factory->CreateDevice(driver, kFeatureLevels, 7, &d.device, &d.featureLevel,
                                       &d.context);
        // A refused argument can mean a runtime that does not know 11_1, so the same driver is
        // tried again with the list from 11_0 on.
        if (result == GPU_E_INVALIDARG)
            result = factory->CreateDevice(driver, kFeatureLevels + 1, 6, &d.device,
                                           &d.featureLevel, &d.context);
        if (!Gpu_Failed(result)) {
            ++d.generation;
            // The recorder takes over the reference to the real context and then stands in for it,
            // so whatever is drawn through d.context from here on is recorded.
            d.recorder = new CFrameRecorder(d.context);
            d.context = d.recorder;
            const GpuAdapterDesc& adapter = d.device->GetAdapterDesc();
            RunnerConsole->Output("OpenGL: Using %s (OpenGL %s)\n", adapter.description,
                                  adapter.version);
            break;
        }
    }
    // Holds the result of the last try, so a hardware failure followed by a working Warp device
    // passes.
    GR_CHECK(result, "");
}

bool GR_D3D_InitDevice(CWindow* window, int32_t width, int32_t height, uint32_t flags) {
    DisplayDevice& d = g_DisplayDevice;
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    const bool fullscreen =
        SharedRunnerBlock_Inherited() ? block.fullscreenWanted : (flags & DISPLAY_FLAG_FULLSCREEN) != 0;
    if (fullscreen && !g_RunnerSettings.wallpaper) {
        int32_t monitorWidth = 0, monitorHeight = 0;
        Display_GetMonitorRect(monitorWidth, monitorHeight);
        block.fullscreenWanted = true;
        if (!block.borderlessFullscreen) block.displaySwitched = true;
        // The size passed in is saved before the monitor's replaces it; an inherited run leaves
        // the saved size alone.
        if (!SharedRunnerBlock_Inherited()) {
            d.savedWidth = width;
            d.savedHeight = height;
        }
        // The parameters change as well, so the swap chain below is made at monitor size.
        d.windowWidth = block.clientWidth = width = monitorWidth;
        d.windowHeight = block.clientHeight = height = monitorHeight;
        d.fullscreenStyle = true;
    } else {
        block.fullscreenWanted = false;
        block.displaySwitched = false;
        d.fullscreenStyle = false;
    }
    d.antialiasLevel = 0;
    d.vsync = (flags & DISPLAY_FLAG_VSYNC) != 0;

    GR_D3D_CreateDevice();
    if (!d.device) return false;
    GR_D3D_CreateSwapChain(window, width, height, flags);
    GR_Texture_SetMaxSize();
    GR_DefaultTextures_Create();
    VertexBuilder_CreateBuiltInShaders();

    // A new device holds none of the cached state, so all bits are set to have it sent again.
    g_StateCache.dirty = ~0u;
    d.deviceReady = true;
    d.linearFiltering = (flags & DISPLAY_FLAG_LINEAR_FILTERING) != 0;
    d.keepAspect = (flags & DISPLAY_FLAG_KEEP_ASPECT) != 0;
    d.multisampleMask = MultisampleMask();
    return true;
}

bool GR_D3D_Init(CWindow* window, int32_t width, int32_t height, uint32_t flags) {
    DisplayDevice& d = g_DisplayDevice;
    // Each axis is capped on its own: 1920 x 1080 asked for in a 1280 x 1200 client area becomes
    // 1280 x 1080.
    GR_SetDisplaySize(std::min(width, GR_GetWindowWidth()), std::min(height, GR_GetWindowHeight()));
    int32_t drawWidth = 0, drawHeight = 0;
    GR_GetDisplaySize(drawWidth, drawHeight);
    const bool made = GR_D3D_InitDevice(window, drawWidth, drawHeight, flags);

    GR_SetMatrix(MATRIX_WORLD, Matrix_Identity());
    GR_Texture_ClearTable();
    // The table was just emptied, so an old index would name nothing; -1 lets the last step make
    // the pixel anew.
    d.whiteTexture = -1;
    RenderStateManager::SetDefaults();
    if (d.device) {
        GR_StateCache_ResetDefaults();
        RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
        GR_Texture_SetStage(0, nullptr);
        GR_SetTextureInterpolation(d.linearFiltering);
        VertexBuilder_Flush();
        RenderStateManager::ReapplyAll();
    }
    GR_D3D_Clear(0, 1.0f, 0, 7);
    if (d.device) {
        VertexBuilder_Flush();
        GR_D3D_SetViewport(0, 0, d.windowWidth, d.windowHeight);
    }
    GR_SetViewArea2D(0, 0, float(d.windowWidth), float(d.windowHeight), 0);
    DebugOverlay_Init();
    if (d.device && d.whiteTexture < 0)
        d.whiteTexture =
            GR_Texture_CreateFromData(1, 1, &kWhitePixel, 4, SURFACE_FORMAT_RGBA8UNORM);
    // On false the world matrix, render-state defaults and view area have still been set, as those
    // steps run without a device.
    return made;
}

void GR_SetVSync(bool on) {
    g_DisplayDevice.vsync = on;
}

void GR_SetAntialiasLevel(int32_t level) {
    DisplayDevice& d = g_DisplayDevice;
    // A level sharing no bit with the mask turns antialiasing off: with mask 6, level 4 is kept
    // and level 8 becomes 0.
    d.antialiasLevel = level != 0 && (uint32_t(level) & d.multisampleMask) != 0 ? level : 0;
}

bool GR_ShadersSupported() {
    return true;
}
