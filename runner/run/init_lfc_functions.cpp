// The groups of built-in functions in the order they are registered. A group whose module is
// not built yet has no registrar.
#include "runner/run/init_lfc_functions.h"

#include "runner/core/console.h"
#include "runner/core/high_score.h"
#include "runner/data/buffer_builtins.h"
#include "runner/data/ds_functions.h"
#include "runner/data/file_builtins.h"
#include "runner/draw/window_functions.h"
#include "runner/input/gamepad_functions.h"
#include "runner/input/interaction_functions.h"
#include "runner/lib/init_functions.h"

namespace {

struct BuiltinGroup {
    const char* progress;
    void (*registrar)();
};

const BuiltinGroup kGroups[] = {
    {"HighScore..", HighScore_Load},
    {"Game..", InitGameFunctions},
    {"Math..", InitMathFunctions},
    {"Graphic..", InitWindowFunctions},
    {"File..", InitFileFunctions},
    {"Resource..", InitResourceFunctions},
    {"Interaction..", InitInteractionFunctions},
    {"3D..", nullptr},
    {"Particle..", nullptr},
    {"Misc..", InitMiscFunctions},
    {"Time..", InitTimeFunctions},
    {"DS..", InitDSFunctions},
    {"Sound..", nullptr},
    {"Physics..", nullptr},
    {"Gamepad..", InitGamepadFunctions},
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
