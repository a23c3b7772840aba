// The groups of built-in functions in the order they are registered. A group whose module is
// not built yet has no registrar.
#include "runner/run/init_lfc_functions.h"

#include "runner/core/console.h"

namespace {

struct BuiltinGroup {
    const char* progress;
    void (*registrar)();
};

const BuiltinGroup kGroups[] = {
    {"HighScore..", nullptr},   {"Game..", nullptr},        {"Math..", nullptr},
    {"Graphic..", nullptr},     {"File..", nullptr},        {"Resource..", nullptr},
    {"Interaction..", nullptr}, {"3D..", nullptr},          {"Particle..", nullptr},
    {"Misc..", nullptr},        {"Time..", nullptr},        {"DS..", nullptr},
    {"Sound..", nullptr},       {"Physics..", nullptr},     {"Gamepad..", nullptr},
    {"Buffers..", nullptr},     {"Networking..", nullptr},  {"Shaders..", nullptr},
    {"Vumo..", nullptr},        {"Multiplayer..", nullptr},
};

} // namespace

void InitLFCFunctions() {
    for (const BuiltinGroup& group : kGroups) {
        DebugConsole->Output("%s", group.progress);
        if (group.registrar) group.registrar();
    }
    DebugConsole->Output("Fini\n");
}
