// The profiler's data for the debugger: the frame totals and the call tree, handed over once.
#include <cstring>

#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"

namespace {

template <class T> void Put(std::vector<uint8_t>& out, T value) {
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// The debugger names a node by section + category x 100000.
uint32_t WireId(uint32_t id) {
    return (id & 0x0FFFFFFF) + (id >> 28) * 100000;
}

} // namespace

void Profiler_Serialise(std::vector<uint8_t>& out) {
    ProfilerState& p = g_Profiler;
    // The status read runs at the end of the tick, inside the profiled frame: the data can go
    // as long as no section is open.
    if (!p.stack.empty() || p.frames == 0) {
        Put<int32_t>(out, 0);
        return;
    }
    Put(out, int32_t(p.frames));
    Put(out, float(double(p.frameMicros) / 1000.0));
    Put(out, float(double(p.stepMicros) / 1000.0));
    Put(out, float(double(p.betweenStarts) / 1000.0));
    Put(out, int32_t(p.nodes.size()));
    for (const ProfilerNode& node : p.nodes) {
        Put(out, WireId(node.id));
        Put(out, uint32_t(node.calls));
        Put(out, uint32_t(node.micros));
        Put(out, node.firstChild);
        Put(out, node.nextSibling);
    }
    // No per-frame records are kept.
    Put<uint32_t>(out, 0);
    p.frames = 0;
    p.frameMicros = 0;
    p.stepMicros = 0;
    p.lastStepMicros = 0;
    p.betweenStarts = 0;
    p.overhead = 0;
    p.stack.clear();
    p.nodes.clear();
    p.nodes.push_back(ProfilerNode{});
}
