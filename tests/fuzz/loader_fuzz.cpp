// Fuzz target of the loader: both passes over arbitrary bytes must end in a load, a load error
// or a reported script error, never a crash or a read outside the image. Every module the load
// fills is emptied and what it made collected after each input, so no input sees what another
// left.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runner/audio/sounds/audio_chunks.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/variables/code_locals.h"
#include "runner/core/variables/variable_names.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_chunks.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/lib/assets/language_table.h"
#include "runner/lib/assets/tag_store.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/wad_passes.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "runner/run/window/error_display.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/sequence_manager.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every built-in, registered once: the header pass finds them there and adds none.
bool Setup() {
    Fuzz_Start(false);
    Fuzz_StopOnAllocationFailures();
    g_RunnerSettings.headless = true;
    InitLFCFunctions();
    return true;
}

// Puts back everything a load fills, whether it ended or failed half-way: the modules the chunk
// pass empties before it reads, too, so that no input's tables wait for the next input's load.
void Reset() {
    Sprite_Init();
    Path_FreeAll();
    Font_Init();
    Shader_FreeAll();
    Textures_ResetForLoad();
    CameraManager::Clear();
    Audio_FreeSoundChunks();
    AnimCurveManager_Clear();
    SequenceManager_Clear();
    ObjectLists_Free();
    Room_FreeAll();
    Object_Free();
    Script_Free();
    TimeLine_Free();
    Tags_Free();
    Language_Free();
    Code_FreeLinkRecord();
    Header_Reset();
    Variable_FreeNameTables();
    CodeLocals_Clear();
    GameOptions_Reset();
    Error_ResetState();
}

// Both passes over a copy of the bytes; a file that loads has its object lists built, as the
// game's start does.
void Load(const uint8_t* data, size_t size, bool fixFormSize) {
    auto* image = static_cast<uint8_t*>(MM_ALLOC(size + 1, false));
    if (size) std::memcpy(image, data, size);
    image[size] = 0;
    if (fixFormSize) {
        const uint32_t formSize = uint32_t(size - 8);
        std::memcpy(image + 4, &formSize, sizeof formSize);
    }
    try {
        Wad_ReadHeaderChunks(image, uint32_t(size));
        if (Wad_ReadChunks(image, uint32_t(size))) ObjectLists_Build(g_GameHeader.featureMask);
    } catch (const CLoadError&) {
    } catch (VVLFCException& error) {
        // A reader's script error, which start-up reports as an unhandled exception.
        Fuzz_CheckAllocation(error);
    }
    Reset();
}

} // namespace

// The memory manager calls malloc under its lock; a report made inside that call (libFuzzer's
// malloc limit, ASan's size check) would allocate again and wait on the lock for ever. So a
// request above the cap fails instead, the memory manager reports it once the lock is free,
// and the report ends the run. No file of a fuzzed size needs a block near the cap.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static char noMallocLimit[] = "-malloc_limit_mb=1048576";
    args.insert(args.begin() + 1, noMallocLimit);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    return 0;
}

// Each input runs as it is and, so that mutations of length reach the chunks, once more with
// its container size made to match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size > UINT32_MAX) return 0;
    Load(data, size, false);
    if (size >= 8) Load(data, size, true);
    // The script errors raised and the objects a load made are the collector's.
    Fuzz_Collect();
    return 0;
}
