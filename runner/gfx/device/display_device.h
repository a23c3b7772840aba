// The display device: the GPU device, its immediate context and the game window's swap chain,
// made at start-up, opened and closed every frame, rebuilt after a lost device.
#pragma once

#include "platform/gpu/gpu.h"

#include <cstdint>

class CWindow;
class CFrameRecorder;

// Option flags of the game that the device reads.
constexpr uint32_t DISPLAY_FLAG_FULLSCREEN = 0x1;
constexpr uint32_t DISPLAY_FLAG_VSYNC = 0x2;
constexpr uint32_t DISPLAY_FLAG_LINEAR_FILTERING = 0x8;
constexpr uint32_t DISPLAY_FLAG_KEEP_ASPECT = 0x10;
constexpr uint32_t DISPLAY_FLAG_SHOW_ONCE = 0x4000;

constexpr int32_t VBLANK_SAMPLE_COUNT = 60;

struct FramePacing {
    int64_t lastStamp = -1; // microseconds; -1 none
    int64_t previousStamp = -1;
    int64_t drift = 0;
    float measuredRate = 60.0f;
    float compositorRate = 60.0f;
    int32_t lastMonitor = -1;
    bool vblankFallback = false; // vertical-blank timing given up
    int64_t samples[VBLANK_SAMPLE_COUNT] = {};
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    int32_t longWaits = 0;
    int64_t presentWait = 0; // what the last present spent waiting
};

struct DisplayDevice {
    CGpuDevice* device = nullptr;
    // What the runner draws through: the recorder, in front of the device's own context.
    CGpuContext* context = nullptr;
    CFrameRecorder* recorder = nullptr;
    GpuFeatureLevel featureLevel = GpuFeatureLevel(0);
    CGpuSwapChain* swapChain = nullptr;
    CGpuTexture2D* backBuffer = nullptr;
    CGpuRenderTargetView* backBufferView = nullptr;
    CWindow* window = nullptr;
    uint32_t optionFlags = 0;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    int32_t windowWidth = 640;
    int32_t windowHeight = 480;
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    int32_t savedWidth = -1;
    int32_t savedHeight = -1;
    int32_t restoreWidth = 0;
    int32_t restoreHeight = 0;
    bool skipCentring = false;
    bool fullscreenStyle = false;
    bool swapChainResizing = false;
    bool deviceLost = false;
    bool deviceReady = false;
    bool vsync = true;
    bool linearFiltering = false;
    bool keepAspect = false;
    uint32_t multisampleMask = 0;
    int32_t antialiasLevel = 0;
    uint32_t presentCount = 0;
    bool firstFrame = true;
    uint32_t sceneOpen = 0;
    FramePacing pacing;
    GpuAdapterDesc adapter;
    int32_t whiteTexture = -1;
    // Raised at every device creation: device resources of an older generation are stale.
    uint32_t generation = 0;
    int64_t presentTime = 0; // microseconds the last present took, waiting excluded
};

extern DisplayDevice g_DisplayDevice;

// Creates the device and swap chain for the window and sets up the first frame's state.
bool GR_D3D_Init(CWindow* window, int32_t width, int32_t height, uint32_t optionFlags);
bool GR_D3D_InitDevice(CWindow* window, int32_t width, int32_t height, uint32_t optionFlags);
void GR_D3D_CreateDevice();
// Creates the swap chain when there is none, else resizes it; then binds its back buffer.
void GR_D3D_CreateSwapChain(CWindow* window, int32_t width, int32_t height, uint32_t optionFlags);
// The frame bracket around the frame body; false without a device.
bool GR_D3D_BeginFrame();
bool GR_D3D_EndFrame(bool present);
void GR_D3D_BeginScene();
void GR_D3D_EndScene();
// Draws the ScreenTexture onto the back buffer with one quad.
void GR_D3D_PresentBlit();
bool GR_D3D_Present();
// The window lost its picture: the next frame is drawn and presented even when it repeats the
// last one.
void GR_D3D_Repaint();
// Frame pacing; false when it slept and waited for a vertical blank, or while the resize
// countdown is 1.
bool GR_D3D_WaitForFrame();
// Rebuilds every device object after a lost device.
void GR_D3D_RecreateDevice();
void GR_D3D_Shutdown();
void GR_Shutdown();
// Clears the bound targets (flags: 1 colour, 2 depth, 4 stencil), drawn when the viewport
// does not cover the target.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);
void GR_SetVSync(bool on);
// The level is taken when the device supports it at both formats, else 0.
void GR_SetAntialiasLevel(int32_t level);
bool GR_ShadersSupported();
