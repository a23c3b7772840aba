// The groups of built-in functions in the order they are registered. A group whose module is
// not built yet has no registrar.
#include "runner/run/init_lfc_functions.h"

#include "runner/core/console.h"
#include "runner/data/buffer_builtins.h"
#include "runner/data/ds_functions.h"
#include "runner/data/file_builtins.h"
#include "runner/layer/layer_builtins.h"
#include "runner/lib/init_functions.h"

namespace {

struct BuiltinGroup {
    const char* progress;
    void (*registrar)();
};

const BuiltinGroup kGroups[] = {
    {"HighScore..", nullptr},
    {"Game..", InitGameFunctions},
    {"Math..", InitMathFunctions},
    {"Graphic..", Layer_RegisterBuiltins},
    {"File..", InitFileFunctions},
    {"Resource..", InitResourceFunctions},
    {"Interaction..", nullptr},
    {"3D..", nullptr},
    {"Particle..", nullptr},
    {"Misc..", InitMiscFunctions},
    {"Time..", InitTimeFunctions},
    {"DS..", InitDSFunctions},
    {"Sound..", nullptr},
    {"Physics..", nullptr},
    {"Gamepad..", nullptr},
    {"Buffers..", InitBufferFunctions},
    {"Networking..", nullptr},
    {"Shaders..", nullptr},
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
