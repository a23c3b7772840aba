// The main loop's frame pacing and the game running flag.
#pragma once

// Cleared when the game stops running.
extern bool Run_GameRunning;
