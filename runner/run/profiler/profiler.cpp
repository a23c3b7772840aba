// The profiler's markers and frames: a call tree of nodes kept as first-child/next-sibling
// links, timed on the microsecond clock minus the profiler's own bookkeeping time.
#include "runner/run/profiler/profiler.h"

#include "runner/core/threads/timing.h"
#include "runner/data/files/game_paths.h"
#include "runner/run/profiler/profiler_state.h"

// Times nested sections and adds the results to a tree held in g_Profiler.nodes.
// Profiler_StartDump has to run first, since it pushes the root at index 0 and sets the flag
// Profiler_FrameStart checks. In each tick the frame start decides g_ProfilerActive, begin and end
// pairs push and pop the marker stack, and the frame end adds the totals and may write a report.
// Nodes link by index, so the vector may grow while the stack refers to them.
ProfilerState g_Profiler;

namespace {

constexpr size_t kFirstNodes = 128;
constexpr size_t kFirstMarkers = 10;

void ResetTree() {
    ProfilerState& p = g_Profiler;
    p.nodes.clear();
    p.nodes.reserve(kFirstNodes);
    p.nodes.push_back(ProfilerNode{});
    p.stack.clear();
    p.stack.reserve(kFirstMarkers);
}

int32_t CurrentNode() {
    return g_Profiler.stack.empty() ? 0 : g_Profiler.stack.back().node;
}

// The child of the node with the id, appended as its last child when it has none.
int32_t ChildWithId(int32_t parent, uint32_t id) {
    // With the root empty, a first id becomes node 1 and the root's firstChild. A second id
    // becomes node 2 and node 1's nextSibling. The links are written through the index after
    // push_back, because growth may move the nodes.
    std::vector<ProfilerNode>& nodes = g_Profiler.nodes;
    int32_t last = -1;
    for (int32_t n = nodes[size_t(parent)].firstChild; n >= 0; n = nodes[size_t(n)].nextSibling) {
        if (nodes[size_t(n)].id == id) return n;
        last = n;
    }
    const int32_t child = int32_t(nodes.size());
    ProfilerNode node;
    node.id = id;
    nodes.push_back(node);
    if (last < 0)
        nodes[size_t(parent)].firstChild = child;
    else
        nodes[size_t(last)].nextSibling = child;
    return child;
}

} // namespace

void Profiler_StartDump(const char* file, int32_t seconds) {
    ProfilerState& p = g_Profiler;
    const bool enabled = p.enabled;
    const bool paused = p.paused;
    // Everything but the two switches starts afresh, the cached code names included, so the next
    // report builds them again.
    p = ProfilerState{};
    p.enabled = enabled;
    p.paused = paused;
    p.initialised = true;
    p.dumping = file != nullptr;
    p.interval = seconds;
    ResetTree();
    g_ProfilerActive = false;
    if (!p.dumping) return;
    p.enabled = true;
    const std::string name = file;
    p.file = name.find('/') == std::string::npos ? SaveArea_GetPath() + name : name;
}

bool Profiler_SetEnabled(bool enabled) {
    const bool previous = g_ProfilerActive;
    // Disabling stops the markers at once, while enabling waits for Profiler_FrameStart to raise
    // g_ProfilerActive.
    g_Profiler.enabled = enabled;
    if (!enabled) g_ProfilerActive = false;
    return previous;
}

void Profiler_SetPaused(bool paused) {
    g_Profiler.paused = paused;
    if (paused) g_ProfilerActive = false;
}

void Profiler_FrameStart() {
    ProfilerState& p = g_Profiler;
    if (!p.initialised || !p.enabled || p.paused) {
        g_ProfilerActive = false;
        // Zero marks a break, so the idle stretch is not added to betweenStarts when profiling
        // resumes.
        p.lastFrameStart = 0;
        return;
    }
    g_ProfilerMarkers = {Profiler_Begin, Profiler_End};
    g_ProfilerActive = true;
    p.running = true;
    // Overhead counts from zero within a frame, matching lastFrameStart, which is taken as raw
    // time below.
    p.frameOverhead = p.overhead;
    p.overhead = 0;
    p.stack.clear();
    const int64_t now = Timing_Time();
    if (p.lastFrameStart != 0) p.betweenStarts += now - p.lastFrameStart;
    p.lastFrameStart = now;
}

void Profiler_Begin(uint32_t category, uint32_t section) {
    ProfilerState& p = g_Profiler;
    const int64_t t0 = Timing_Time();
    const uint32_t id = Profiler_MakeId(category, section);
    const int32_t node = ChildWithId(CurrentNode(), id);
    // With t0 1000 and overhead 20, the start is 980. If the bookkeeping takes 3, overhead becomes
    // 23, and an end at 1103 gives 1080 - 980 = 100.
    p.stack.push_back({id, node, t0 - p.overhead});
    p.overhead += Timing_Time() - t0;
}

uint32_t Profiler_End() {
    ProfilerState& p = g_Profiler;
    const int64_t t = Timing_Time() - p.overhead;
    if (!p.stack.empty()) {
        const ProfilerMarker marker = p.stack.back();
        p.stack.pop_back();
        ProfilerNode& node = p.nodes[size_t(marker.node)];
        node.calls += 1;
        // The time includes nested markers, so a parent's total covers its children's.
        node.micros += uint64_t(t - marker.start);
        node.frameMicros += uint32_t(t - marker.start);
    }
    return p.nodes[size_t(CurrentNode())].id;
}

void Profiler_BeginStep() {
    g_Profiler.stepStart = Timing_Time() - g_Profiler.overhead;
    Profiler_Begin(PROFILER_RUNNER, PROFILE_DO_A_STEP);
}

void Profiler_EndStep() {
    Profiler_End();
    ProfilerState& p = g_Profiler;
    p.lastStepMicros = Timing_Time() - p.overhead - p.stepStart;
    p.stepMicros += p.lastStepMicros;
}

void Profiler_FrameEnd() {
    ProfilerState& p = g_Profiler;
    p.running = false;
    if (!g_ProfilerActive) return;
    const int64_t now = Timing_Time();
    p.frames += 1;
    p.frameMicros += now - p.overhead - p.lastFrameStart;
    if (!p.dumping || p.interval <= 0) return;
    // The first counted frame only starts the timer; an interval of 5 then needs more than
    // 5,000,000 microseconds to pass before a report.
    if (p.frames == 1) {
        p.lastDump = now;
    } else if (now - p.lastDump > int64_t(p.interval) * 1000000) {
        Profiler_Dump();
        p.lastDump = now;
    }
}

void Profiler_Shutdown() {
    // The report has to come before the reset, which discards the tree and the file name.
    if (g_Profiler.initialised && g_Profiler.dumping) Profiler_Dump();
    g_Profiler = ProfilerState{};
    g_ProfilerActive = false;
}
