// The surroundings of a benchmark that runs the real game: SDL's offscreen video driver unless
// another is named, and a data folder of its own, since a new game deletes the save slot's files
// in the player's folder; the folder goes when the process exits.
#pragma once

// Called from a static initialiser of the benchmark's scenario, before the runner starts.
bool BenchGame_PrepareEnvironment();
