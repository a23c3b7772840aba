// The data file of the dispatch tests' game, built with the data-file writer (kept apart: the
// writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

// Objects: 0 obj_base (Create, Step, CleanUp, Alarm 0, Room Start with code; End Step without),
// 1 obj_child of obj_base (its own Step), 2 obj_loop (User Defined 0 that dispatches itself).
// Code ids are rows of the test's code table.
std::vector<uint8_t> EventDispatch_BuildGame();
