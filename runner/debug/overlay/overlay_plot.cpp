// OverlayPlot_Draw: the frame, the plot area with its lines clipped to it, the ends of the ranges
// along the axes, the axes' labels and the legend.
#include "runner/debug/overlay/overlay_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Lays out and draws a graph straight onto the current window's draw list. OverlayPlot_Draw first
// takes the room for the graph, then gets both axis ranges from OverlayPlot_Range, sizes the
// margins from the texts that must fit there and maps the points into the area that remains. Lines
// and legend are drawn last, clipped to that area. No state is kept between frames, so the caller
// passes the whole plot each time.
constexpr float kPad = 4.0f;
constexpr float kLineWeight = 0.5f;

// The text of a range's end.
void EndText(char* out, size_t size, double value) {
    // Four significant digits keep the margin narrow: 0.5 stays "0.5", 12345.678 becomes
    // "1.235e+04".
    std::snprintf(out, size, "%.4g", value);
}

ImVec2 TextSize(const char* text) {
    return ImGui::CalcTextSize(text);
}

// The legend, one entry after the other, ending at the area's top right corner.
void Legend(ImDrawList* list, const ImVec2& topRight, const OverlayPlot& plot) {
    // The swatch is sized from the text height. At a line height of 13, a name 35 wide takes 13 +
    // 4 + 35 + 8 = 60, so two such entries start 124 left of the corner, the closing pad included.
    const float line = ImGui::GetTextLineHeight();
    float width = 0;
    for (const OverlayPlotLine& l : plot.lines)
        width += line + kPad + TextSize(l.name).x + 2 * kPad;
    // Without lines there is no background box either.
    if (width == 0) return;
    ImVec2 at(topRight.x - width - kPad, topRight.y + kPad);
    list->AddRectFilled(ImVec2(at.x - kPad, at.y - kPad / 2),
                        ImVec2(topRight.x - kPad, at.y + line + kPad / 2),
                        ImGui::GetColorU32(ImGuiCol_PopupBg));
    for (const OverlayPlotLine& l : plot.lines) {
        list->AddRectFilled(ImVec2(at.x, at.y + 2), ImVec2(at.x + line - 4, at.y + line - 2),
                            l.colour);
        at.x += line + kPad;
        list->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), l.name);
        at.x += TextSize(l.name).x + 2 * kPad;
    }
}

} // namespace

ImU32 OverlayPlot_MapColour(const std::vector<ImU32>& map, size_t n) {
    return map.empty() ? IM_COL32_WHITE : map[n % map.size()];
}

const std::vector<ImU32>& OverlayPlot_DefaultMap() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<ImU32> map = {
        IM_COL32(102, 178, 255, 255), IM_COL32(255, 170, 68, 255),  IM_COL32(119, 221, 119, 255),
        IM_COL32(255, 105, 97, 255),  IM_COL32(190, 140, 255, 255), IM_COL32(255, 220, 90, 255),
        IM_COL32(80, 220, 220, 255),  IM_COL32(255, 140, 200, 255), IM_COL32(170, 170, 170, 255),
        IM_COL32(200, 160, 110, 255),
    };
    return map;
}

OverlayPlotRange OverlayPlot_Range(const OverlayPlot& plot, bool x) {
    OverlayPlotRange range = x ? plot.x : plot.y;
    // Fitting ignores the min and max that came with the plot; a fixed range is passed on as it
    // is.
    if (range.fit) {
        bool any = false;
        for (const OverlayPlotLine& l : plot.lines)
            for (const ImVec2& p : l.points) {
                const double v = x ? p.x : p.y;
                // One NaN or infinity would otherwise spoil the range for all the other points.
                if (!std::isfinite(v)) continue;
                // The first finite value replaces the preset ends, so that a default such as 0
                // doesn't stretch the fit.
                range.min = any ? std::min(range.min, v) : v;
                range.max = any ? std::max(range.max, v) : v;
                any = true;
            }
        if (!any) {
            range.min = 0;
            range.max = 1;
        }
    }
    // Equal ends would make the scale in OverlayPlot_Draw divide by zero. A flat line at 100 gets
    // 5 on both sides, 95 to 105; one at 0 gets the minimum of 0.5, -0.5 to 0.5.
    if (!(range.max > range.min)) {
        const double half = std::max(std::abs(range.min) * 0.05, 0.5);
        range.min -= half;
        range.max += half;
    }
    return range;
}

void OverlayPlot_Draw(const char* id, float height, const OverlayPlot& plot) {
    ImGui::PushID(id);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, height);
    // The draw list calls below don't move the layout, so this item takes the room. It comes
    // before the early returns, which keeps the window's content height the same when the plot is
    // scrolled out of view.
    ImGui::Dummy(size);
    ImGui::PopID();
    if (!ImGui::IsItemVisible() || size.x <= 0 || size.y <= 0) return;

    const OverlayPlotRange rx = OverlayPlot_Range(plot, true);
    const OverlayPlotRange ry = OverlayPlot_Range(plot, false);
    char yMin[32], yMax[32], xMin[32], xMax[32];
    EndText(yMin, sizeof yMin, ry.min);
    EndText(yMax, sizeof yMax, ry.max);
    EndText(xMin, sizeof xMin, rx.min);
    EndText(xMax, sizeof xMax, rx.max);
    const float line = ImGui::GetTextLineHeight();
    // The left margin follows the wider of the two y texts, so the area shifts when a fitted range
    // gets longer numbers.
    const float left = std::max(TextSize(yMin).x, TextSize(yMax).x) + 2 * kPad;
    const float top = plot.yLabel ? line + kPad : kPad;
    const float bottom = line + kPad + (plot.xLabel ? line : 0);
    const ImVec2 a(origin.x + left, origin.y + top);
    const ImVec2 b(origin.x + size.x - kPad, origin.y + size.y - bottom);
    // The margins have used up the room; nothing is drawn, not even the background.
    if (b.x <= a.x || b.y <= a.y) return;

    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    list->AddRectFilled(origin, ImVec2(origin.x + size.x, origin.y + size.y),
                        ImGui::GetColorU32(ImGuiCol_FrameBg));
    list->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
    list->AddText(ImVec2(a.x - kPad - TextSize(yMax).x, a.y), text, yMax);
    list->AddText(ImVec2(a.x - kPad - TextSize(yMin).x, b.y - line), text, yMin);
    list->AddText(ImVec2(a.x, b.y + kPad / 2), text, xMin);
    list->AddText(ImVec2(b.x - TextSize(xMax).x, b.y + kPad / 2), text, xMax);
    if (plot.yLabel) list->AddText(ImVec2(origin.x + kPad, origin.y + kPad / 2), text, plot.yLabel);
    if (plot.xLabel)
        list->AddText(ImVec2((a.x + b.x - TextSize(plot.xLabel).x) / 2, b.y + kPad / 2 + line),
                      text, plot.xLabel);

    // Pixels per unit. An area from 50 to 250 over the range 0 to 10 gives 20, so x = 5 lands at
    // 150.
    const double sx = double(b.x - a.x) / (rx.max - rx.min);
    const double sy = double(b.y - a.y) / (ry.max - ry.min);
    list->PushClipRect(a, b, true);
    std::vector<ImVec2> mapped;
    for (const OverlayPlotLine& l : plot.lines) {
        mapped.clear();
        for (const ImVec2& p : l.points) {
            // The point is dropped without breaking the line: its neighbours are joined directly
            // across the gap.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            // Screen y grows downwards, so y is measured up from the bottom edge: the range's min
            // lies on b.y and its max on a.y.
            mapped.emplace_back(float(a.x + (p.x - rx.min) * sx), float(b.y - (p.y - ry.min) * sy));
        }
        if (mapped.size() >= 2)
            list->AddPolyline(mapped.data(), int(mapped.size()), l.colour, ImDrawFlags_None,
                              kLineWeight);
    }
    // After the lines, so that it covers them, and still inside the clip, so a legend wider than
    // the area is cut off at the left.
    Legend(list, ImVec2(b.x, a.y), plot);
    list->PopClipRect();
}
