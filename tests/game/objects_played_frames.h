// The frames of the world-object recordings: the tests put the input on them and the probes
// read the game a few frames after each action.
#pragma once

#include <cstdint>

namespace ObjectsFrames {

// The first frame of recorded input: under playback the loading screen holds its two seconds
// for 120 frames, and the world is ready about 180 frames in.
constexpr int32_t kStart = 240;
constexpr int32_t T(int32_t frame) {
    return kStart + frame;
}

// "objects_played_stations": a crafting station placed and used through its window (page 1:
// a cooking station, a smelting station held down, a chest, a smelting station without the
// rock); the three placed around the player; smelting and cooking started; the chest filled;
// a save through the pause menu (slot 1); the dish served; a cooking recipe without its
// material; the chest emptied; a second save (slot 2) once the smelting has ended.
constexpr int32_t kPlaceCrafting = T(6);
constexpr int32_t kOpenCrafting = T(12);
constexpr int32_t kScrollDown = T(20);
constexpr int32_t kCraftCooking = T(28);
constexpr int32_t kCraftSmelting = T(36); // the button held ten frames
constexpr int32_t kCraftChest = T(52);
constexpr int32_t kCraftSmeltingAgain = T(60);
constexpr int32_t kCrafted = T(68);
constexpr int32_t kCloseCrafting = T(70);
constexpr int32_t kPlaceCooking = T(82);
constexpr int32_t kPlaceSmelting = T(90);
constexpr int32_t kPlaceChest = T(98);
constexpr int32_t kPlaced = T(102);
constexpr int32_t kOpenSmelting = T(108);
constexpr int32_t kSmelt = T(116);
constexpr int32_t kOpenCooking = T(128);
constexpr int32_t kCook = T(136);
constexpr int32_t kCooking = T(142);
constexpr int32_t kOpenChest = T(148);
constexpr int32_t kTakeWood = T(156);
constexpr int32_t kStoreWood = T(164);
constexpr int32_t kChestFilled = T(172);
constexpr int32_t kCloseChest = T(174);
constexpr int32_t kPause = T(182);
constexpr int32_t kPaused = T(188);
constexpr int32_t kSave = T(190);
constexpr int32_t kSaved = T(198);
constexpr int32_t kServe = T(274);
constexpr int32_t kServed = T(280);
constexpr int32_t kOpenCookingAgain = T(330); // the dish has landed with the player
constexpr int32_t kCookWithout = T(338);
constexpr int32_t kNothingCooked = T(346);
constexpr int32_t kCloseCooking = T(348);
constexpr int32_t kOpenChestAgain = T(360);
constexpr int32_t kTakeBack = T(368);
constexpr int32_t kPutBack = T(376);
constexpr int32_t kChestEmptied = T(384);
constexpr int32_t kCloseChestAgain = T(386);
constexpr int32_t kPauseAgain = T(440);
constexpr int32_t kSaveAgain = T(448);
constexpr int32_t kStationsEnd = T(460);

// "objects_played_hole": a hole driller placed up-left and started; two tiles tilled and
// planted; an unripe and a ripe crop harvested and a grown tree felled with the bare hand; a
// walk over the drops; the hole entered (saving slot 1); the ladder climbed (saving again).
constexpr int32_t kPlaceDriller = T(6);
constexpr int32_t kStartDriller = T(10);
constexpr int32_t kTillDown = T(18);
constexpr int32_t kPlantDown = T(26);
constexpr int32_t kTillRight = T(34);
constexpr int32_t kPlantRight = T(42);
constexpr int32_t kPlanted = T(46); // probe: the right crop is let grow to full size
constexpr int32_t kHarvestUnripe = T(54);
constexpr int32_t kHarvestRipe = T(78);
constexpr int32_t kFellTree = T(102); // the button held 45 frames: three blows
constexpr int32_t kWalkLeft = T(152);
constexpr int32_t kWalkBack = T(222); // after a rest where the tree stood
constexpr int32_t kHarvested = T(300);
constexpr int32_t kHoleMade = T(490);
constexpr int32_t kEnterHole = T(498);
constexpr int32_t kClimbFrom = T(512); // the use key tapped every 4 frames from here
constexpr int32_t kHoleFrames = T(1100);

} // namespace ObjectsFrames
