// Cameras: those the rooms' views make at load and at room start, a view's camera following an
// instance within borders and speeds and the room's edges, and the 2D flag of their matrices.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/lib/game/instance_builtins.h"
#include "runner/run/frame/frame.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

class CameraTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        InstanceBuiltins_AddRows();
    }
};

TEST_F(CameraTest, ViewsMakeCamerasAtLoadAndRoomsDuplicateThem) {
    Enter(1);
    // The default camera first, then one per view of the data file.
    EXPECT_EQ(g_DefaultCameraId, 0);
    EXPECT_EQ(Room_Data(1)->views[0].cameraId, 1);
    EXPECT_EQ(Room_Data(1)->views[1].cameraId, 2);
    const CCamera* loaded = CameraManager::Find(2);
    EXPECT_EQ(loaded->viewX, 500.0f);
    EXPECT_EQ(loaded->viewWidth, 320.0f);
    EXPECT_EQ(loaded->speedX, -1.0f);
    EXPECT_FALSE(loaded->rebuildPending); // built at once
    const int32_t live = Run_CurrentRoom->views[1].cameraId;
    CCamera* copy = CameraManager::Find(live);
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(live, 2);
    EXPECT_TRUE(copy->roomOwned);
    EXPECT_EQ(copy->viewX, 500.0f);
    Room_End(false);
    EXPECT_EQ(CameraManager::Find(live), nullptr); // the room's own cameras go with it
    EXPECT_NE(CameraManager::Find(2), nullptr);
}

struct FollowCase {
    const char* what;
    float viewX, viewWidth, border, speed, targetX, expectedX;
};

// The views' cameras follow their targets when the views are updated, as every frame's draw
// pass does; the framing comes from the room's view entry, then from the camera built-ins.
TEST_F(CameraTest, AViewsCameraKeepsItsTargetWithinTheBorders) {
    Enter(4); // 1000 x 500; view 0 (0, 0, 320, 100) follows obj_drawer, 100030 at (600, 100)
    const int32_t camera = Run_CurrentRoom->views[0].cameraId;
    auto viewX = [&] {
        EXPECT_EQ(Call("camera_get_view_x", {Num(camera)}), "");
        return Number();
    };
    Run_UpdateViews();
    EXPECT_EQ(viewX(), 600 + 32 - 320); // past the right border
    const FollowCase cases[] = {
        {"inside the borders", 500, 320, 32, -1, 600, 500},
        {"past the right border", 0, 320, 32, -1, 600, 312},
        {"past the left border", 700, 320, 32, -1, 600, 568},
        {"clamped at the left edge", -600, 640, 32, -1, 100, 0},
        {"border over half the view: centred", 0, 640, 400, -1, 600, 280},
        {"speed 4", 0, 320, 32, 4, 600, 4},
        {"a room narrower than the view", 0, 1200, 32, -1, 600, -200},
    };
    CInstance* target = Instance_FindById(100030);
    for (const FollowCase& c : cases) {
        ASSERT_EQ(Call("camera_set_view_pos", {Num(camera), Num(c.viewX), Num(0)}), "");
        ASSERT_EQ(Call("camera_set_view_size", {Num(camera), Num(c.viewWidth), Num(100)}), "");
        ASSERT_EQ(Call("camera_set_view_border", {Num(camera), Num(c.border), Num(32)}), "");
        ASSERT_EQ(Call("camera_set_view_speed", {Num(camera), Num(c.speed), Num(-1)}), "");
        target->SetPosition(c.targetX, 100);
        Run_UpdateViews();
        EXPECT_EQ(viewX(), c.expectedX) << c.what;
        // The view matrix was rebuilt around the new centre.
        EXPECT_FLOAT_EQ(CameraManager::Find(camera)->GetInverseViewProj().m[3][0],
                        c.expectedX + c.viewWidth / 2)
            << c.what;
    }
    // An object whose only instance is deactivated leaves the camera where it is.
    ASSERT_EQ(Call("camera_set_view_pos", {Num(camera), Num(0), Num(0)}), "");
    ASSERT_EQ(Call("instance_deactivate_object", {Num(100030)}), "");
    Run_ApplyDeferredChanges();
    Run_UpdateViews();
    EXPECT_EQ(viewX(), 0);
}

TEST_F(CameraTest, APerspectiveProjectionIsNot2D) {
    Enter(1);
    CCamera* camera = CameraManager::CreateCamera();
    camera->viewWidth = 640;
    camera->viewHeight = 480;
    camera->LookAt(320, 240);
    EXPECT_TRUE(camera->Is2D());
    Matrix perspective;
    Matrix_BuildPerspective(perspective, 1, -0.75f, 1, 32000);
    camera->SetProjectionMatrix(perspective);
    EXPECT_FALSE(camera->Is2D());
    // Destroying the active camera leaves none active.
    CameraManager::SetActive(camera->id);
    CameraManager::Destroy(camera->id);
    EXPECT_EQ(CameraManager::GetActive(), nullptr);
}

} // namespace
