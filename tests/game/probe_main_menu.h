// The main menu's buttons pressed from a probe as a player does, with a slot name typed into the
// Save Slot box first.
#pragma once

#include <string>

class VVObjectBase;

// Activates the button of that label ("New Game", "Load Game") after putting the slot in the box.
void ProbeMenu_Press(VVObjectBase* self, const char* label, const std::string& slot);
