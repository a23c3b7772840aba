// The sound group of built-in functions.
#pragma once

// Registers the audio built-ins in their order.
void InitSoundFunctions();
