// The overlay's graphs: the ranges a plot takes, fixed or fitted to its lines, and its lines
// drawn in one frame over those shared ranges, read back from the interface's draw list.
#include "runner/debug/overlay/overlay_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

OverlayPlot TwoLines() {
    OverlayPlot plot;
    plot.lines.push_back({"a", IM_COL32(255, 0, 0, 255), {{0, 2}, {5, -1}, {10, 4}}});
    plot.lines.push_back({"b", IM_COL32(0, 255, 0, 255), {{-3, 1}, {2, 3}}});
    return plot;
}

TEST(OverlayPlot, RangesAreFixedOrFittedToEveryLine) {
    OverlayPlot plot = TwoLines();
    plot.x = {100, 200, false};
    plot.y.fit = true;
    plot.lines[1].points.push_back({1, std::numeric_limits<float>::quiet_NaN()});
    const OverlayPlotRange x = OverlayPlot_Range(plot, true);
    EXPECT_EQ(x.min, 100);
    EXPECT_EQ(x.max, 200);
    const OverlayPlotRange y = OverlayPlot_Range(plot, false);
    EXPECT_EQ(y.min, -1);
    EXPECT_EQ(y.max, 4);
    plot.x.fit = true;
    EXPECT_EQ(OverlayPlot_Range(plot, true).min, -3);
    EXPECT_EQ(OverlayPlot_Range(plot, true).max, 10);
    // Empty ranges are widened so that they can be drawn.
    const struct {
        OverlayPlotRange range;
        bool noLines;
    } empty[] = {{{0, 0, false}, false}, {{5, 5, false}, false}, {{0, 1, true}, true}};
    for (const auto& c : empty) {
        OverlayPlot p = c.noLines ? OverlayPlot{} : TwoLines();
        p.y = c.range;
        const OverlayPlotRange r = OverlayPlot_Range(p, false);
        EXPECT_LT(r.min, r.max) << c.range.min;
        EXPECT_LE(r.min, c.range.min);
        EXPECT_GE(r.max, c.noLines ? 0 : c.range.max);
    }
}

// The horizontal extent and the screen heights at the ends of the line of that colour (the
// middles of its drawn width), below the legend's band at the top.
struct Drawn {
    float left = 1e9f, right = -1e9f, yAtLeft = 0, yAtRight = 0;
};

Drawn Find(const ImDrawList* list, ImU32 colour, float below) {
    std::vector<ImVec2> points;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == colour && v.pos.y > below) points.push_back(v.pos);
    Drawn d;
    for (const ImVec2& p : points) {
        d.left = std::min(d.left, p.x);
        d.right = std::max(d.right, p.x);
    }
    int32_t atLeft = 0, atRight = 0;
    for (const ImVec2& p : points) {
        if (p.x <= d.left + 1) {
            d.yAtLeft += p.y;
            ++atLeft;
        }
        if (p.x >= d.right - 1) {
            d.yAtRight += p.y;
            ++atRight;
        }
    }
    d.yAtLeft /= float(std::max(atLeft, 1));
    d.yAtRight /= float(std::max(atRight, 1));
    return d;
}

TEST(OverlayPlot, LinesShareTheFramesRanges) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 400));
    ImGui::Begin("plot");
    OverlayPlot plot;
    plot.x = {0, 10, false};
    plot.y = {0, 2, false};
    plot.xLabel = "frames";
    plot.yLabel = "MB";
    const ImU32 red = IM_COL32(255, 0, 0, 255), green = IM_COL32(0, 255, 0, 255);
    plot.lines.push_back({"whole", red, {{0, 0}, {10, 1}}});
    plot.lines.push_back({"half", green, {{0, 1}, {5, 1}}});
    OverlayPlot_Draw("##plot", 200, plot);
    const ImVec2 frameMin = ImGui::GetItemRectMin(), frameMax = ImGui::GetItemRectMax();
    const ImDrawList* list = ImGui::GetWindowDrawList();
    const float legend = frameMin.y + 40;
    const Drawn whole = Find(list, red, legend), half = Find(list, green, legend);
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext(context);

    EXPECT_GT(whole.right - whole.left, 0.8f * (frameMax.x - frameMin.x));
    EXPECT_GE(whole.left, frameMin.x);
    EXPECT_LE(whole.right, frameMax.x);
    EXPECT_NEAR(half.left, whole.left, 1.5f);
    EXPECT_NEAR(half.right - half.left, (whole.right - whole.left) / 2, 1.5f);
    // Up the screen as y grows: the whole line rises to the height the half line keeps.
    EXPECT_GT(whole.yAtLeft, whole.yAtRight + 50);
    EXPECT_NEAR(half.yAtLeft, whole.yAtRight, 1.5f);
    EXPECT_NEAR(half.yAtRight, whole.yAtRight, 1.5f);
}

} // namespace
