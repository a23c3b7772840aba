// Audio group files: "audiogroup%d.dat" read from the game folder, its blocks handed to the
// group's sounds, and the group steps of the audio frame.
#pragma once

#include <cstdint>

// Reads the group's file and starts loading it; false for group 0, an unknown group, a group
// that is not unloaded, or a file that cannot be read.
bool Audio_GroupLoad(int32_t group);
// Parses every pending group file: its blocks go to the group's sounds and the group loads.
void Audio_GroupProcessLoaded();
// Once per frame: pending files, an "audiogroup_load" event per finished load, and the group
// files no group needs any more freed.
void Audio_GroupFrameStep();
