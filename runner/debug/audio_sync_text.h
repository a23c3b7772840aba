// The audio sync-group debug text of the overlay.
#pragma once

// Draws the shown sync group's report in window pixels (the debug flag word's sync-group text).
void Audio_DebugWindowData();
