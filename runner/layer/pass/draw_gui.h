// The GUI layer's settings and transform: where GUI units lie in the window.
#pragma once

#include <cstdint>

#include "runner/gfx/state/matrix.h"

struct GuiSettings {
    int32_t width = -1;
    int32_t height = -1;
    bool maximise = false;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float xOffset = -1.0f;
    float yOffset = -1.0f;
};

extern GuiSettings g_GuiSettings;
// True while the GUI events run.
extern bool g_GuiDrawing;
// The inverse of the GUI transform: window pixels to GUI units.
extern Matrix g_GuiWindowToGui;

// The GUI transform and its inverse, with its scale and offset.
void Draw_ComputeGUIMatrix(Matrix& out, Matrix& inverse, float& sx, float& sy, float& ox,
                           float& oy);
// The GUI transform as the view matrix, with its inverse and the GUI bounds.
void Run_SetupGUIProjection();
// The whole back buffer as viewport, the GUI projection, then Run_SetupGUIProjection.
void Run_ResetGUIView();
