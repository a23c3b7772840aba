// Runner_Shutdown: frees every module of the pass, in the order that keeps what a module
// still needs alive until it is freed.
#include "runner/lib/gif_builtins.h"
#include "runner/run/runner_entry.h"

#include "platform/window/window.h"
#include "runner/audio/audio_front.h"
#include "runner/code/builtin_registry.h"
#include "runner/code/exception_unhandled.h"
#include "runner/code/extension_records.h"
#include "runner/code/script_exception.h"
#include "runner/core/gc_thread.h"
#include "runner/core/high_score.h"
#include "runner/core/instance_id_map.h"
#include "runner/core/job_manager.h"
#include "runner/core/temp_directory.h"
#include "runner/core/variable_builtin.h"
#include "runner/data/async_request.h"
#include "runner/data/buffer_table.h"
#include "runner/data/ds_functions.h"
#include "runner/draw/sprite.h"
#include "runner/gfx/background_table.h"
#include "runner/gfx/display_device.h"
#include "runner/gfx/texture_table.h"
#include "runner/input/io_state.h"
#include "runner/layer/camera_manager.h"
#include "runner/layer/layer.h"
#include "runner/lib/time_source_manager.h"
#include "runner/run/carried_instances.h"
#include "runner/run/game_load.h"
#include "runner/run/main_window.h"
#include "runner/run/object_lists.h"
#include "runner/run/object_table.h"
#include "runner/run/profiler.h"
#include "runner/run/room_table.h"
#include "runner/run/script_table.h"
#include "runner/run/timeline_table.h"
#include "runner/run/wallpaper.h"
#include "runner/video/video_player.h"

namespace {

void Shutdown() {
    // The workers finish before anything a job may touch is freed.
    delete g_JobManager;
    g_JobManager = nullptr;
    IO_Shutdown();
    Wallpaper_Reset();
    Profiler_Shutdown();
    // The video's threads post events and draw into buffers: they stop before those go.
    Video_Shutdown();
    HighScore_Save();
    Function_FreeAll();
    Extension_FreeAll();
    Room_FreeAll();
    CameraManager::Clear();
    Instance_FreeAll();
    Carried_FreeAll();
    LayerPools_Free();
    ObjectLists_Free();
    Sprite_FreeAll();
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
    Window_Destroy();
    OsWindow_Shutdown();
    Gif_FreeAll();
    Buffer_FreeAll();
    TimeSource_FreeAll();
    GC_Shutdown();
    DS_FreeAll();
    GC_CollectAll();
    // The instances that collection releases leave their objects' lists: the objects go after.
    Object_Free();
    GC_Reset();
}

} // namespace

void Runner_Shutdown() {
    try {
        Shutdown();
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
}
