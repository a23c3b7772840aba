// The frames of the long played round, shared by its recordings and the probe that watches them.
// The round is played in two runs, the second from the files the first saved.
#pragma once

#include <cstdint>

namespace LongFrames {

// From a fresh start: after the flower and the first save (game_played.h) a tree felled and its
// wood picked up, the player's own crafting, the creative window, the stations placed and used, a
// hole drill set going. The probe sets the clock to night at kNightAt, as a day lasts 36,780
// steps; the night creature comes 600 night steps later and is fought with the crafted sword
// until kFightEnd. A save, Quit and the main menu's Quit.
constexpr int32_t kNightAt = 700;
constexpr int32_t kFightEnd = 2140;
constexpr int32_t kDaySaveAt = 2150;
constexpr int32_t kDayFrames = 2240;

// From the first run's files: Load Game, back to the drilled hole and down it; the recording ends
// there and the probe's player plays on in the caves, writing its input into the recording.
constexpr int32_t kEnterHoleAt = 460;
constexpr int32_t kCavesFrames = kEnterHoleAt + 20;

} // namespace LongFrames
