// Cameras: those the rooms' views make at load and at room start, following an instance within
// borders and speeds and the room's edges, and the 2D flag of their matrices.
#include "runner/core/instance.h"
#include "runner/core/instance_id_map.h"
#include "runner/layer/camera_manager.h"
#include "runner/run/game_flow.h"
#include "runner/run/room.h"
#include "runner/run/room_table.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

class CameraTest : public LayerGameTest {};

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

TEST_F(CameraTest, AFollowingCameraKeepsItsTargetWithinTheBorders) {
    Enter(1); // 1000 x 500; 100010 stands at (600, 100)
    const FollowCase cases[] = {
        {"inside the borders", 500, 320, 32, -1, 600, 500},
        {"past the right border", 0, 320, 32, -1, 600, 312},
        {"past the left border", 700, 320, 32, -1, 600, 568},
        {"clamped at the left edge", -600, 640, 32, -1, 100, 0},
        {"border over half the view: centred", 0, 640, 400, -1, 600, 280},
        {"speed 4", 0, 320, 32, 4, 600, 4},
        {"a room narrower than the view", 0, 1200, 32, -1, 600, -200},
    };
    CInstance* target = Instance_FindById(100010);
    Instance_FindById(100011)->SetDeactivated(true); // the object's other instance
    for (const FollowCase& c : cases) {
        CCamera* camera = CameraManager::CreateCamera();
        camera->viewX = c.viewX;
        camera->viewWidth = c.viewWidth;
        camera->viewHeight = 100;
        camera->borderX = c.border;
        camera->speedX = c.speed;
        camera->followTarget = OBJ_DRAWER;
        target->x = c.targetX;
        target->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
        camera->RunUpdate();
        EXPECT_EQ(camera->viewX, c.expectedX) << c.what;
        // The view matrix was rebuilt around the new centre.
        EXPECT_FLOAT_EQ(camera->GetInverseViewProj().m[3][0], c.expectedX + c.viewWidth / 2)
            << c.what;
        CameraManager::Destroy(camera->id);
    }
    // An object whose only instance is deactivated leaves the camera where it is.
    CCamera* camera = CameraManager::CreateCamera();
    camera->viewWidth = 320;
    camera->viewHeight = 100;
    camera->followTarget = OBJ_DRAWER;
    target->SetDeactivated(true);
    camera->RunUpdate();
    EXPECT_EQ(camera->viewX, 0.0f);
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
