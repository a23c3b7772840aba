// The sound group of built-in functions.
#pragma once

// Registers the audio built-ins built so far: the recording ones.
void InitSoundFunctions();
