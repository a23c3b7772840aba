// The run commands and the run state.
#pragma once

// Gives the run state its defaults.
void Run_InitState();
