// The long played round's recordings, built from the frames of game_long_frames.h.
#pragma once

#include "tests/game/game_recording.h"

// From a fresh start: the flower and the first save, a tree felled, the player's own crafting,
// the creative window, the stations, a hole drill set going, the night creature fought, a save
// and quit.
CGameRecording GameLong_Day();
// From the day's files: Load Game, back to the drilled hole and down it into the caves, where the
// probe's player takes over (probe_golem_bot.cpp).
CGameRecording GameLong_Caves();
