// A test game loaded the way the runner loads one: the compiled game fills its link record,
// then a data file built with the writer goes through the header pass and the chunk pass, which
// read every chunk, make the global object and bind the compiled game's names.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/run/scripts/code_link_fill.h"

// Loads the file with the compiled game's fill function; the chunk pass's result. A load error
// escapes as a CLoadError.
bool TestGame_Load(const std::vector<uint8_t>& file, CodeLinkFill fill);
// The fill of a game with no compiled code: its link record stays empty, so every code entry
// runs as bytecode.
int32_t TestGame_FillWithoutCode(CodeLinkRecord* record);
// Frees what running the game's rooms made: the live and stored rooms, the carried and live
// instances, the object lists and the cameras.
void TestGame_FreeRooms();
// Frees the tables the load made: scripts, timelines, objects, rooms, the image, the link record,
// the header, the name tables and the built-in variable table. The global object stays: the
// collector's roots are the fixture's to drop (GC_Shutdown, as the runner's shut-down does).
void TestGame_Unload();
