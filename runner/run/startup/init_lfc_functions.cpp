// The groups of built-in functions in the order they are registered. A group whose module is
// not built yet has no registrar.
#include "runner/run/startup/init_lfc_functions.h"

#include "runner/audio/front/sound_functions.h"
#include "runner/core/system/console.h"
#include "runner/data/buffers/buffer_builtins.h"
#include "runner/data/ds/ds_builtin_groups.h"
#include "runner/data/files/file_builtins.h"
#include "runner/data/files/high_score.h"
#include "runner/data/json/json_builtins.h"
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/window/window_functions.h"
#include "runner/gfx/vertex/vertex_builtins.h"
#include "runner/input/gamepad_functions.h"
#include "runner/input/interaction_functions.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/lib/digest/ds_map_secure.h"
#include "runner/lib/system/file_system_builtins.h"
#include "runner/lib/system/init_functions.h"
#include "runner/motion/physics/physics_builtins.h"
#include "runner/net/network_builtins.h"
#include "runner/particles/particles.h"
#include "runner/rollback/rollback_builtins.h"
#include "runner/run/window/wallpaper.h"

namespace {

// Registers the built-in functions by walking one constant table from top to bottom. Each entry
// pairs a progress text with a registrar that takes nothing and returns nothing, so a failure
// cannot be reported back to the loop. Subjects that need several registrars are folded into one
// entry by a small wrapper: some wrappers are private to the table, while those for files, data
// structures and buffers can also be called from outside. InitLFCFunctions is the entry point and
// keeps no state of its own.
struct BuiltinGroup {
    const char* progress;
    void (*registrar)();
};

// The drawing, layer and window built-ins share the graphics group.
void InitGraphicGroup() {
    InitGraphicFunctions();
    Layer_RegisterBuiltins();
    InitWindowFunctions();
}

void InitMultiplayerGroup() {
    Rollback_RegisterFunctions();
    Wallpaper_AddRows();
}

void InitVumoGroup() {
    InitVumoFunctions();
    InitWin8Functions();
}

// Row order is call order, so moving a row moves its whole group. The file, DS and buffer
// registrars are defined further down; their declarations in the header let the table name them
// here.
const BuiltinGroup kGroups[] = {
    {"HighScore..", HighScore_Load},
    {"Game..", InitGameFunctions},
    {"Math..", InitMathFunctions},
    {"Graphic..", InitGraphicGroup},
    {"File..", InitFileFunctions},
    {"Resource..", InitResourceFunctions},
    {"Interaction..", InitInteractionFunctions},
    {"3D..", Init3DFunctions},
    {"Particle..", InitParticleFunctions},
    {"Misc..", InitMiscFunctions},
    {"Time..", InitTimeFunctions},
    {"DS..", InitDSFunctions},
    {"Sound..", InitSoundFunctions},
    {"Physics..", InitPhysicsFunctions},
    {"Gamepad..", InitGamepadFunctions},
    {"Buffers..", InitBufferFunctions},
    {"Networking..", Networking_RegisterFunctions},
    {"Shaders..", InitShaderFunctions},
    {"Vumo..", InitVumoGroup},
    {"Multiplayer..", InitMultiplayerGroup},
};

} // namespace

void InitFileFunctions() {
    FileTextBuiltins_Register();
    FileBinBuiltins_Register();
    FileSystemBuiltins_AddRows();
    IniBuiltins_Register();
    JsonBuiltins_Register();
    ZipBuiltins_Register();
    HttpBuiltins_Register();
}

void InitDSFunctions() {
    DsShared_AddBuiltins();
    DsStack_AddBuiltins();
    DsQueue_AddBuiltins();
    DsList_AddBuiltins();
    DsMap_AddBuiltins();
    DsSecure_AddBuiltins();
    DsPriority_AddBuiltins();
    DsGrid_AddBuiltins();
}

void InitBufferFunctions() {
    BufferBuiltins_Init();
    BufferSurfaceBuiltins_AddRows();
    BufferVertexBuiltins_AddRows();
}

void InitLFCFunctions() {
    for (const BuiltinGroup& group : kGroups) {
        // The text goes out before the call, so when a registrar does not come back, the last text
        // on the console names its group. The texts hold no line break and run together on one
        // line until "Fini" ends it.
        DebugConsole->Output("%s", group.progress);
        // An entry with a null registrar still shows its progress text and then registers nothing.
        if (group.registrar) group.registrar();
    }
    DebugConsole->Output("Fini\n");
}
