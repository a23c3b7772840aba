// The options file's pre-graphics hook: a native library from the game's folder whose export
// is called with one text before graphics start.
#pragma once

// Tries the "|"-separated library names in order; the first that exists in the game's folder
// is loaded and its export called with the argument text.
void Extension_PreGraphicsInit(const char* fileList, const char* exportName, const char* argument);
