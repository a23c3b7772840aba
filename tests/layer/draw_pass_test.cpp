// The room draw pass on the recording device: the order of the draw-family events, views and
// layers in one frame, and the view ports through which window positions reach the room.
#include <cstring>
#include <map>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/draw/window/window_functions.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "tests/layer/draw_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

using Log = std::vector<std::string>;

class DrawPassTest : public DrawGameTest {};

// The events of one instance pass over the two drawers, deeper layer first.
Log Both(const std::string& event, const std::string& suffix = "") {
    return {event + " 100010" + suffix, event + " 100011" + suffix};
}

Log Concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(DrawPassTest, OneFrameRunsTheEventsViewByViewAndLayerByLayer) {
    Init(640, 480);
    Enter(1);
    g_LogViewport = true;
    Run_DrawAll();
    // Ports (0, 0, 320, 240) and (320, 0, 320, 240) fill the 640 x 480 application surface:
    // scale (1, 2).
    const Log view0 = Concat({Both("8/72"), Both("8/0", " @0,0,320,480"), Both("8/73")});
    const Log view1 = Concat({Both("8/72"), Both("8/0", " @320,0,320,480"), Both("8/73")});
    EXPECT_EQ(g_LayerLog, Concat({Both("8/76"), view0, view1, Both("8/77"), Both("8/74"),
                                  Both("8/64"), Both("8/75")}));
    EXPECT_EQ(g_ViewCurrent, 0);
    EXPECT_EQ(g_ViewPortScaleX, 1.0f);
    EXPECT_EQ(g_ViewPortScaleY, 2.0f);

    // A deactivated instance stops its draw.
    CInstance* front = Instance_FindById(100011);
    front->SetDeactivated(true);
    g_LayerLog.clear();
    Run_DrawAll();
    for (const std::string& entry : g_LayerLog)
        EXPECT_EQ(entry.find("100011"), std::string::npos) << entry;
    EXPECT_FALSE(g_LayerLog.empty());
}

// The two views' clears and the application surface's pop are timed into the running total
// the debug overlay reads: on a clock that moves a microsecond a reading, each adds at least one.
TEST_F(DrawPassTest, ViewClearsAndTheSurfacesPopAddToTheClearAndResetTime) {
    Init(640, 480);
    Enter(1);
    ASSERT_TRUE(Run_CurrentRoom->clearDisplayBuffer);
    const uint64_t before = g_ClearAndResetTime;
    Run_DrawAll();
    EXPECT_GE(g_ClearAndResetTime - before, 3u);
}

TEST_F(DrawPassTest, WindowPositionsReachTheRoomThroughTheViewUnderThem) {
    // 1000 x 500 showing the 640 x 480 application surface with its aspect kept: 166 pixels of
    // letterbox on each side.
    Init(1000, 500, 2 | DISPLAY_FLAG_KEEP_ASPECT);
    Enter(1);
    InitWindowFunctions();
    Run_DrawAll();
    int32_t left, top, right, bottom;
    GR_GetAppSurfaceRect(left, top, right, bottom);
    EXPECT_EQ(left, 166);
    EXPECT_EQ(right, 1000 - 166);
    EXPECT_EQ(top, 0);

    struct Case {
        int32_t wx, wy, view, rx, ry, view0x, view1x;
    };
    // Port units: trunc((w - 166) * 640 / 668) across, trunc(w * 480 / 500 / 2) down; then
    // through the views (0, 0, 320, 240) and (500, 0, 320, 240) on ports 320 wide; last, the
    // same point through each view's port alone.
    const Case cases[] = {
        {166, 251, 0, 0, 120, 0, 180},
        {666, 251, 1, 659, 120, 479, 659},
        {100, 251, 0, -62, 120, -62, 117}, // in the band: through the lowest view
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GR_FindViewAtWindowPoint(c.wx, c.wy), c.wx < 166 ? -1 : c.view) << c.wx;
        g_IOState.deviceX[0] = c.wx;
        g_IOState.deviceY[0] = c.wy;
        EXPECT_EQ(Input_GetDeviceMouseRoomX(0), c.rx) << c.wx;
        EXPECT_EQ(Input_GetDeviceMouseRoomY(0), c.ry) << c.wx;
        ASSERT_EQ(Call("window_view_mouse_get_x", {Num(0)}), "");
        EXPECT_EQ(Number(), c.view0x) << c.wx;
        ASSERT_EQ(Call("window_view_mouse_get_x", {Num(1)}), "");
        EXPECT_EQ(Number(), c.view1x) << c.wx;
        ASSERT_EQ(Call("window_view_mouse_get_y", {Num(1)}), "");
        EXPECT_EQ(Number(), c.ry) << c.wx;
    }
    // A view that is not drawn converts nothing: the view under the mouse answers.
    ASSERT_EQ(Call("window_view_mouse_get_x", {Num(5)}), "");
    EXPECT_EQ(Number(), -62);
    EXPECT_EQ(Input_GetDeviceMouseRoomX(10), 0.0);
    // And back: the room point of view 1 lands on its port's pixel.
    int32_t wx = 0, wy = 0;
    ViewPort_RoomToWindow(1, 660, 120, wx, wy);
    EXPECT_EQ(wx, 320 + 160);
    EXPECT_EQ(wy, 120);
}

// A camera's script may destroy the camera: the pass looks it up again and draws on without it.
TEST_F(DrawPassTest, ACameraScriptThatDestroysItsCameraIsNotUsedAfterwards) {
    Init(640, 480);
    Enter(1);
    g_LayerScriptHook = [&](VVObjectBase*) {
        EXPECT_EQ(Call("camera_destroy", {Num(g_EventObject)}), "");
    };
    for (const char* setter :
         {"camera_set_update_script", "camera_set_begin_script", "camera_set_end_script"}) {
        SCOPED_TRACE(setter);
        ASSERT_EQ(Call("camera_create_view", {Num(0), Num(0), Num(320), Num(240)}), "");
        const int32_t camera = int32_t(Number());
        ASSERT_EQ(Call("view_set_camera", {Num(0), Num(camera)}), "");
        ASSERT_EQ(Call(setter, {Num(camera), Num(0)}), ""); // scr_hook
        g_LayerLog.clear();
        Run_DrawAll();
        EXPECT_EQ(CameraManager::Find(camera), nullptr);
        EXPECT_EQ(g_LayerLog.back(), "8/75 100011"); // the pass ran to its end
    }
}

// The instances that run layer and camera scripts are held by the runner alone: a collection
// between frames leaves them to the next frame's scripts.
TEST_F(DrawPassTest, LayerAndCameraScriptsKeepTheirInstancesOverACollection) {
    Init(640, 480);
    GC_SetEnabled(true); // as a game loads and runs
    Enter(1);
    ASSERT_EQ(Call("view_get_camera", {Num(0)}), "");
    const double camera = Number();
    ASSERT_EQ(Call("camera_set_begin_script", {Num(camera), Num(0)}), ""); // scr_hook
    ASSERT_EQ(Call("layer_script_begin", {Num(21), Num(0)}), "");
    std::vector<VVObjectBase*> selves;
    g_LayerScriptHook = [&](VVObjectBase* self) { selves.push_back(self); };
    Run_DrawAll();
    const std::vector<VVObjectBase*> first = selves;
    ASSERT_FALSE(first.empty());
    selves.clear();
    GC_CollectAll();
    GC_CollectAll();
    Run_DrawAll();
    EXPECT_EQ(selves, first);
}

// Visible ports that span nothing leave the port scale as it was; the frame is drawn to its end.
TEST_F(DrawPassTest, PortsThatSpanNothingScaleNothing) {
    Init(640, 480);
    Enter(1);
    ASSERT_EQ(Call("view_set_visible", {Num(1), Num(0)}), "");
    ASSERT_EQ(Call("view_set_wport", {Num(0), Num(0)}), "");
    ASSERT_EQ(Call("view_set_hport", {Num(0), Num(0)}), "");
    Run_DrawAll();
    EXPECT_EQ(g_ViewPortScaleX, 1.0f);
    EXPECT_EQ(g_ViewPortScaleY, 1.0f);
    EXPECT_EQ(g_LayerLog.back(), "8/75 100011");
    EXPECT_EQ(GR_FindViewAtWindowPoint(0, 0), -1);
}

// A text item's frame far beyond an int32 is held at its ends where the pass makes whole
// numbers of it.
TEST_F(DrawPassTest, FarTextFramesAreHeldAtTheEndsOfTheIntegerRange) {
    Init(640, 480);
    Enter(0);
    ASSERT_EQ(Call("layer_text_get_id", {Num(9), Text("txt_a")}), "");
    const double text = Number();
    ASSERT_EQ(Call("layer_text_framew", {Num(text), Num(1e12)}), "");
    ASSERT_EQ(Call("layer_text_frameh", {Num(text), Num(-1e12)}), "");
    Run_DrawAll();
    EXPECT_EQ(g_LayerLog.back(), "8/75 100001"); // the pass ran to its end
}

bool SameMatrix(const Matrix& a, const Matrix& b) {
    return std::memcmp(&a, &b, sizeof(Matrix)) == 0;
}

// A surface bound and released in Draw GUI hands the GUI's own view of the window back: its
// viewport, projection, scaled transform and bounds.
TEST_F(DrawPassTest, ASurfaceSetAndResetInDrawGuiGivesBackTheGuiView) {
    Init(640, 480);
    Enter(1);
    ASSERT_EQ(Call("display_set_gui_size", {Num(320), Num(240)}), "");
    struct View {
        Matrix view, projection;
        ViewportRect port;
        ViewBounds bounds;
    } before{}, after{};
    auto take = [](View& v) {
        GR_GetMatrix(MATRIX_VIEW, v.view);
        GR_GetMatrix(MATRIX_PROJECTION, v.projection);
        v.port = g_Viewport;
        v.bounds = g_ViewBounds;
    };
    int32_t surface = -1;
    g_LayerEventHook = [&](VVObjectBase*) {
        if (g_EventNumber != 64 || surface >= 0) return;
        take(before);
        surface = GR_Surface_Create(32, 16, -1, int32_t(SURFACE_FORMAT_RGBA8UNORM));
        ASSERT_TRUE(GR_Surface_SetTarget(0, surface, -1));
        EXPECT_EQ(g_Viewport.width, 32);
        ASSERT_TRUE(GR_Surface_ResetTarget());
        take(after);
    };
    Run_DrawAll();
    ASSERT_GE(surface, 0);
    EXPECT_EQ(before.view.m[0][0], 2.0f); // 320 GUI units over 640 pixels
    EXPECT_TRUE(SameMatrix(after.view, before.view));
    EXPECT_TRUE(SameMatrix(after.projection, before.projection));
    EXPECT_EQ(after.port.width, 640);
    EXPECT_EQ(after.port.height, 480);
    EXPECT_EQ(after.bounds.right, before.bounds.right);
    EXPECT_EQ(after.bounds.bottom, 240.0f);
}

struct TileVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

TEST_F(DrawPassTest, TileQuadsTakeTheirCornersFromMirrorFlipAndRotate) {
    Init(64, 48);
    TextureLoadManager_Create();
    g_TextureLoadManager->async = 0;
    Load(LayerGame_BuildPicture());
    ObjectLists_Build(0);
    Room_Start(0, false);
    gpu.context->draws.clear();
    Run_DrawAll();
    // The first view's tile quads: the top-left, top-right and bottom-left corners of each cell
    // by its position. The page is 24 x 8: tile 1 spans u 1/3..2/3, tile 2 u 2/3..1.
    std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<float, float>>> corners;
    for (const RecDraw& draw : gpu.context->draws) {
        if (draw.stride != sizeof(TileVertex) || !draw.texture0) continue;
        const auto* v = reinterpret_cast<const TileVertex*>(draw.vertices.data());
        for (uint32_t q = 0; q + 6 <= draw.count; q += 6) {
            const auto cell = std::make_pair(int32_t(v[q].x) / 8, int32_t(v[q].y) / 8);
            if (!corners.count(cell))
                corners[cell] = {
                    {v[q].u, v[q].v}, {v[q + 1].u, v[q + 1].v}, {v[q + 2].u, v[q + 2].v}};
        }
        break;
    }
    const float a = 1.0f / 3;
    const float b = 2.0f / 3;
    using Corners = std::vector<std::pair<float, float>>;
    auto at = [&](int32_t column, int32_t row) { return corners[std::make_pair(column, row)]; };
    EXPECT_EQ(at(0, 0), (Corners{{a, 0}, {b, 0}, {a, 1}})); // as it is
    EXPECT_EQ(at(1, 0), (Corners{{1, 0}, {b, 0}, {1, 1}})); // mirrored
    EXPECT_EQ(at(0, 1), (Corners{{b, 1}, {1, 1}, {b, 0}})); // flipped
    EXPECT_EQ(at(2, 0), (Corners{{a, 1}, {a, 0}, {b, 1}})); // rotated
    EXPECT_EQ(at(3, 0), (Corners{{1, 1}, {1, 0}, {b, 1}})); // mirrored, then rotated
    EXPECT_EQ(corners.count(std::make_pair(4, 5)), 0u);     // the empty cell
    delete g_TextureLoadManager;
    g_TextureLoadManager = nullptr;
}

} // namespace
