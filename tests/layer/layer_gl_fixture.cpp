// The real-device layer tests' fixture.
#include "tests/layer/layer_gl_fixture.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/layer/pass/draw_gui.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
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
    TestGame_FreeRooms();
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
