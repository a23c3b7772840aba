// The data file of the input tests' game, built with the data-file writer (kept apart: the
// writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

// The game InputGame; its header asks for XInput polling. Object 0 obj_keys: Keyboard, Key Press
// and Key Release 0, 1, 65 (A) and 66 (B). Object 1 obj_mouse: every Mouse subtype 0 to 13 and 50
// to 61. Object 2 obj_gesture: every Gesture subtype. Every event runs code 0, which logs it.
std::vector<uint8_t> InputGame_Build();
