// The data file of the instance, motion and room built-in tests, built with the data-file
// writer (kept apart: the writer's records and the runner's classes share names).
#pragma once

#include <cstdint>
#include <vector>

// Sprite 0: 8 × 8, solid all over, origin at its top left. Objects: 0 obj_a and 1 obj_b (child
// of obj_a) with sprite 0, 2 obj_wall (sprite 0, solid), 3 obj_point (no sprite).
// Rooms: 0 rm_main (200 × 100; layer "Things" id 3 holding 100001 obj_a at (10, 10), 100002
// obj_b at (50, 10), 100003 obj_wall at (100, 10), 100004 obj_point at (150, 50)),
// 1 rm_second (empty). Room order 0, 1.
std::vector<uint8_t> InstanceGame_Build();
