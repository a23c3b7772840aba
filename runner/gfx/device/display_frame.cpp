// The frame bracket: the scene opened on the ScreenTexture, closed with the overlay and the
// last batch, and the ScreenTexture drawn onto the back buffer before presenting.
#include "runner/core/threads/timing.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_timing.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/frame_recorder.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/render_state_tables.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/profiler/profiler.h"

// Opens a frame on the ScreenTexture, closes it, and gets the picture to the back buffer.
// GR_D3D_BeginFrame and GR_D3D_EndFrame wrap the scene calls, and sceneOpen makes a second open or
// close do nothing. Ending the scene draws the overlay and flushes the last batch before
// presenting or waiting. GR_D3D_PresentBlit borrows the render state for its quad and puts back
// targets, matrices and saved states afterwards.
bool GR_D3D_BeginFrame() {
    if (!g_DisplayDevice.device) return false;
    const ProfilerScope profiled(PROFILER_RUNNER, PROFILE_START_FRAME);
    GR_D3D_BeginScene();
    return true;
}

void GR_D3D_BeginScene() {
    DisplayDevice& d = g_DisplayDevice;
    if (d.sceneOpen || !d.device) return;
    GR_Texture_ResetStages();
    GR_RenderTarget_Set(0, g_ScreenTexture, g_ScreenTexture);
    d.sceneOpen = 1;
    DebugTiming_StartFrame();
}

void GR_D3D_EndScene() {
    DisplayDevice& d = g_DisplayDevice;
    if (!d.sceneOpen) return;
    DebugOverlay_Draw();
    if (d.device) {
        VertexBuilder_Flush();
        VertexBuilder_EndFrame();
        d.sceneOpen = 0;
    }
}

bool GR_D3D_EndFrame(bool present) {
    DisplayDevice& d = g_DisplayDevice;
    if (!d.device) return false;
    const ProfilerScope profiled(PROFILER_RUNNER, PROFILE_END_FRAME);
    GR_D3D_EndScene();
    if (present) {
        const int64_t start = Timing_Time();
        GR_D3D_Present();
        // Waiting is taken out of the measure: 9000 microseconds in total with 7000 spent waiting
        // leaves 2000.
        d.presentTime = Timing_Time() - start - d.pacing.presentWait;
    } else {
        // A frame that is not presented still closes the recorder's frame and is still paced.
        if (d.recorder) d.recorder->EndFrame();
        GR_D3D_WaitForFrame();
        d.presentTime = 0;
    }
    return true;
}

void GR_D3D_PresentBlit() {
    DisplayDevice& d = g_DisplayDevice;
    GR_RenderTarget_Push();
    // Clearing the slots also unbinds the ScreenTexture, which the quad is about to sample.
    for (int32_t slot = 0; slot < RENDER_TARGET_SLOTS; ++slot)
        GR_RenderTarget_Set(slot, nullptr, nullptr);
    Matrix saved[3];
    for (int i = 0; i < 3; ++i)
        GR_GetMatrix(MatrixIndex(i), saved[i]);
    const Matrix identity = Matrix_Identity();
    for (int i = 0; i < 3; ++i)
        GR_SetMatrix(MatrixIndex(i), identity);
    // This comes before the save, so the restore brings blending back as off; that is why it is
    // switched on explicitly afterwards.
    GR_StateCache_SetRenderState(RS_BLENDENABLE, 0);
    GR_StateCache_Save();
    GR_StateCache_SetRenderState(RS_COLORWRITEENABLE, 15);
    GR_StateCache_SetRenderState(RS_ALPHATESTENABLE, 0);
    GR_StateCache_SetRenderState(RS_CULLMODE, 0);
    GR_StateCache_SetRenderState(RS_ZTESTENABLE, 0);
    GR_D3D_SetViewport(0, 0, d.backBufferWidth, d.backBufferHeight);
    struct Vertex {
        float u, v;
        uint32_t colour;
        float x, y, z;
    };
    // A frame drawn straight into the back buffer is already there.
    if (!GR_ScreenTexture_IsBackBuffer()) {
        auto* v = static_cast<Vertex*>(VertexBuilder_Reserve(
            PRIMITIVE_TRIANGLESTRIP, g_ScreenTexture, VERTEX_FORMAT_TEXTURED, 4));
        // With identity matrices the corners are clip coordinates, from -1 to 1. The texture's v
        // runs downward, so the bottom left corner (-1, -1) samples (0, 1).
        v[0] = {0, 1, 0xFFFFFFFF, -1, -1, 0};
        v[1] = {0, 0, 0xFFFFFFFF, -1, 1, 0};
        v[2] = {1, 1, 0xFFFFFFFF, 1, -1, 0};
        v[3] = {1, 0, 0xFFFFFFFF, 1, 1, 0};
        // The quad must be drawn now, while the identity matrices and the states set above still
        // hold.
        VertexBuilder_Flush();
    }
    for (int i = 0; i < 3; ++i)
        GR_SetMatrix(MatrixIndex(i), saved[i]);
    GR_StateCache_Restore();
    GR_StateCache_SetRenderState(RS_BLENDENABLE, 1);
    GR_D3D_SetViewport(0, 0, d.windowWidth, d.windowHeight);
    GR_RenderTarget_Pop();
}

void GR_D3D_Repaint() {
    if (g_DisplayDevice.recorder) g_DisplayDevice.recorder->Forget();
}
