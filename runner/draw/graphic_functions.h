// The graphics group of built-in functions.
#pragma once

// Registers the drawing built-ins and starts the drawing state: white, alpha 1, precision 24.
void InitGraphicFunctions();
// The group's parts, one per file.
void InitPrimitiveFunctions();
void InitDrawStateFunctions();
