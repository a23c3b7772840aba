// The compiled game's link record: the references its code uses and its code table, handed to
// the runner at start-up.
#pragma once

#include <cstdint>

#include "runner/core/system/code_link.h"

struct CodeEntry;

// Registers a reference of the record (at static initialisation; see GAME_VAR and friends). A
// user variable gets its slot id when the record is filled; a built-in variable and a function
// are bound by the runner.
bool GameLink_AddVariable(NameRef* ref);
bool GameLink_AddBuiltinVariable(NameRef* ref);
bool GameLink_AddFunction(NameRef* ref);

// CodeLink_Fill (runner/code/compiled/code_link.h) is the game's: it fills the record with the
// game's references and code table.

// The code table, one row per line of game/link/entries.txt (generated).
extern CodeEntry g_GameCodeEntries[];
extern const int32_t g_GameCodeEntryCount;
