// The view, projection and world matrices the device draws with, and the orthographic view
// of a room area.
#pragma once

#include "runner/gfx/matrix.h"

enum MatrixKind { MATRIX_VIEW = 0, MATRIX_PROJECTION = 1, MATRIX_WORLD = 2 };

void GR_SetMatrix(MatrixKind which, const Matrix& matrix);
const Matrix& GR_GetMatrix(MatrixKind which);
// Whether the view and projection have been set since start.
bool GR_MatricesSet();
// -1 while the render target is drawn upside down, else 1.
void GR_SetRenderTargetFlipSign(float sign);
// Looks at the area x, y, width x height from z = -16000 with the up direction turned by
// -angle degrees; the projection flips y so that it grows downwards.
void GR_SetOrthoView(float x, float y, float width, float height, float angle);
