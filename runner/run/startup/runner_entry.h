// The process entry of the runner and its outer control flow: the restart loop, the
// initialisation of the subsystems, the start-up sequence, the main loop and the shut-down.
#pragma once

#include <cstdint>
#include <string>

#include "runner/run/scripts/code_link_fill.h"

// The whole run with the compiled game's link-record fill (null for none); returns the exit
// code.
int32_t WinMain(int argc, char** argv, CodeLinkFill fill);

// The command line of the arguments after the program name, one token each, quoted where a
// token holds a space or is empty (double quotes inside a token cannot be written and are
// dropped).
std::string Runner_CommandLineFromArgs(int argc, char** argv);
// One-time initialisation of a pass; false ends the process.
bool Runner_InitSubsystems();
// Loads the game, opens the window and starts the game.
void Runner_StartUp();
// Whether the last start-up failed (graphics, loading or preparing the game).
bool Runner_StartUpFailed();
// Creates the graphics for the main window; false without one.
bool Runner_InitGraphics();
// Frees every module.
void Runner_Shutdown();
// With -exit and a file: the next pass runs that game.
void Runner_PrepareRelaunch();
// Whether another pass of the restart loop follows.
bool Runner_RestartRequested();
// The command line of the current pass.
const std::string& Runner_GetCommandLine();
