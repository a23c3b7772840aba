// The game probe's runner: the game's code table with two rows wrapped so that the chosen
// scenario runs after them, the game's first event wrapped for the frames' clock, and the rows
// the scenario files wrap for themselves (Probe_AfterEvent, Probe_BeforeEvent); the game itself
// is unchanged.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "game/link/game_script.h"
#include "game/saves/world_check.h"
#include "platform/gpu/gpu_testing.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/threads/game_clock.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/startup/runner_entry.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_FUNCTION(game_end)

namespace {

std::vector<ProbeScenario>& Scenarios() {
    static std::vector<ProbeScenario> scenarios;
    return scenarios;
}

const ProbeScenario* g_scenario = nullptr;
void (*g_gameStart)(VVObjectBase*, VVObjectBase*) = nullptr;
void (*g_roomStart)(VVObjectBase*, VVObjectBase*) = nullptr;
void (*g_postStep)(VVObjectBase*, VVObjectBase*) = nullptr;

// GAME_PROBE_FRAME_CLOCK=1: from the game's first event on, the clock the game reads moves on by
// one frame each frame, as under -playback, and frames run back to back without waiting for
// their time: a run then takes the same frames however busy the machine is, and no longer than
// the machine needs.
void GameStart(VVObjectBase* self, VVObjectBase* other) {
    if (!GameClock_FollowsFrames()) GameClock_FollowFrames(true);
    g_TimingMethod = TIMING_METHOD_NONE;
    g_gameStart(self, other);
}

void RoomStart(VVObjectBase* self, VVObjectBase* other) {
    g_roomStart(self, other);
    if (g_scenario && g_scenario->roomStart)
        g_scenario->roomStart(self, Game_GetBuiltin(self, v_room).Int());
}

void PostProcessingStep(VVObjectBase* self, VVObjectBase* other) {
    g_postStep(self, other);
    if (g_scenario && g_scenario->step) g_scenario->step(self);
}

// Rows wrapped for Probe_AfterEvent and Probe_BeforeEvent: the probe's before, the game's
// event, the probe's after.
struct AfterEvent {
    const char* entry;
    void (*after)(VVObjectBase*);
    void (*event)(VVObjectBase*, VVObjectBase*);
    void (*before)(VVObjectBase*);
};
constexpr size_t kMaxAfterEvents = 16;
std::vector<AfterEvent>& AfterEvents() {
    static std::vector<AfterEvent> events;
    return events;
}

template <size_t I> void WrappedEvent(VVObjectBase* self, VVObjectBase* other) {
    if (AfterEvents()[I].before) AfterEvents()[I].before(self);
    AfterEvents()[I].event(self, other);
    if (AfterEvents()[I].after) AfterEvents()[I].after(self);
}
template <size_t... I> constexpr auto MakeWrappers(std::index_sequence<I...>) {
    return std::array<void (*)(VVObjectBase*, VVObjectBase*), sizeof...(I)>{WrappedEvent<I>...};
}
constexpr auto kWrappers = MakeWrappers(std::make_index_sequence<kMaxAfterEvents>());

// The game's table with the wrapped rows; names and rows stay as they are.
std::vector<CodeEntry> g_entries;

int32_t Fill(CodeLinkRecord* record) {
    CodeLink_Fill(record);
    g_entries.assign(record->codeEntries, record->codeEntries + record->codeEntryCount);
    const bool frameClock = std::getenv("GAME_PROBE_FRAME_CLOCK") != nullptr;
    for (CodeEntry& entry : g_entries) {
        if (frameClock && std::strcmp(entry.name, "lfc_Object_obj_init_Other_4") == 0) {
            g_gameStart = entry.function.event;
            entry.function.event = GameStart;
        } else if (std::strcmp(entry.name, "lfc_Object_obj_room_scripts_Other_4") == 0) {
            g_roomStart = entry.function.event;
            entry.function.event = RoomStart;
        } else if (std::strcmp(entry.name, "lfc_Object_obj_post_processing_Step_0") == 0) {
            g_postStep = entry.function.event;
            entry.function.event = PostProcessingStep;
        }
        for (size_t i = 0; i < AfterEvents().size(); ++i)
            if (std::strcmp(entry.name, AfterEvents()[i].entry) == 0) {
                AfterEvents()[i].event = entry.function.event;
                entry.function.event = kWrappers[i];
            }
    }
    record->codeEntries = g_entries.data();
    return 0;
}

} // namespace

bool Probe_Register(const ProbeScenario& scenario) {
    Scenarios().push_back(scenario);
    return true;
}

bool Probe_AfterEvent(const char* entry, void (*after)(VVObjectBase* self)) {
    if (AfterEvents().size() == kMaxAfterEvents) std::abort();
    AfterEvents().push_back({entry, after, nullptr, nullptr});
    return true;
}

bool Probe_BeforeEvent(const char* entry, void (*before)(VVObjectBase* self)) {
    if (AfterEvents().size() == kMaxAfterEvents) std::abort();
    AfterEvents().push_back({entry, nullptr, nullptr, before});
    return true;
}

void Probe_Print(const std::string& name, const CValue& value) {
    if (value.Kind() == VALUE_STRING)
        std::printf("game: %s '%s'\n", name.c_str(), value.Text().c_str());
    else
        std::printf("game: %s %.17g\n", name.c_str(), value.Real());
    std::fflush(stdout);
}

void Probe_End(VVObjectBase* self) {
    Game_Call(self, f_game_end, 0);
}

bool Probe_AwaitTest(const std::string& mark) {
    const pid_t test = getppid();
    std::ofstream(mark) << mark << '\n';
    const std::string done = mark + ".done";
    while (access(done.c_str(), F_OK) != 0) {
        if (getppid() != test) return false;
        usleep(10000);
    }
    return true;
}

namespace {

// The software GL driver stays mapped until the process ends: unloaded at shut-down, it would
// take with it the globals that still point at its allocations, which the leak checker would then
// report from an unknown module.
void KeepGlDriverLoaded() {
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}

// GAME_PROBE_TARGET_SCALE=n draws into render targets of 1/n of their size in each direction, for
// runs whose picture nothing checks; the game sees every size as it asked.
void ScaleTargets() {
    if (const char* scale = std::getenv("GAME_PROBE_TARGET_SCALE"))
        GpuTest_SetTargetScale(uint32_t(std::strtoul(scale, nullptr, 10)));
}

// GAME_PROBE_SLOW=n slows a world file's check by n microseconds a record, as a busy machine's
// worker would be.
void SlowRecord(size_t) {
    static const long pause = std::atol(std::getenv("GAME_PROBE_SLOW"));
    std::this_thread::sleep_for(std::chrono::microseconds(pause));
}

void SlowChecks() {
    if (std::getenv("GAME_PROBE_SLOW")) CWorldCheck::SetRecordHook(SlowRecord);
}

} // namespace

int main(int argc, char** argv) {
    KeepGlDriverLoaded();
    ScaleTargets();
    SlowChecks();
    // GAME_PROBE names the scenario; without it a runner of one scenario runs that one, and
    // the game probe "start".
    const char* wanted = std::getenv("GAME_PROBE");
    if (!wanted) wanted = Scenarios().size() == 1 ? Scenarios()[0].name : "start";
    for (const ProbeScenario& s : Scenarios())
        if (std::strcmp(s.name, wanted) == 0) g_scenario = &s;
    if (!g_scenario) {
        std::fprintf(stderr, "game_probe: no scenario %s\n", wanted);
        return 2;
    }
    return WinMain(argc, argv, Fill);
}
