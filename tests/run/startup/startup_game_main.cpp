// A runner linked with a tiny compiled game: its link record names two variables and two
// functions, and its one event (a Step event) queues a main-thread job and prints the random
// generator's seed and first draw on the first frame, prints the view ports recorded at the
// start of each pass, and ends the game on the third, recording one. After the
// run it prints what the names were bound to, the frames run, the game speed, whether the job
// ran, the steps of all passes and what the shut-down left, and ends with the run's exit code.
#include <cstdio>

#include "runner/code/compiled/code_entry.h"
#include "runner/core/system/code_link.h"
#include "runner/core/threads/job_manager.h"
#include "runner/core/util/random.h"
#include "runner/data/files/temp_directory.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/startup/runner_entry.h"

namespace {

NameRef v_points{"points", 0};
NameRef v_own{"own_counter", 100001};
NameRef f_global{"@@Global@@", 0};
NameRef f_missing{"no_such_builtin", 0};

bool g_jobRan = false;
int32_t g_steps = 0;

void MarkJobRan(void*) {
    g_jobRan = true;
}

void EndOnTheThirdStep(VVObjectBase*, VVObjectBase*) {
    const int32_t steps = ++g_steps;
    if (steps == 1 && g_JobManager)
        g_JobManager->AddJob(MarkJobRan, nullptr, nullptr, -1, nullptr, 0, true);
    if (steps == 1) {
        std::printf("temp folder %s\n", Directory_GetTemp() ? "made" : "missing");
        RandomState state;
        Random_SaveState(&state);
        std::printf("random seed=%u draw=%u\n", state.seed, Random_Next32());
    }
    // Each pass starts with no view port recorded, whatever the pass before left.
    if (steps % 3 == 1) std::printf("view ports=%d\n", ViewPort_ActiveCount());
    // Every pass of the restart loop ends on its third step, leaving a view port behind.
    if (steps % 3 == 0) {
        ViewPort_Record(0, 0, 0, 64, 64, 0, 0, 64, 64, 0, -1, -1);
        PendingRoom = PENDING_ROOM_END_GAME;
    }
}

CodeEntry g_codeEntries[] = {{"lfc_Object_obj_end_Step_0", {.event = EndOnTheThirdStep}, nullptr}};

NameRef* g_variableRefs[] = {&v_points, &v_own, nullptr};
NameRef* g_functionRefs[] = {&f_global, &f_missing, nullptr};

int32_t Fill(CodeLinkRecord* record) {
    record->variableNameTableSize = 1;
    record->userVariableTableSize = 2;
    record->variableRefs = g_variableRefs;
    record->functionRefs = g_functionRefs;
    record->codeEntries = g_codeEntries;
    record->codeEntryCount = 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int32_t code = WinMain(argc, argv, Fill);
    std::printf("bound points=%d own_counter=%d @@Global@@=%d no_such_builtin=%d\n",
                v_points.index, v_own.index, f_global.index, f_missing.index);
    std::printf("frames=%llu rate=%g\n", static_cast<unsigned long long>(g_FrameCounter),
                g_FrameClock.GetRate());
    std::printf("job ran=%d\n", g_jobRan ? 1 : 0);
    std::printf("steps=%d\n", g_steps);
    std::printf("left rooms=%d timelines=%d carried=%zu job manager=%d\n", Room_Number(),
                TimeLine_Number(), g_CarriedInstances.size(), g_JobManager ? 1 : 0);
    return code;
}
