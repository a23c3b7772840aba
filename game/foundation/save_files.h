// The save files: each is one line of JSON, written whole, and read and checked whole before
// anything of it is used, so that a damaged file is refused instead of stopping the game or
// being applied in part.
#pragma once

#include <string>

#include "game/link/game_value.h"

class VVObjectBase;

// The player file's struct, or undefined (with a debug line saying why) when the file is
// missing, empty, not JSON, names an asset that does not exist or lacks a key of the player.
CValue SaveFile_ReadPlayer(VVObjectBase* self, const std::string& name);
// The world file's struct, or undefined as above when it is not a whole world of the grid's
// size with every chunk record complete.
CValue SaveFile_ReadWorld(VVObjectBase* self, const std::string& name);
// Writes the text as the named file, which the runner replaces only once the new one is whole;
// false (with a debug line) when it could not be written.
bool SaveFile_Write(VVObjectBase* self, const std::string& name, const CValue& text);
