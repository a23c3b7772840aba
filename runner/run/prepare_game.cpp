// Preparing the loaded modules for the first room, one step at a time. A step whose module is
// not built yet has nothing to prepare.
#include "runner/run/game_load.h"

#include "runner/core/console.h"
#include "runner/run/script_table.h"

namespace {

struct PrepareStep {
    const char* progress; // on the start-up console; null for none
    bool (*prepare)();
    const char* failure; // shown when the step fails
};

const PrepareStep kSteps[] = {
    {"Audio_Init()\n", nullptr, nullptr},
    {"Game_Prepare()\n", nullptr, nullptr},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", nullptr, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", nullptr, "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", nullptr, "Failed to compile the actions in the objects."},
    {nullptr, nullptr, "Failed to prepare Sequences"},
};

} // namespace

bool PrepareGame() {
    for (const PrepareStep& step : kSteps) {
        if (step.progress) StartupConsole->Output("%s", step.progress);
        if (step.prepare && !step.prepare()) {
            RunnerConsole->Output("%s\n", step.failure);
            return false;
        }
    }
    StartupConsole->Output("Finished PrepareGame() \n");
    return true;
}
