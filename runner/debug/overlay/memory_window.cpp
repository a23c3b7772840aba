// The memory window: allocated and free bytes and the collector's figures, with their graphs
// over the last thousand frames drawn.
#include "runner/code/settings/debug_flags.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_stats.h"
#include "runner/core/memory/memory_usage.h"
#include "runner/debug/overlay/overlay_plot.h"
#include "runner/debug/overlay/overlay_state.h"

#include <imgui.h>

#include <cstdio>
#include <deque>
#include <utility>

namespace {

constexpr size_t kCapacity = 1000;

// At most capacity - 1 entries: the oldest goes before a new one when full.
void Append(std::deque<float>& history, float value) {
    if (history.size() >= kCapacity - 1) history.pop_front();
    history.push_back(value);
}

// The plot of two histories over the last thousand frames drawn, the first at x = first.
void Graph(const char* id, const char* yLabel, size_t first, const char* a,
           const std::deque<float>& one, const char* b, const std::deque<float>& two) {
    OverlayPlot plot;
    // The axis spans the full capacity from the start, so the lines grow to the right until the
    // histories are full.
    plot.x = {double(first), double(first + kCapacity), false};
    plot.y.fit = true;
    plot.xLabel = "frames";
    plot.yLabel = yLabel;
    size_t n = 0;
    // The pairs hold pointers so that the histories are not copied, and n gives the second line
    // the next colour of the map.
    for (const auto& [name, history] : {std::pair{a, &one}, std::pair{b, &two}}) {
        OverlayPlotLine line{name, OverlayPlot_MapColour(OverlayPlot_DefaultMap(), n++), {}};
        // Entry k stands at frame first + k, so the lines slide along with the axis as first
        // grows.
        for (size_t k = 0; k < history->size(); ++k)
            line.points.emplace_back(float(first + k), (*history)[k]);
        plot.lines.push_back(std::move(line));
    }
    OverlayPlot_Draw(id, 200.0f, plot);
}

// The format must hold exactly one conversion for a long long. The two column steps return to the
// label column and rely on the caller having set two columns.
void Row(const char* label, const char* format, long long value) {
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    ImGui::Text(format, value);
    ImGui::NextColumn();
}

void Bytes(const char* label, int64_t bytes) {
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    // A value of 3145728 prints as "3145728 (0x00300000) bytes 3.00MB".
    ImGui::Text("%lld (0x%08llx) bytes %.2fMB", static_cast<long long>(bytes),
                static_cast<unsigned long long>(bytes), double(bytes) / (1024.0 * 1024.0));
    ImGui::NextColumn();
}

// Each draw takes one sample for all four histories before the window is begun, so the graphs go
// on while it is collapsed. The histories get their entries together and so keep the same length,
// which lets one First serve both graphs.
class LFMemoryView : public LFDebugWindowBase {
  public:
    LFMemoryView() : LFDebugWindowBase("Memory", DEBUG_FLAG_MEMORY) {}

    void DrawContents() override {
        int64_t used = 0, freeBytes = 0, peak = 0;
        Memory_GetUsage(used, freeBytes, peak);
        // Stored in units of 1048576 bytes to match the graph's MB label.
        Append(allocated, float(double(used) / 1048576.0));
        Append(free, float(double(freeBytes) / 1048576.0));
        const GCStats stats = GC_GetStats();
        // Outside 0 to 4 the figures name no generation. The graphs then record zeros and the
        // traversal time shows 0, while the other rows print what the collector reported.
        const bool valid = stats.generationCollected >= 0 && stats.generationCollected <= 4;
        Append(touched, valid ? float(stats.objectsTouched) : 0.0f);
        Append(collected, valid ? float(stats.objectsCollected) : 0.0f);
        ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Memory", &open)) {
            if (ImGui::CollapsingHeader("Memory##header", ImGuiTreeNodeFlags_DefaultOpen)) {
                ImGui::Columns(2);
                Bytes("Allocated memory", used);
                Bytes("Free memory", freeBytes);
                // Back to one column, so that the graph takes the whole width.
                ImGui::Columns(1);
                Graph("Memory Graph", "MB", First(), "alloc", allocated, "free", free);
            }
            if (ImGui::CollapsingHeader("Garbage Collector##header",
                                        ImGuiTreeNodeFlags_DefaultOpen)) {
                // 4 is the last of the five generations listed below.
                if (ImGui::Button("Force Collection")) GC_RequestCollection(4);
                ImGui::SameLine();
                if (ImGui::Button("Toggle GC")) GC_SetEnabled(!GC_IsEnabled());
                ImGui::Columns(2);
                ImGui::TextUnformatted("GC Enabled");
                ImGui::NextColumn();
                ImGui::TextUnformatted(GC_IsEnabled() ? "true" : "false");
                ImGui::NextColumn();
                Row("Objects Touched", "%lld", stats.objectsTouched);
                Row("Objects Collected", "%lld", stats.objectsCollected);
                Row("Traversal Time", "%lld", valid ? stats.traversalTime : 0);
                Row("Collection Time", "%lld", stats.collectionTime);
                Row("GC Frame", "%lld", stats.gcFrame);
                Row("Generation Collected", "%lld", stats.generationCollected);
                // The same five generations, 0 to 4, that the range test above accepts.
                for (int g = 0; g < 5; ++g) {
                    char label[32];
                    std::snprintf(label, sizeof label, "Generation %d", g);
                    Row(label, "%lld", stats.numObjectsInGeneration[g]);
                }
                ImGui::Columns(1);
                Graph("GC graph", "num objects", First(), "touched", touched, "collected",
                      collected);
            }
        }
        PostDraw();
        ImGui::End();
        // Counted even when the window is collapsed, in step with the samples.
        ++framesDrawn;
    }

  private:
    // The test keeps the unsigned subtraction from wrapping. Up to 1000 frames the axis starts at
    // 0; after 1500 it starts at 500 and ends at 1500.
    size_t First() const { return framesDrawn > kCapacity ? framesDrawn - kCapacity : 0; }

    // Inside this class, free names the history of free memory and hides the C library function.
    std::deque<float> allocated, free, touched, collected;
    size_t framesDrawn = 0;
};

} // namespace

LFDebugWindowBase* MemoryWindow_Create() {
    return new LFMemoryView();
}
