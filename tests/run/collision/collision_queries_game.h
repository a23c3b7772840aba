// The data file of the collision-query tests' game, built with the data-file writer (kept apart:
// the writer's records and the runner's classes share names).
#pragma once

#include <cstdint>
#include <vector>

// Sprites: 0 spr_block (8 x 8), 1 spr_floor (300 x 10), both with rectangle masks over every
// pixel. Objects, all showing spr_block: 0 obj_parent, 1 obj_child (child of obj_parent),
// 2 obj_solid (solid), 3 obj_other, 4 obj_empty (never placed). Room 0 rm_queries, empty.
std::vector<uint8_t> CollisionQueriesGame_Build();
