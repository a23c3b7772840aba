// The frames of the window picture recording: the test puts the keys on them and the probe reads
// the windows and asks for the picture on the shot frames. Under playback the new world is ready
// about 200 frames after the start.
#pragma once

#include <cstdint>

namespace GuiPictureFrames {

struct Shown {
    const char* name;
    int32_t key; // the key that opens the window, tapped on `open`, again on `shot` + 6
    int32_t open;
    int32_t shot;
};

constexpr int32_t kEscape = 27;
constexpr Shown kShown[] = {
    {"pause", kEscape, 300, 312},
    {"inventory", 'E', 330, 342},
    {"creative", 'I', 360, 372},
};
constexpr int32_t kShownCount = sizeof kShown / sizeof kShown[0];
constexpr int32_t kFrames = 400;

} // namespace GuiPictureFrames
