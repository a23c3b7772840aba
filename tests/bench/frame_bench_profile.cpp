// Sums over the profiler's call tree: a stage's nodes wherever they sit, and the drawing markers
// only where no drawing marker encloses them (draw_sprite's marker holds the runner's sprite
// marker), so that nested drawing is not counted twice.
#include "tests/bench/frame_bench_profile.h"

#include <algorithm>
#include <vector>

#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"

namespace {

// Reads the profiler's call tree into running totals and subtracts two such readings to get the
// cost of the frames between them. FrameProfile_Take scans the node list flat for the frame's
// stages, then walks the tree from the root with AddDrawing for the sprite and text markers.
// FrameProfile_Start has to come first, and both readings must belong to the same profiling run.
constexpr uint32_t Runner(uint32_t section) {
    return Profiler_MakeId(PROFILER_RUNNER, section);
}

bool Holds(const std::vector<uint32_t>& ids, uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Tests the children of node, not node itself, and goes down only through those that are not
// drawing markers. A sprite built-in of 50 microseconds holding a runner sprite marker of 40 thus
// adds 50 and its own calls, not 90. Siblings form a linked list that ends at a negative index.
void AddDrawing(int32_t node, const DrawBuiltinIds& builtins, FrameProfile& p) {
    for (int32_t n = g_Profiler.nodes[size_t(node)].firstChild; n >= 0;
         n = g_Profiler.nodes[size_t(n)].nextSibling) {
        const ProfilerNode& child = g_Profiler.nodes[size_t(n)];
        if (child.id == Runner(PROFILE_SPRITE_DRAW) ||
            child.id == Runner(PROFILE_SPRITE_DRAW_SIMPLE) || Holds(builtins.sprites, child.id)) {
            p.sprites += double(child.micros);
            p.spriteCalls += child.calls;
        } else if (Holds(builtins.text, child.id)) {
            p.text += double(child.micros);
            p.textCalls += child.calls;
        } else {
            AddDrawing(n, builtins, p);
        }
    }
}

} // namespace

void FrameProfile_Start() {
    Profiler_StartDump(nullptr, 0);
    Profiler_SetEnabled(true);
}

FrameProfile FrameProfile_Take(const DrawBuiltinIds& builtins) {
    FrameProfile p;
    p.frames = g_Profiler.frames;
    // Starts past node 0, the root from which AddDrawing sets out.
    for (size_t n = 1; n < g_Profiler.nodes.size(); ++n) {
        const ProfilerNode& node = g_Profiler.nodes[n];
        const double micros = double(node.micros);
        // The draw pass lies inside the body, so the two overlap: the step's share is body minus
        // draw, not body.
        if (node.id == Runner(PROFILE_DO_A_STEP)) p.body += micros;
        if (node.id == Runner(PROFILE_DRAW_ROOM)) p.draw += micros;
        if (node.id == Runner(PROFILE_START_FRAME)) p.begin += micros;
        if (node.id == Runner(PROFILE_END_FRAME)) p.present += micros;
        if (node.id == Runner(PROFILE_ROOM_SPEED_SYNC)) p.wait += micros;
    }
    // Before anything is recorded there may be no root to walk from; the totals then stay zero.
    if (!g_Profiler.nodes.empty()) AddDrawing(0, builtins, p);
    return p;
}

// Fields are subtracted one by one, so a field added to FrameProfile needs a line here or it stays
// zero. The call counts are unsigned and would wrap if the readings were swapped.
FrameProfile FrameProfile_Between(const FrameProfile& earlier, const FrameProfile& later) {
    FrameProfile d;
    d.frames = later.frames - earlier.frames;
    d.body = later.body - earlier.body;
    d.draw = later.draw - earlier.draw;
    d.begin = later.begin - earlier.begin;
    d.present = later.present - earlier.present;
    d.wait = later.wait - earlier.wait;
    d.sprites = later.sprites - earlier.sprites;
    d.text = later.text - earlier.text;
    d.spriteCalls = later.spriteCalls - earlier.spriteCalls;
    d.textCalls = later.textCalls - earlier.textCalls;
    return d;
}
