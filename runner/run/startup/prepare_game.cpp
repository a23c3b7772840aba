// Preparing the loaded modules for the first room, one step at a time. A step whose module is
// not built yet has nothing to prepare.
#include "runner/run/loader/game_load.h"

#include "runner/audio/front/audio_front.h"
#include "runner/code/compiled/script_table.h"
#include "runner/core/system/console.h"
#include "runner/input/gamepad_slots.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/window/show_message.h"
#include "runner/sequence/sequence_events.h"

namespace {

struct PrepareStep {
    const char* progress; // on the start-up console; null for none
    bool (*prepare)();
    const char* failure; // shown when the step fails
};

const PrepareStep kSteps[] = {
    {"Audio_Init()\n", [] { return Audio_SetupHostHooks(), true; }, nullptr},
    {nullptr, [] { return XInput_Load(), true; }, nullptr},
    {"Game_Prepare()\n", [] { return Game_Prepare(), true; }, nullptr},
    {"Script_Prepare() \n", Script_Prepare, "Failed to compile the scripts."},
    {"TimeLine_Prepare() \n", TimeLine_Prepare, "Failed to compile the actions in the time lines."},
    {"Object_Prepare() \n", [] { return Object_Prepare(), true; },
     "Failed to compile the actions in the objects."},
    {"Room_Prepare() \n", Room_Prepare, "Failed to compile the actions in the objects."},
    {nullptr, Sequence_Prepare, "Failed to prepare Sequences"},
};

} // namespace

bool PrepareGame() {
    for (const PrepareStep& step : kSteps) {
        if (step.progress) StartupConsole->Output("%s", step.progress);
        if (step.prepare && !step.prepare()) {
            ShowMessage(step.failure);
            return false;
        }
    }
    StartupConsole->Output("Finished PrepareGame() \n");
    return true;
}
