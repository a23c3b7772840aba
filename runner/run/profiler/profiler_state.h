// The profiler's record, shared by the markers and the report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Defines the call tree and the open-marker stack that the profiler's functions share through
// g_Profiler. Nodes name each other by index, with -1 ending a chain, and an open marker records
// the node it will charge.
struct ProfilerNode {
    uint32_t id = 0;
    uint64_t calls = 0;
    uint64_t micros = 0;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    uint32_t frameMicros = 0;
};

struct ProfilerMarker {
    uint32_t id;
    int32_t node;
    // Clock time less the overhead known at the start; the end has to subtract overhead likewise.
    int64_t start;
};

struct ProfilerState {
    bool enabled = false;
    bool paused = false;
    bool running = false;
    bool initialised = false;
    bool dumping = false;
    std::string file;
    int32_t interval = 0;
    int64_t lastDump = 0;
    std::vector<std::string> codeNames; // built on the first report
    bool codeNamesBuilt = false;
    int64_t frames = 0;
    int64_t frameMicros = 0;
    int64_t stepMicros = 0;
    int64_t lastStepMicros = 0;
    int64_t stepStart = 0;
    int64_t betweenStarts = 0;
    int64_t lastFrameStart = 0;
    int64_t overhead = 0;
    int64_t frameOverhead = 0;
    std::vector<ProfilerMarker> stack;
    std::vector<ProfilerNode> nodes;
};

extern ProfilerState g_Profiler;

constexpr uint32_t Profiler_MakeId(uint32_t category, uint32_t section) {
    // Masking keeps a large section out of the category bits: category 1, section 3 gives
    // 0x10000003.
    return (category << 28) | (section & 0x0FFFFFFF);
}
