// The data file of the path and planner tests, built with the data-file writer (kept apart: the
// writer's records and the runner's classes share names).
#pragma once

#include <cstdint>
#include <vector>

// Sprite 0: 8 × 8, solid all over, origin at its top left. Objects: 0 obj_walker, 1 obj_wall
// (solid), 2 obj_post (not solid), all with sprite 0.
// Paths: 0 pth_square (straight, closed: (0,0) (100,0) (100,100) (0,100)), 1 empty,
// 2 pth_curve (smooth, open, precision 4: (0,0) (100,0) (100,100)), 3 without a name (kind 5,
// precision 12, open, one point (7, 9) at speed 50), 4 pth_hook (straight, open: (0,0) (80,0)
// (80,40)).
// Room 0 rm_paths (320 × 240; layer "Things" id 3): 100001 obj_walker at (20, 20); 100002
// obj_wall at (100, 0) scaled to 8 × 120 pixels; 100003 obj_post at (200, 100).
std::vector<uint8_t> PathGame_Build();
