// The frames of the display recordings: the test puts its clicks and keys on them and the probe
// reads the game and asks for the screen around them. Under playback a new world is ready about
// 180 frames after New Game.
#pragma once

#include <cstdint>

namespace DisplayFrames {

constexpr int32_t kMenuShot = 16;
constexpr int32_t kNewGame = 20;    // the pointer on New Game; the button goes down four later
constexpr int32_t kWorldShot = 250; // the HUD over a black veil, in the first mode
constexpr int32_t kInventory = 256; // E opens the player's inventory
constexpr int32_t kSlot = 266;      // the pointer on the filled slot; the button a frame later
constexpr int32_t kHand = 274;      // the picked-up stack is read
constexpr int32_t kCloseInventory = 278;
constexpr int32_t kAim = 286;    // the pointer above the player, whom the camera shows off centre
constexpr int32_t kSwitch = 290; // full screen switched as Alt+Enter does
constexpr int32_t kSwitchedShot = 320; // the HUD again, in the other mode
constexpr int32_t kPause = 326;        // Escape opens the pause menu
constexpr int32_t kSettingsRow = 336;  // the pointer on Settings; the button a frame later
constexpr int32_t kSettingsOpen = 346; // the settings window is looked for
constexpr int32_t kFrames = 350;

} // namespace DisplayFrames
