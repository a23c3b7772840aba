// The profiler's text report: equal markers merged across the call tree, largest time first.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/bytecode_table.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/core/system/console.h"
#include "runner/data/files/file_utf8.h"
#include "runner/data/files/game_paths.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"

namespace {

// Turns the gathered call tree into a table with one row per marker id. Profiler_Dump writes the
// frame totals, then takes the rows from MergedEntries and their labels from EntryName. The
// counters are left alone, so a later report covers the earlier frames too and replaces the file.
// The strings here are looked up by section number, so their order has to match the runner section
// constants.
const char* const kRunnerSections[] = {
    "HandleCollision",
    "Collision_Instance",
    "Compute_BoundingBox",
    "PreciseCollision",
    "HandleStep",
    "HandleInstanceMovement",
    "PhysicsWorldUpdate",
    "UpdateActiveLists",
    "HandleAlarm",
    "HandleMouse",
    "HandleOther",
    "ParticleSystem_UpdateAll",
    "DrawRoom",
    "DrawTheRoom",
    "GraphicsFlush",
    "SpriteDraw",
    "SpriteDrawSimple",
    "SoundTick",
    "ProcessMessages",
    "Mainloop_Process",
    "RoomSpeedSync",
    "DoAStep",
    "RoundTrip",
    "ProfileCode",
    "TickDebugger",
    "Start_Frame",
    "End_Frame",
};
constexpr uint32_t kRunnerSectionCount = sizeof kRunnerSections / sizeof kRunnerSections[0];

const char* const kPlatformName = "Linux";

struct Entry {
    uint32_t id;
    uint64_t calls;
    uint64_t micros;
};

// Code index to the code's name: the compiled or loaded name of each unit.
void BuildCodeNames() {
    ProfilerState& p = g_Profiler;
    // Set once per profiler reset, so units that join g_CodeList afterwards have no name in later
    // reports.
    p.codeNamesBuilt = true;
    for (const CCode* unit = g_CodeList; unit; unit = unit->next) {
        const char* name = unit->name;
        // A negative index turns into a huge size_t, which fails the bounds check here, and the
        // next test then drops the unit.
        if (!name && size_t(unit->index) < g_Bytecode.codeEntries.size())
            name = g_Bytecode.codeEntries[size_t(unit->index)].name;
        if (!name || unit->index < 0) continue;
        // Unit 7 arriving at a table of 3 grows it to 8. Gaps stay as empty strings, which
        // EntryName treats as unknown.
        if (p.codeNames.size() <= size_t(unit->index)) p.codeNames.resize(size_t(unit->index) + 1);
        p.codeNames[size_t(unit->index)] = name;
    }
}

std::string EntryName(uint32_t id) {
    // The top four bits hold the category and the low 28 the section: 0x20000005 is category 2,
    // section 5.
    const uint32_t category = id >> 28;
    const uint32_t section = id & 0x0FFFFFFF;
    if (category == PROFILER_RUNNER && section < kRunnerSectionCount)
        return std::string("[") + kRunnerSections[section] + "]";
    if (category == PROFILER_CODE && section < g_Profiler.codeNames.size() &&
        !g_Profiler.codeNames[section].empty())
        return g_Profiler.codeNames[section];
    if (category == PROFILER_BUILTIN) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int32_t argumentCount = 0;
        Builtin_GetInfo(int32_t(section), &name, &handler, &argumentCount);
        // The name started as null, so an index that yields none falls through to the placeholder.
        if (name) return name;
    }
    return "<?>";
}

std::vector<Entry> MergedEntries() {
    std::vector<Entry> entries;
    const std::vector<ProfilerNode>& nodes = g_Profiler.nodes;
    // Node 0 is the root, which stands for no marker and is skipped. A marker reached under two
    // parents, with 3 calls in 40 microseconds and 2 calls in 10, becomes one entry of 5 calls and
    // 50 microseconds.
    for (size_t n = 1; n < nodes.size(); ++n) {
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.id == nodes[n].id; });
        if (same == entries.end()) {
            entries.push_back({nodes[n].id, nodes[n].calls, nodes[n].micros});
        } else {
            same->calls += nodes[n].calls;
            same->micros += nodes[n].micros;
        }
    }
    // Stable, so entries with equal times keep the order in which the tree first met them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.micros > b.micros; });
    return entries;
}

// A share that is 0 when nothing was counted.
double Per(double amount, double count) {
    return count > 0 ? amount / count : 0.0;
}

} // namespace

void Profiler_Dump() {
    ProfilerState& p = g_Profiler;
    RunnerConsole->Output("Dumping profile data to %s\n", p.file.c_str());
    // Opening for writing does not create missing folders, so they are made first.
    File_CreateParentDirectories(p.file.c_str());
    FILE* out = File_OpenUTF8(p.file.c_str(), "w");
    if (!out) {
        RunnerConsole->Output("...FAILED to open file\n");
        return;
    }
    // Names are gathered only once a file is open, so a failed open leaves them for the next
    // attempt.
    if (!p.codeNamesBuilt) BuildCodeNames();
    const double frames = double(p.frames);
    std::fprintf(out, "%s (%s)\n", Runner_GetGameFile(), kPlatformName);
    std::fprintf(out, "%-30s %d\n", "Frame Count:", int(p.frames));
    // Integer division drops the fraction: 1999 microseconds print as 1.
    std::fprintf(out, "%-30s %d\n", "Frame total ms:", int(p.frameMicros / 1000));
    std::fprintf(out, "%-30s %.2f\n",
                 "Average frame time(ms):", Per(double(p.frameMicros) / 1000.0, frames));
    std::fprintf(out, "%-30s %.2f\n",
                 "Average step time(ms):", Per(double(p.stepMicros) / 1000.0, frames));
    std::fprintf(out, "\n");
    std::fprintf(out, "%-50s %-12s %-12s %s\n", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    // An entry with 30,000 microseconds and 60 calls over 10 frames prints 3.000 ms per frame,
    // 0.500 ms per call and 6.000 calls per frame.
    for (const Entry& e : MergedEntries())
        std::fprintf(out, "%-50s %-12.3f %-12.3f %.3f\n", EntryName(e.id).c_str(),
                     Per(double(e.micros), frames) * 0.001,
                     Per(double(e.micros), double(e.calls)) * 0.001, Per(double(e.calls), frames));
    std::fclose(out);
}
