// The draw half of a frame.
#pragma once

// Draws the room: application surface, Pre-Draw, the views' room draw, Post-Draw and the GUI.
void Run_DrawAll();
