// The registered sources of extra roots: runner-held objects that run script code outside any
// instance. The subsystems that own them register a source.
#include <algorithm>
#include <vector>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_generation.h"
#include "runner/core/gc/gc_internal.h"

namespace {

std::vector<GCRootSource>& Sources() {
    static std::vector<GCRootSource> sources;
    return sources;
}

} // namespace

void GC_AddRootSource(GCRootSource source) {
    auto& sources = Sources();
    if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

void GC_RemoveRootSource(GCRootSource source) {
    auto& sources = Sources();
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void GCRoots_Collect(int32_t generation) {
    GCGeneration& gen = g_GCGenerations[generation];
    gen.rootCount = 0;
    for (GCRootSource source : Sources())
        if (VVObjectBase* object = source()) gen.AddRoot(object);
}
