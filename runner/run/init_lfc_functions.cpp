// The groups of built-in functions in the order they are registered. A group whose module is
// not built yet has no registrar.
#include "runner/run/init_lfc_functions.h"

#include "runner/core/console.h"
#include "runner/data/buffer_builtins.h"
#include "runner/data/ds_functions.h"
#include "runner/data/file_builtins.h"
#include "runner/draw/gpu_state_builtins.h"
#include "runner/draw/graphic_functions.h"
#include "runner/draw/shader_table.h"
#include "runner/layer/layer_builtins.h"
#include "runner/lib/init_functions.h"

namespace {

struct BuiltinGroup {
    const char* progress;
    void (*registrar)();
};

// The drawing built-ins and the layer built-ins share the graphics group.
void InitGraphicGroup() {
    InitGraphicFunctions();
    Layer_RegisterBuiltins();
}

const BuiltinGroup kGroups[] = {
    {"HighScore..", nullptr},
    {"Game..", InitGameFunctions},
    {"Math..", InitMathFunctions},
    {"Graphic..", InitGraphicGroup},
    {"File..", InitFileFunctions},
    {"Resource..", InitResourceFunctions},
    {"Interaction..", nullptr},
    {"3D..", Init3DFunctions},
    {"Particle..", nullptr},
    {"Misc..", InitMiscFunctions},
    {"Time..", InitTimeFunctions},
    {"DS..", InitDSFunctions},
    {"Sound..", nullptr},
    {"Physics..", nullptr},
    {"Gamepad..", nullptr},
    {"Buffers..", InitBufferFunctions},
    {"Networking..", nullptr},
    {"Shaders..", InitShaderFunctions},
    {"Vumo..", nullptr},
    {"Multiplayer..", nullptr},
};

} // namespace

void InitLFCFunctions() {
    for (const BuiltinGroup& group : kGroups) {
        DebugConsole->Output("%s", group.progress);
        if (group.registrar) group.registrar();
    }
    DebugConsole->Output("Fini\n");
}
