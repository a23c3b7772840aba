// One update pass of a room of n instances whose object has a compiled Step event that moves
// the instance one pixel right (x = x + 1 through the variable slot, as game code does).
#include <benchmark/benchmark.h>

#include <vector>

#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/events/event.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "tests/run/e2e/e2e_game_code.h"

namespace {

// The index stays -1 until StepRoom's constructor looks the slot up, so StepRight relies on a
// StepRoom having been built first.
NameRef v_x{"x", -1};

void StepRight(VVObjectBase* self, VVObjectBase*) {
    Game_Set(self, v_x, Game_Get(self, v_x) + 1.0);
}

CodeEntry g_entries[] = {{"lfc_Object_obj_stepper_Step_0", {.event = StepRight}, nullptr}};

// Sets up the global state an update pass reads (code link, object table, object lists, current
// room) and clears it again on destruction, so only one may exist at a time.
class StepRoom {
  public:
    explicit StepRoom(int32_t n) {
        Variable_BuiltIn_Init();
        v_x.index = Variable_BuiltIn_Find("x");
        g_CodeLink.codeEntries = g_entries;
        g_CodeLink.codeEntryCount = 1;
        auto* o = new CObject(0, "obj_stepper");
        o->events.InsertPtr(Event_Key(EVENT_STEP, STEP_NORMAL), new CEvent(new CCode(0, 1), 0));
        Object_Table().Insert(0, o);
        ObjectLists_Build(0);
        Run_SetCurrentRoom(&m_room);
        for (int32_t k = 0; k < n; ++k) {
            // Placed in rows of 100, one pixel apart: k = 250 lands at x 50, y 2. Ids run up from
            // 100001.
            auto* i = new CInstance(float(k % 100), float(k / 100), 100001 + k, 0, true);
            i->createdPass = Run_EventStamp;
            m_room.active.Append(i);
            m_instances.push_back(i);
        }
    }
    ~StepRoom() {
        // Each instance leaves the room's list before it is deleted, so the list never points at
        // freed memory.
        for (CInstance* i : m_instances) {
            m_room.active.Unlink(i);
            delete i;
        }
        // m_room is destroyed after this body ends, so the global pointer to it has to go first.
        Run_SetCurrentRoom(nullptr);
        ObjectLists_Free();
        Object_Free();
        g_CodeLink.codeEntries = nullptr;
        g_CodeLink.codeEntryCount = 0;
    }
    // A copy would delete the same instances a second time.
    StepRoom(const StepRoom&) = delete;
    StepRoom& operator=(const StepRoom&) = delete;

    // Needs n of at least 1, as front() on an empty vector is undefined.
    float FirstX() const { return m_instances.front()->x; }

  private:
    CRoom m_room;
    std::vector<CInstance*> m_instances;
};

void BM_UpdatePassCompiledStep(benchmark::State& state) {
    StepRoom room(static_cast<int32_t>(state.range(0)));
    const float start = room.FirstX();
    int64_t frames = 0;
    for (auto _ : state) {
        Run_Update();
        ++frames;
    }
    // Each pass must add exactly 1 to x: after 500 passes from 0 it is 500. Floats hold whole
    // numbers exactly up to 16,777,216, so the plain comparison works within that range.
    if (room.FirstX() != start + float(frames)) state.SkipWithError("the Step event did not run");
    // Counts instances, not passes: 200 passes over 1,000 instances are 200,000 items.
    state.SetItemsProcessed(frames * state.range(0));
}
BENCHMARK(BM_UpdatePassCompiledStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
