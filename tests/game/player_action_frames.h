// The frames of the player action recordings: the tests hold the keys on them and the probes
// set the scene and read the facts around them.
#pragma once

#include <cstdint>

namespace PlayerFrames {

// The first frame of recorded input; the world is ready long before.
constexpr int32_t kStart = 240;

// "player_work": a swing, a tree felled and its drops picked up, a stone wall broken, a chest
// placed, a tile tilled and planted, bread eaten, a blow with the empty hand.
constexpr int32_t kSwing = kStart; // attack held 6 frames
constexpr int32_t kSwingSeen = kStart + 22;
constexpr int32_t kTree = kStart + 24;      // probe: a grown tree on the right tile
constexpr int32_t kFaceRight = kStart + 26; // D one frame
constexpr int32_t kBreakTree = kStart + 30; // attack held 45 frames: three blows
constexpr int32_t kGather = kStart + 84;    // probe: the felled tree's wood moved beside the player
constexpr int32_t kTreeSeen = kStart + 120;
constexpr int32_t kWall = kStart + 122;      // the stone wall set at kTreeSeen, before its blows
constexpr int32_t kPickaxe = kStart + 124;   // "2"
constexpr int32_t kBreakWall = kStart + 128; // attack held 45 frames: three blows
constexpr int32_t kWallSeen = kStart + 180;
constexpr int32_t kChestKey = kStart + 184;  // "3"
constexpr int32_t kPlace = kStart + 186;     // use
constexpr int32_t kHoe = kStart + 192;       // the hoe's turn
constexpr int32_t kHoeKey = kStart + 194;    // "4"
constexpr int32_t kFaceUp = kStart + 196;    // W one frame
constexpr int32_t kTill = kStart + 200;      // use
constexpr int32_t kSeed = kStart + 204;      // the seeds' turn
constexpr int32_t kSeedKey = kStart + 206;   // "5"
constexpr int32_t kPlant = kStart + 208;     // use
constexpr int32_t kBread = kStart + 212;     // probe: food at 10
constexpr int32_t kBreadKey = kStart + 214;  // "6"
constexpr int32_t kFaceDown = kStart + 216;  // S one frame
constexpr int32_t kEat = kStart + 220;       // use
constexpr int32_t kEmptyKey = kStart + 224;  // "3": the chest's column, empty now
constexpr int32_t kEmptyBlow = kStart + 228; // attack held 6 frames
constexpr int32_t kWorkEnd = kStart + 252;   // probe: facts, save, end

// "player_water": fishing (a catch and a miss), the boat boarded and left, a roll, a death.
constexpr int32_t kFaceWater = kStart;  // S one frame: the water tile below is aimed at
constexpr int32_t kCast = kStart + 4;   // use: fishing
constexpr int32_t kCatch = kStart + 19; // use: the marker at 0.5
constexpr int32_t kCaught = kStart + 22;
constexpr int32_t kRecast = kStart + 26; // use: fishing again
constexpr int32_t kMiss = kStart + 34;   // use: the marker near 0.77
constexpr int32_t kMissed = kStart + 38;
constexpr int32_t kBoatKey = kStart + 40; // "2"
constexpr int32_t kBoard = kStart + 44;   // use
constexpr int32_t kBoarded = kStart + 48;
constexpr int32_t kFaceLand = kStart + 50; // W one frame
constexpr int32_t kLeave = kStart + 54;    // use
constexpr int32_t kLeft = kStart + 58;
constexpr int32_t kFaceLeft = kStart + 60; // A one frame
constexpr int32_t kRoll = kStart + 64;     // roll one frame
constexpr int32_t kRolled = kStart + 90;
constexpr int32_t kKill = kStart + 92;      // probe: a deadly hit
constexpr int32_t kWaterEnd = kStart + 100; // probe: facts, save, end

// "player_lasso": a throw past a dropped item onto a creature, its pull, a throw recalled.
constexpr int32_t kLassoFace = kStart;       // D one frame
constexpr int32_t kThrow = kStart + 4;       // use
constexpr int32_t kCaughtSeen = kStart + 30; // probe: the catch, then the pull at chosen distances
constexpr int32_t kRethrow = kStart + 36;    // use
constexpr int32_t kRethrown = kStart + 38;
constexpr int32_t kRecall = kStart + 40; // use
constexpr int32_t kLassoEnd = kStart + 44;

} // namespace PlayerFrames
