// Fuzz target of the newer chunks: the first byte picks a chunk of the writer-built file
// (sprites with vector and skeleton bodies, sequences, particle emitters and systems, paths),
// the rest of the input becomes that chunk's body, and both loader passes read the patched
// file; one more pick reads the rest as the plain skeleton texts of the file form (the JSON,
// a zero byte, the atlas). A load must end in a load, a load error or a reported script error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/code/compiled/script_table.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/variables/code_locals.h"
#include "runner/core/variables/variable_names.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/lib/assets/language_table.h"
#include "runner/lib/assets/tag_store.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/particles/particles.h"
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
#include "runner/sequence/skeleton_sprite.h"
#include "tests/fuzz/chunks_world.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Setup() {
    Fuzz_Start(false);
    Fuzz_StopOnAllocationFailures();
    g_RunnerSettings.headless = true;
    g_RunnerSettings.noAudio = true;
    InitLFCFunctions();
    ChunksWorld_File();
    return true;
}

// Puts back everything a load fills, whether it ended or failed half-way.
void Reset() {
    ObjectLists_Free();
    Room_FreeAll();
    Object_Free();
    Script_Free();
    TimeLine_Free();
    Sprite_FreeAll();
    Path_FreeAll();
    SequenceManager_Clear();
    AnimCurveManager_Clear();
    Particles_Init();
    GR_Texture_FreeAll();
    Tags_Free();
    Language_Free();
    Code_FreeLinkRecord();
    Header_Reset();
    Variable_FreeNameTables();
    CodeLocals_Clear();
    GameOptions_Reset();
    Error_ResetState();
}

void Load(const std::vector<uint8_t>& file) {
    auto* image = static_cast<uint8_t*>(MM_ALLOC(file.size() + 1, false));
    std::memcpy(image, file.data(), file.size());
    image[file.size()] = 0;
    try {
        Wad_ReadHeaderChunks(image, uint32_t(file.size()));
        if (Wad_ReadChunks(image, uint32_t(file.size())))
            ObjectLists_Build(g_GameHeader.featureMask);
    } catch (const CLoadError&) {
    } catch (VVLFCException& error) {
        Fuzz_CheckAllocation(error);
    }
    Reset();
}

void ReadSkeletonTexts(const uint8_t* data, size_t size) {
    const auto* text = reinterpret_cast<const char*>(data);
    const void* zero = size ? std::memchr(text, 0, size) : nullptr;
    const size_t split = zero ? size_t(static_cast<const char*>(zero) - text) : size;
    const std::string json(text, split);
    const std::string atlas = split < size ? std::string(text + split + 1, size - split - 1) : "";
    CSkeletonSprite skeleton;
    skeleton.LoadTexts(json, atlas, {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    if (size == 0 || size > (64u << 20)) return 0;
    const size_t selector = data[0] % (kChunksWorldTagCount + 1);
    if (selector == kChunksWorldTagCount)
        ReadSkeletonTexts(data + 1, size - 1);
    else
        Load(ChunksWorld_Patch(selector, data + 1, size - 1));
    // The tracks' property objects and the rest of what a load made are the collector's.
    Fuzz_Collect();
    return 0;
}
