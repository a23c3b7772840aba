// The groups of built-in functions in the order they are registered. A group whose module is
// not built yet has no registrar.
#include "runner/run/init_lfc_functions.h"

#include "runner/audio/sound_functions.h"
#include "runner/core/console.h"
#include "runner/core/high_score.h"
#include "runner/data/buffer_builtins.h"
#include "runner/data/ds_functions.h"
#include "runner/data/file_builtins.h"
#include "runner/draw/gpu_state_builtins.h"
#include "runner/draw/graphic_functions.h"
#include "runner/draw/shader_table.h"
#include "runner/layer/layer_builtins.h"
#include "runner/draw/window_functions.h"
#include "runner/input/gamepad_functions.h"
#include "runner/input/interaction_functions.h"
#include "runner/lib/init_functions.h"
#include "runner/run/wallpaper.h"

namespace {

// Registers the built-in functions by walking one table from top to bottom. For each entry the
// label goes to the debug console first and the registrar runs after it, so the last label printed
// names the group being registered.
struct BuiltinGroup {
    const char* progress;
    void (*registrar)();
};

// The drawing, layer and window built-ins share the graphics group.
void InitGraphicGroup() {
    // A table entry holds a single function pointer, so registrars that share a label are wrapped
    // in one function.
    InitGraphicFunctions();
    Layer_RegisterBuiltins();
    InitWindowFunctions();
}

void InitVumoGroup() {
    InitVumoFunctions();
    InitWin8Functions();
}

// Order matters here, as this is the order of the calls. Labels need not match their function: the
// last entry runs Wallpaper_AddRows.
const BuiltinGroup kGroups[] = {
    {"HighScore..", HighScore_Load},
    {"Game..", InitGameFunctions},
    {"Math..", InitMathFunctions},
    {"Graphic..", InitGraphicGroup},
    {"File..", InitFileFunctions},
    {"Resource..", InitResourceFunctions},
    {"Interaction..", InitInteractionFunctions},
    {"3D..", Init3DFunctions},
    {"Particle..", nullptr},
    {"Misc..", InitMiscFunctions},
    {"Time..", InitTimeFunctions},
    {"DS..", InitDSFunctions},
    {"Sound..", InitSoundFunctions},
    {"Physics..", nullptr},
    {"Gamepad..", InitGamepadFunctions},
    {"Buffers..", InitBufferFunctions},
    {"Networking..", nullptr},
    {"Shaders..", InitShaderFunctions},
    {"Vumo..", InitVumoGroup},
    {"Multiplayer..", Wallpaper_AddRows},
};

} // namespace

void InitLFCFunctions() {
    for (const BuiltinGroup& group : kGroups) {
        // The label is passed as an argument, not as the format, so a percent sign in it would
        // print as it is.
        DebugConsole->Output("%s", group.progress);
        // A null registrar is skipped, though its label has already been printed.
        if (group.registrar) group.registrar();
    }
    DebugConsole->Output("Fini\n");
}
