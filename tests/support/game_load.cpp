// Loading and unloading a test game through the runner's two passes.
#include "tests/support/game_load.h"

#include <cstring>

#include "runner/code/compiled/script_table.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/variables/code_locals.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/core/variables/variable_names.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/wad_passes.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room_table.h"

bool TestGame_Load(const std::vector<uint8_t>& file, CodeLinkFill fill) {
    // The runner builds the built-in variable table before it loads, so names such as `x` bind
    // to their built-in rows.
    Variable_BuiltIn_Init();
    CodeLink_SetFill(fill);
    CodeLink_Allocate();
    // The loader takes the image followed by one zero byte.
    auto* image = static_cast<uint8_t*>(MM_ALLOC(file.size() + 1, false));
    if (!file.empty()) std::memcpy(image, file.data(), file.size());
    image[file.size()] = 0;
    const auto size = static_cast<uint32_t>(file.size());
    Wad_ReadHeaderChunks(image, size);
    return Wad_ReadChunks(image, size);
}

int32_t TestGame_FillWithoutCode(CodeLinkRecord*) {
    return 0;
}

void TestGame_FreeRooms() {
    Run_FreeLiveRooms();
    Room_FreeAll();
    Carried_FreeAll();
    Instance_FreeAll();
    ObjectLists_Free();
    CameraManager::Clear();
}

void TestGame_Unload() {
    // Scripts, timelines and objects name texts of the image: they go first.
    Script_Free();
    TimeLine_Free();
    Room_FreeAll();
    CameraManager::Clear();
    Object_Free();
    Code_FreeLinkRecord();
    CodeLink_SetFill(nullptr);
    Header_Reset();
    CodeLocals_Clear();
    Variable_FreeNameTables();
    Variable_BuiltIn_Clear();
}
