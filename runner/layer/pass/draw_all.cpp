// The draw half of a frame: the application surface, Pre-Draw, every visible view through its
// camera (or the room once without views), Post-Draw, the surface copied to the window and the
// GUI events in window coordinates.
#include "runner/layer/pass/draw_all.h"

#include <cmath>

#include "runner/core/errors/error.h"
#include "runner/core/threads/timing.h"
#include "runner/core/values/double_saturate.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/render_state_tables.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_copy.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/window/window_display.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/layers/layer_draw.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_gui.h"
#include "runner/run/events/event.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/room.h"

// Draws a frame and brings it to the window. Run_DrawAll settles the application surface, runs
// Pre-Draw on the back buffer, then points drawing at the surface, if there is one, for the views
// or the plain room. Back on the window it runs Post-Draw, copies the surface there and lays the
// GUI and the cursor on top. The steps share the surface record, the port scales, the active
// camera and a window clear that may be put off, so their order matters.
uint64_t g_ClearAndResetTime = 0;

namespace {

enum DrawEvent : int32_t {
    DRAW_GUI = 64,
    DRAW_GUI_BEGIN = 74,
    DRAW_GUI_END = 75,
    DRAW_PRE = 76,
    DRAW_POST = 77,
};

int32_t BackWidth() {
    return g_DisplayDevice.backBufferWidth;
}

int32_t BackHeight() {
    return g_DisplayDevice.backBufferHeight;
}

ViewBounds WholeBackBuffer() {
    return {0.0f, 0.0f, float(BackWidth()), float(BackHeight())};
}

// Bits for GR_D3D_Clear: 1 is colour, 6 joins the depth and stencil bits, and all together make 7.
constexpr uint32_t kClearColour = 1;
constexpr uint32_t kClearDepthStencil = 6;
constexpr uint32_t kClearAll = kClearColour | kClearDepthStencil;

// Clears the bound target to the window colour, the parts the flags name.
void ClearToWindowColour(uint32_t flags = kClearAll) {
    // Vertices still in the batch are drawn first; otherwise they would land on top of the clear
    // although they were issued before it.
    VertexBuilder_Flush();
    GR_D3D_Clear(Window_GetColour(), 1.0f, 0, flags);
}

// Creates, resizes or frees the application surface as it is wanted.
void KeepApplicationSurface() {
    ApplicationSurfaceState& s = g_ApplicationSurface;
    // The record starts with sizes of -1, so the first pass takes the window size from the game
    // header.
    if (s.width < 0 || s.height < 0) {
        s.width = g_GameHeader.windowWidth;
        s.height = g_GameHeader.windowHeight;
    }
    if (s.enabled) {
        // While disabled, width and height follow the back buffer. On the pass that turns the
        // surface on again a saved size replaces them, before the surface is created from them.
        if (!s.inUse && s.savedWidth >= 0) {
            s.width = s.savedWidth;
            s.height = s.savedHeight;
        }
        // APPLICATION_SURFACE_NONE is negative as an int32_t, so the sign test catches it without
        // a lookup.
        if (s.surfaceId < 0 || !GR_Surface_Exists(s.surfaceId)) {
            s.surfaceId = GR_Surface_Create(s.width, s.height, -1, SURFACE_FORMAT_RGBA8UNORM);
            s.createdWidth = s.width;
            s.createdHeight = s.height;
        }
        // Handled after creation, so a request made before the surface existed still finds one to
        // resize. The flag is dropped so that the resize happens once.
        if (s.resizePending) {
            s.resizePending = false;
            GR_Surface_Resize(s.surfaceId, s.pendingWidth, s.pendingHeight);
            s.width = s.createdWidth = s.pendingWidth;
            s.height = s.createdHeight = s.pendingHeight;
        }
    } else {
        s.width = BackWidth();
        s.height = BackHeight();
        if (GR_Surface_Exists(s.surfaceId)) GR_Surface_Free(s.surfaceId, true);
        s.surfaceId = APPLICATION_SURFACE_NONE;
    }
    // Latched last, because the saved-size test above needs the value from the previous pass.
    s.inUse = s.enabled;
}

// Whether a clip position lies on the corner (cx, cy) of the viewport, within a
// thousandth of a pixel, at a depth that is drawn.
bool OnCorner(const Matrix& m, float x, float y, float z, float cx, float cy, float width,
              float height) {
    float w = 0;
    const Vector3 clip = Matrix_TransformPoint(m, {x, y, z}, &w);
    constexpr float kPixels = 0.001f;
    // Clip space is 2 units wide, so the difference times the width is twice the error in pixels,
    // hence the 2 on the right. At width 1000 a difference of 0.000001 gives 0.001, half a
    // thousandth of a pixel, and passes.
    return w > 0 && std::fabs(clip.x / w - cx) * width < 2 * kPixels &&
           std::fabs(clip.y / w - cy) * height < 2 * kPixels && clip.z >= 0 && clip.z <= w;
}

// Whether the surface, drawn as the copy draws it at (x, y, w, h), would land texel on
// pixel over the whole ScreenTexture with every pixel written as it is: a copy then gives
// the same picture without the driver shading a screenful of pixels.
bool CopiesTexelOnPixel(int32_t surface, float x, float y, float w, float h) {
    const int32_t width = GR_Surface_GetWidth(surface);
    const int32_t height = GR_Surface_GetHeight(surface);
    // The surface must be drawn unscaled at the origin; the equality tests reject even a
    // fractional size difference.
    if (x != 0 || y != 0 || w != float(width) || h != float(height) || g_ShaderCornerIds)
        return false;
    // 15 means that all four colour channels are written; a masked channel would have to keep its
    // old content, which a whole copy cannot do.
    if (RenderStateManager::GetRenderState(RS_COLORWRITEENABLE) != 15 ||
        RenderStateManager::GetRenderState(RS_FILLMODE) != g_RenderStateDefaults[RS_FILLMODE])
        return false;
    // Only slot 0 may be bound, and to the screen texture, since the copy writes nothing else.
    const RenderTargetLevel& level = GR_RenderTarget_Current();
    for (int32_t slot = 0; slot < RENDER_TARGET_SLOTS; ++slot)
        if (level.colour[slot] != (slot == 0 ? g_ScreenTexture : nullptr)) return false;
    // Viewport and scissor must both match the surface's size exactly, or drawing would be clipped
    // or shifted where a copy is not.
    for (const ViewportRect& r : {g_Viewport, g_Scissor})
        if (r.x != 0 || r.y != 0 || r.width != width || r.height != height) return false;
    Matrix m;
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, m);
    const float z = Draw_GetDepth();
    const float fw = float(width);
    const float fh = float(height);
    // Clip y points up while surface y points down, so the top edge y = 0 must reach +1 and the
    // bottom edge -1. Testing all four corners also rules out mirrored or rotated transforms.
    return OnCorner(m, 0, 0, z, -1, 1, fw, fh) && OnCorner(m, w, 0, z, 1, 1, fw, fh) &&
           OnCorner(m, 0, h, z, -1, -1, fw, fh) && OnCorner(m, w, h, z, 1, -1, fw, fh);
}

void SelectShader(ShaderRecord* shader) {
    Shader_SetPending(shader);
    if (Shader_IsDirty()) Shader_CommitPending();
}

// Tests the latched flag, not `enabled`, so a script that switches the surface in mid-pass takes
// effect on the next pass.
bool HasApplicationSurface() {
    return g_ApplicationSurface.inUse && GR_Surface_Exists(g_ApplicationSurface.surfaceId);
}

// Runs the active camera's begin script and applies the camera, unless the script destroyed it.
void BeginActiveCamera() {
    CCamera* camera = CameraManager::GetActive();
    if (!camera) return;
    const int32_t id = camera->id;
    camera->RunBeginScript();
    // The id is looked up again because the script may have destroyed the camera, which would
    // leave the old pointer dangling.
    if ((camera = CameraManager::Find(id))) camera->Apply();
}

// Draws one view, over the whole of its own surface if that exists, otherwise into its port
// rectangle. The port scales are saved and put back, so changes made while this view is drawn do
// not reach the next one.
void DrawView(CRoom* room, int32_t index) {
    const CView& view = room->views[index];
    const float sx = g_ViewPortScaleX;
    const float sy = g_ViewPortScaleY;
    bool toSurface = false;
    if (view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId)) {
        VertexBuilder_Flush();
        CameraManager::SetActive(view.cameraId);
        toSurface = GR_Surface_SetTarget(0, view.surfaceId, -1);
        GR_SetViewport(0, 0, GR_Surface_GetWidth(view.surfaceId),
                       GR_Surface_GetHeight(view.surfaceId));
    } else {
        // Ports are stored unscaled: portX 100 at a scale of 1.5 starts at pixel 150.
        GR_SetViewport(Double_SaturateInt32(float(view.portX) * sx),
                       Double_SaturateInt32(float(view.portY) * sy),
                       Double_SaturateInt32(float(view.portWidth) * sx),
                       Double_SaturateInt32(float(view.portHeight) * sy));
    }
    CameraManager::SetActive(view.cameraId);
    BeginActiveCamera();
    Room_DrawView(g_ViewBounds);
    // Events in the room draw may have switched the active camera; the end script must run on this
    // view's camera.
    CameraManager::SetActive(view.cameraId);
    if (CCamera* camera = CameraManager::GetActive()) camera->RunEndScript();
    CameraManager::SetActive(-1);
    // Popped only if the set succeeded, which keeps the surface stack balanced for the check in
    // Run_DrawAll.
    if (toSurface) GR_Surface_ResetTarget();
    g_ViewPortScaleX = sx;
    g_ViewPortScaleY = sy;
}

void DrawRoomWithoutViews(CRoom* room) {
    g_ViewCurrent = 0;
    VertexBuilder_Flush();
    GR_SetViewport(0, 0, g_ApplicationSurface.width, g_ApplicationSurface.height);
    // With no room loaded the projection takes the back buffer's size.
    Run_SetRoomProjection(0, 0, float(room ? room->width : BackWidth()),
                          float(room ? room->height : BackHeight()), 0);
    BeginActiveCamera();
    Room_DrawView(g_ViewBounds);
    // The end script goes to the camera named by g_DefaultCameraId, or to the manager's default
    // when that id finds none.
    CCamera* fallback = CameraManager::Find(g_DefaultCameraId);
    if (!fallback) fallback = CameraManager::GetDefault();
    fallback->RunEndScript();
    CameraManager::SetActive(-1);
}

void DrawGui() {
    g_GuiDrawing = true;
    Run_ResetGUIView();
    // Copied because events can change g_ViewBounds; all three GUI events get the same bounds.
    const ViewBounds bounds = g_ViewBounds;
    for (int32_t event : {DRAW_GUI_BEGIN, DRAW_GUI, DRAW_GUI_END}) {
        Draw_DispatchEvent(bounds, EVENT_DRAW, event);
        // Applied after each event, so changes deferred by one are in place for the next.
        Run_ApplyDeferredChanges();
    }
    g_GuiDrawing = false;
}

// The cursor sprite at the mouse's window position, unculled.
void DrawCursor() {
    const int32_t index = g_RunState.cursorSprite;
    if (!Sprite_Exists(index)) return;
    Matrix view = Matrix_Identity();
    // The GUI projection left by DrawGui is centred on the window. Moving by half its size puts
    // pixel (0, 0) at the top left; a 1280 wide window shifts by -640.
    view.m[3][0] = -float(BackWidth()) / 2;
    view.m[3][1] = -float(BackHeight()) / 2;
    view.m[3][2] = 16000.0f;
    GR_SetMatrix(MATRIX_VIEW, view);
    const uint8_t cullingOff = g_SpriteCullingOff;
    g_SpriteCullingOff = 1;
    Sprite_Get(index)->Draw(float(Run_DrawnFrames), float(Input_GetDeviceMouseX(0)),
                            float(Input_GetDeviceMouseY(0)), 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    g_SpriteCullingOff = cullingOff;
}

} // namespace

// Fits the rectangle, then tries a direct texture copy and falls back to a stretched draw. The
// render states and the pending shader are restored afterwards.
void Run_DrawApplicationSurface(int32_t surface, float x, float y, float w, float h,
                                bool keepAspect, bool clearFirst) {
    VertexBuilder_Flush();
    if (GR_Surface_GetTexture(surface) < 0) {
        if (clearFirst) ClearToWindowColour(kClearColour);
        return;
    }
    const float sw = float(GR_Surface_GetWidth(surface));
    const float sh = float(GR_Surface_GetHeight(surface));
    if (keepAspect && sw > 0 && sh > 0) {
        const float aspect = sw / sh;
        // Too tall: a 1280x720 surface in a 1000x1000 rectangle is drawn 562.5 high, moved down by
        // 218.75.
        if (h > w / aspect) {
            const float drawn = w * sh / sw;
            y += (h - drawn) / 2;
            h = drawn;
        } else if (h < w / aspect) {
            // Too wide: the same surface in 2000x720 is drawn 1280 wide, moved right by 360.
            const float drawn = h * aspect;
            x += (w - drawn) / 2;
            w = drawn;
        }
    }
    // A plain copy: no culling, depth, lighting, fog, blending, alpha or stencil test, and
    // none of the game's shaders.
    RenderStateManager::PushStates();
    for (RenderStateId state : {RS_CULLMODE, RS_ZTESTENABLE, RS_LIGHTING, RS_FOGENABLE,
                                RS_BLENDENABLE, RS_ALPHATESTENABLE, RS_STENCILENABLE})
        RenderStateManager::SetRenderState(state, 0);
    ShaderRecord* shader = Shader_GetPending();
    SelectShader(nullptr);
    // The copy is tried only when the test passes. If either fails, the quad may leave bars
    // uncovered, so the requested clear comes first.
    if (!CopiesTexelOnPixel(surface, x, y, w, h) ||
        !GR_Texture_CopyWhole(g_ScreenTexture, GR_Texture_GetGPU(GR_Surface_GetTexture(surface)))) {
        if (clearFirst) ClearToWindowColour(kClearColour);
        GR_Surface_DrawStretched(surface, x, y, w, h, 0xFFFFFF, 1.0f);
    }
    // The quad must leave the batch before the states are popped, or it would be drawn with the
    // game's states.
    VertexBuilder_Flush();
    RenderStateManager::PopStates(false);
    SelectShader(shader);
}

void Run_DrawAll() {
    const ProfilerScope profiled(PROFILER_RUNNER, PROFILE_DRAW_ROOM);
    CRoom* room = Run_CurrentRoom;
    KeepApplicationSurface();
    const bool surface = HasApplicationSurface();
    GR_SetViewport(0, 0, BackWidth(), BackHeight());
    Run_SetRoomProjection(0, 0, float(BackWidth()), float(BackHeight()), 0);
    g_ViewPortScaleX = g_ViewPortScaleY = 1.0f;

    const bool clearWanted = room && room->clearDisplayBuffer;
    const bool drew = Draw_DispatchPreDraw(WholeBackBuffer(), EVENT_DRAW, DRAW_PRE, clearWanted);
    bool clearLater = false;
    // Pre-Draw clears the window itself when an event runs. Otherwise the clear happens here or,
    // with a surface, waits until the views are done.
    if (clearWanted && !drew) {
        if (surface)
            clearLater = true;
        else
            ClearToWindowColour();
    }
    const bool toSurface = surface && GR_Surface_SetTarget(0, g_ApplicationSurface.surfaceId, -1);
    Run_UpdateViews();

    if (room && room->viewsEnabled) {
        if (room->clearWindowBeforeViews) ClearToWindowColour();
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
            g_ViewCurrent = v;
            if (room->views[v].visible) DrawView(room, v);
        }
        VertexBuilder_Flush();
    } else {
        DrawRoomWithoutViews(room);
    }
    if (toSurface) {
        const int64_t start = Timing_Time();
        // The target is reset before Post-Draw, which draws to the window.
        GR_Surface_ResetTarget();
        g_ClearAndResetTime += uint64_t(Timing_Time() - start);
    }

    GR_SetViewport(0, 0, BackWidth(), BackHeight());
    GR_SetViewArea2D(0, 0, float(BackWidth()), float(BackHeight()), 0);
    const float savedX = g_ViewPortScaleX;
    const float savedY = g_ViewPortScaleY;
    g_ViewPortScaleX = g_ViewPortScaleY = 1.0f;
    // When Post-Draw runs nothing, the window's colour waits for the surface's copy: a copy
    // over every pixel leaves nothing of that clear to see.
    bool colourPending = false;
    if (clearLater) {
        // If Post-Draw may draw, the colour must be cleared now, since clearing later would wipe
        // its output.
        colourPending = !Draw_EventRuns(EVENT_DRAW, DRAW_POST);
        ClearToWindowColour(colourPending ? kClearDepthStencil : kClearAll);
    }
    Draw_DispatchEvent(WholeBackBuffer(), EVENT_DRAW, DRAW_POST);
    Run_ApplyDeferredChanges();
    // A set without a reset ends the frame here, before the surface copy and the GUI. The
    // postponed colour clear is still carried out.
    if (GR_Surface_StackDepth() != 0) {
        if (colourPending) ClearToWindowColour(kClearColour);
        Error_Report("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
        return;
    }
    g_ViewPortScaleX = savedX;
    g_ViewPortScaleY = savedY;
    Draw_SetDepth(0);
    // The copy takes over the postponed clear; when no copy is made, the branch below does it.
    if (surface && g_ApplicationSurface.drawEnabled)
        Run_DrawApplicationSurface(g_ApplicationSurface.surfaceId, 0, 0, float(BackWidth()),
                                   float(BackHeight()), g_DisplayDevice.keepAspect, colourPending);
    else if (colourPending)
        ClearToWindowColour(kClearColour);
    DrawGui();
    DrawCursor();
    g_ViewCurrent = 0;
}
