// Runner_Shutdown: frees every module of the pass, in the order that keeps what a module
// still needs alive until it is freed.
#include "runner/lib/system/gif_builtins.h"
#include "runner/run/startup/runner_entry.h"

#include "platform/window/window.h"
#include "runner/audio/front/audio_front.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/threads/job_manager.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/files/high_score.h"
#include "runner/data/files/temp_directory.h"
#include "runner/debug/link/debug_link.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/pages/background_table.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/lib/time/time_source_manager.h"
#include "runner/motion/paths/motion_grid.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/net/socket_table.h"
#include "runner/particles/particles.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/window/main_window.h"
#include "runner/run/window/wallpaper.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/video/video_player.h"

namespace {

// Tears the game down in one fixed sequence. The job workers go first, then the debug server, the
// sockets and the video, then the game's resources, then the graphics device and the window, and
// the garbage collector last. Runner_Shutdown is the way in: it runs the sequence under a try, so
// a script exception thrown by a step ends the sequence at that step and goes to the
// unhandled-exception handler.
void Shutdown() {
    // The workers finish before anything a job may touch is freed.
    delete g_JobManager;
    // Start-up creates a job manager only when this pointer is null, so clearing it lets a later
    // pass build a new one instead of using the deleted one.
    g_JobManager = nullptr;
    IO_Shutdown();
    Debug_StopServer();
    Network_FreeAllSockets();
    Wallpaper_Reset();
    Profiler_Shutdown();
    // The video's threads post events and draw into buffers: they stop before those go.
    Video_Shutdown();
    // The scores are written before the temporary directory is removed and File_Shutdown is called
    // further down.
    HighScore_Save();
    Function_FreeAll();
    Extension_FreeAll();
    Particles_Shutdown();
    Room_FreeAll();
    CameraManager::Clear();
    Instance_FreeAll();
    Carried_FreeAll();
    LayerPools_Free();
    ObjectLists_Free();
    Sprite_FreeAll();
    Path_FreeAll();
    Grid_FreeAll();
    Font_Shutdown();
    GR_Text_Shutdown();
    Background_Shutdown();
    Directory_RemoveTemp();
    GR_Texture_FreeAll();
    Script_Free();
    Variable_BuiltIn_Clear();
    File_Shutdown();
    TimeLine_Free();
    Code_FreeLinkRecord();
    Audio_Quit();
    GR_Shutdown();
    // The device was initialised on this window, so GR_Shutdown comes before the window is
    // destroyed.
    Window_Destroy();
    OsWindow_Shutdown();
    Gif_FreeAll();
    Buffer_FreeAll();
    TimeSource_FreeAll();
    Sequence_Shutdown();
    GC_Shutdown();
    DS_FreeAll();
    GC_CollectAll();
    // The instances that collection releases leave their objects' lists: the objects go after.
    Object_Free();
    GC_Reset();
    // The collector's thread is stopped only after the final collection and the reset.
    GC_StopThread();
}

} // namespace

void Runner_Shutdown() {
    try {
        Shutdown();
    } catch (VVLFCException& e) {
        // The handler gets the address of the value inside the caught exception, which lives until
        // this block ends.
        Exception_HandleUnhandled(&e.value);
    }
}
