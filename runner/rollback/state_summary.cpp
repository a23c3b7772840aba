// The printed summary of a saved frame: frame, room, instances, inputs and random state.
#include <string>

#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/util/random.h"
#include "runner/rollback/game_state.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_listener.h"
#include "runner/run/objects/object_table.h"

// Prints a saved frame in readable form, reading it strictly front to back: frame and room,
// instances, one byte for each input, then the random state. The instances are made detached, just
// to be listed, and deleted again on both ways out.
void Rollback_StateSummary(const uint8_t* state, int32_t size) {
    CStateReader in(state, size_t(size));
    const uint64_t frame = in.U64();
    const int32_t room = in.S32();
    RunnerConsole->Output("** state summary **\n");
    RunnerConsole->Output("current frame: %d, current room: %d\n", int32_t(frame), room);
    RunnerConsole->Output("size: %d bytes\n\n", size);
    std::vector<CInstance*> instances;
    const bool whole = Rollback_ReadInstancesDetached(in, &instances);
    // The inputs start where the instances end, so after a failed read there is no known place to
    // go on from.
    if (!whole) {
        Rollback_DeleteDetached(instances);
        return;
    }
    RunnerConsole->Output("number of instances: %d\n", int32_t(instances.size()));
    for (CInstance* i : instances)
        RunnerConsole->Output("- %s, x: %4f, y: %4f\n", Object_GetName(i->object_index),
                              double(i->x), double(i->y));
    RunnerConsole->Output("\n");
    Rollback_DeleteDetached(instances);
    std::string line = "\ninput data:\n";
    // The number of input bytes comes from the running game, not from the state; it must equal the
    // number saved, or the random state is read from the wrong place.
    for (size_t n = 0; n < g_RollbackInputs.lastFrame.size(); ++n) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", in.U8());
        line += hex;
    }
    RunnerConsole->Output("%s\n", line.c_str());
    RandomState random{};
    in.Bytes(&random, sizeof random);
    RunnerConsole->Output("random state:\n");
    RunnerConsole->Output("seed: %d\n", int32_t(random.seed));
    RunnerConsole->Output("index: %d\n", int32_t(random.index));
    std::string words = "state: ";
    for (uint32_t w : random.state) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04x ", w);
        words += hex;
    }
    RunnerConsole->Output("%s\n", words.c_str());
}
