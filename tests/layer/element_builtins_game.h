// The element built-in tests' game: kept apart from the tests, whose runner classes share names
// with the writer's records.
#pragma once

#include <cstdint>
#include <vector>

// Sprite 0 spr_four: 4 frames. Font 0 fnt_a. Room 0 rm_elements (640 x 480), layers in file order:
//   "Back" id 2 depth 100: a background of sprite 0, frame 1, named after its layer;
//   "Assets" id 3 depth 10: a sprite element "Tree" (sprite 0, x 5, colour 0x80123456), then a
//   text item "Tree" ("Hi") and two tiles (the second at x 40);
//   "Empty" id 4 depth 20, no elements.
// Room 1 rm_other: a layer "Other" id 6 depth 0.
std::vector<uint8_t> ElementGame_Build();
