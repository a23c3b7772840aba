// The overlay's graphs: lines of (x, y) points drawn together in one frame with the interface's
// own drawing, over fixed or fitted ranges, each in its colour, with a legend at the top right,
// the ranges' ends along the axes and the axes' labels.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <vector>

struct OverlayPlotLine {
    const char* name;
    ImU32 colour;
    std::vector<ImVec2> points;
};

struct OverlayPlotRange {
    double min = 0;
    double max = 1;
    bool fit = false; // from the lines' own points instead
};

struct OverlayPlot {
    OverlayPlotRange x, y;
    const char* xLabel = nullptr;
    const char* yLabel = nullptr;
    std::vector<OverlayPlotLine> lines;
};

// The colour a line takes automatically: the plot's n-th line takes entry n of the colour map,
// the map starting over when the lines outnumber it.
ImU32 OverlayPlot_MapColour(const std::vector<ImU32>& map, size_t n);
// The overlay's own colour map, for plots that push none.
const std::vector<ImU32>& OverlayPlot_DefaultMap();

// The range of the axis, fitted to the points of every line (x or y) when it asks to be; an empty
// range is widened so that it can be drawn.
OverlayPlotRange OverlayPlot_Range(const OverlayPlot& plot, bool x);

// Draws the plot at the cursor, the content width wide and height high, and takes its room.
void OverlayPlot_Draw(const char* id, float height, const OverlayPlot& plot);
