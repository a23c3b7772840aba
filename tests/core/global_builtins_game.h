// The data file of the global built-in variable tests' game, built with the data-file writer
// (kept apart: the writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

// Object 0 obj_counter: Other 6 (no more lives) runs code 0, Other 9 (no more health) code 1.
std::vector<uint8_t> GlobalBuiltins_BuildGame();
