// The data file of the collision tests' game, built with the data-file writer (kept apart: the
// writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

// Objects, all showing sprite 0: 0 obj_a (Collision with obj_b), 1 obj_b, 2 obj_child of
// obj_b, 3 obj_wall (solid), 4 obj_mover (Collision with obj_wall), 5 obj_x (Collision with
// obj_y), 6 obj_y (Collision with obj_x), 7 obj_ghost (managed, Collision with obj_b), 8
// obj_plain (in no Collision event). Every Collision event runs code 0.
std::vector<uint8_t> CollisionGame_Build();
