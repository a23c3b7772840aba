// The real-device layer tests' fixture.
#include "tests/layer/layer_gl_fixture.h"

#include "runner/code/builtin_registry.h"
#include "runner/core/gc_thread.h"
#include "runner/core/instance_id_map.h"
#include "runner/draw/shader_table.h"
#include "runner/draw/sprite.h"
#include "runner/draw/surface_table.h"
#include "runner/gfx/texture_load_manager.h"
#include "runner/gfx/texture_table.h"
#include "runner/layer/application_surface.h"
#include "runner/layer/camera_manager.h"
#include "runner/layer/draw_gui.h"
#include "runner/layer/layer.h"
#include "runner/layer/view_ports.h"
#include "runner/run/carried_instances.h"
#include "runner/run/frame_tick.h"
#include "runner/run/game_flow.h"
#include "runner/run/loader_state.h"
#include "runner/run/object_lists.h"
#include "runner/run/room.h"
#include "runner/run/room_table.h"
#include "runner/run/run_state.h"
#include "tests/support/game_load.h"

void LayerGlTest::SetUp() {
    GlDeviceTest::SetUp();
    TextureLoadManager_Create();
    g_TextureLoadManager->async = 0;
    ApplicationSurface_Reset();
    ViewPort_ResetAll();
    PendingRoom = PENDING_ROOM_NONE;
    Run_GameRunning = true;
    // Another test's cursor sprite would be drawn over the room.
    g_RunState.cursorSprite = -1;
}

void LayerGlTest::TearDown() {
    FreeGame();
    Function_FreeAll();
    g_RunState.cursorSprite = -1;
    ApplicationSurface_Reset();
    g_GuiSettings = GuiSettings{};
    PendingRoom = PENDING_ROOM_NONE;
    GlDeviceTest::TearDown();
}

void LayerGlTest::FreeGame() {
    Run_FreeLiveRooms();
    Room_FreeAll();
    Carried_FreeAll();
    Instance_FreeAll();
    ObjectLists_Free();
    CameraManager::Clear();
    GR_Surface_FreeAll();
    Sprite_FreeAll();
    Shader_FreeAll();
    // Page images lie in the game image: the textures go while it is still loaded.
    GR_Texture_FreeAll();
    TestGame_Unload();
    GC_Shutdown(); // the global object and the prototypes, as at shut-down
    Loader_ForgetImage();
    delete g_TextureLoadManager;
    g_TextureLoadManager = nullptr;
    LayerPools_Free();
}
