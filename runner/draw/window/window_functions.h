// The window and display built-ins of the graphics group.
#pragma once

// Registers the window and display built-ins.
void InitWindowFunctions();
