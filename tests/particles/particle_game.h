// The particle tests' games, built with the data-file writer. Kept apart from the tests: the
// writer's records and the runner's share names.
#pragma once

#include <cstdint>
#include <vector>

// Emitter asset 0 "em_sparks": a burst of 40 particles of a square (shape 2) at size 0.1 in the
// region centred on (32, 24), 16 x 8, living 100 steps, colour words kSparkColour (red, alpha
// 255) with `additive` blending. Emitter asset 1 "em_dim": disabled, a stream in an ellipse,
// first colour kDimColour, life 7.9 to 12.2. Particle-system asset 0 "ps_sparks" (origin 5, 6)
// lists emitters 0 and 1; asset 1 is an empty slot.
// Room 0 "rm_sparks", 64 x 48 in kSparkRoomColour: layer "Effects" (assets, depth 10) holding a
// particle element of asset 0 at (0, 0); layer "Back" (depth 100). Room 1 "rm_next": layers
// "effects" (id 3, depth 5) and "Ground" (id 4, depth 0), both of the room editor. Room 2
// "rm_bare" has no layers.
inline constexpr uint32_t kSparkColour = 0xFF0000FF;   // alpha, blue, green, red
inline constexpr uint32_t kDimColour = 0x80FF0000;     // alpha 128, pure blue
inline constexpr uint32_t kSparkRoomColour = 0x800000; // 0xBBGGRR: dark blue
inline constexpr float kSparkLeft = 24, kSparkTop = 20, kSparkRight = 40, kSparkBottom = 28;
std::vector<uint8_t> ParticleGame_Build(bool additive = false);

// Faults the loader must refuse, one per variant.
enum ParticleGameFault {
    FAULT_SHAPE,         // an emitter's particle shape is 14
    FAULT_SPRITE,        // an emitter's particle sprite does not exist
    FAULT_EMITTER_COUNT, // a particle system's emitter count runs past the chunk
    FAULT_ENTRY_COUNT,   // the emitter list's count runs past the chunk
    FAULT_SYSTEM_NAME,   // a particle system's name lies past the end of the file
};
std::vector<uint8_t> ParticleGame_BuildFaulty(ParticleGameFault fault);
