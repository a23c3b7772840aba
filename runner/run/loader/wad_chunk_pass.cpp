// The chunk pass: the modules emptied, then every chunk to its reader by the chunk table, with
// the global object made first and the compiled game's names bound last. Objects made meanwhile
// live in generation 4.
#include "runner/audio/sounds/audio_chunks.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/system/console.h"
#include "runner/draw/fonts/font_sdf.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_chunks.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/chunk_table.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/loader/wad_chunk.h"
#include "runner/run/loader/wad_passes.h"
#include "runner/run/objects/global_object_create.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/scripts/name_binding.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/sequence_manager.h"

namespace {

constexpr int32_t kLoadGeneration = 4;

// The modules that the chunks fill, emptied in this order before they are read, so that a
// second game of the same process starts from none of the first one's.
void (*const kModuleResets[])() = {
    Sprite_Init,    Path_FreeAll, Script_Init,       TimeLine_Init,
    Object_Free,    Room_Init,    GameOptions_Reset, CameraManager::Clear,
    Font_Init,      Shader_FreeAll, Textures_ResetForLoad, Draw_SetDefaultCamera,
    Audio_FreeSoundChunks, AnimCurveManager_Clear, SequenceManager_Clear,
};

// New objects go to the load generation until the pass ends, however it ends.
class CLoadGenerationScope {
  public:
    CLoadGenerationScope() { GC_SetAllocationGeneration(kLoadGeneration); }
    ~CLoadGenerationScope() { GC_SetAllocationGeneration(0); }
    CLoadGenerationScope(const CLoadGenerationScope&) = delete;
    CLoadGenerationScope& operator=(const CLoadGenerationScope&) = delete;
};

// Hands one chunk to its reader; false for a tag the table does not list.
bool ReadChunk(const CWadChunk& chunk) {
    DebugConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", chunk.Name(), chunk.Size(),
                         double(float(chunk.Size()) * 0x1p-20f));
    if (chunk.Size() == 0) return true;
    const ChunkTableRow* row = ChunkTable_Find(chunk.Tag());
    if (!row) {
        RunnerConsole->Output("unknown Chunk %s:%d\n", chunk.Name(), int32_t(chunk.Tag()));
        return false;
    }
    if (row->reader) row->reader(chunk);
    return true;
}

} // namespace

bool Wad_ReadChunks(uint8_t* image, uint32_t size) {
    DebugConsole->Output("initialise everything! %p, %u\n", static_cast<void*>(image), size);
    for (void (*reset)() : kModuleResets)
        reset();
    if (image && image != g_Loader.image.start) Loader_SetImage(image, size);
    Code_BindGlobalNames();
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i)
        g_GCGenerations[i].number = i;
    CLoadGenerationScope generation;
    const int32_t users = g_Loader.userVariableCount;
    Wad_CreateGlobalObject(users > g_Loader.globalVariableCount ? users
                                                                : g_Loader.globalVariableCount);
    GC_StartThread();
    if (!image) return false;

    bool result = true;
    for (const CWadChunk& chunk : Wad_ListChunks(&g_Loader.image))
        result = ReadChunk(chunk) && result;
    Font_InitSDFShaders();
    Code_BindLinkRecord();
    return result;
}
