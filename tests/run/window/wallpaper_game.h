// The data file of the live-wallpaper tests' game (kept apart: the writer's records and the
// runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

// Object 0 obj_wallpaper with Other 79 (code row 0) and Other 81 (code row 1); object 1
// obj_quiet without events.
std::vector<uint8_t> WallpaperGame_Build();
