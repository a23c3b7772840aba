// What the window tests share: clicks and key taps added to a recording, the screen points of
// window cells, and the "snap" facts of the window probes read back by frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_recording.h"
#include "tests/game/probe_facts.h"

// A mouse button pressed over (x, y) on the frame after the pointer got there, held two frames.
void GuiTest_Click(CGameRecording& recording, int32_t frame, int32_t x, int32_t y,
                   int32_t button = 1);
// A key held for two frames.
void GuiTest_Tap(CGameRecording& recording, int32_t frame, int32_t key);

// Cell centres, in GUI pixels, with the game's 1920 x 1080 layer: the player inventory window
// alone or right of another window, and the window left of the player inventory.
struct GuiPoint {
    int32_t x;
    int32_t y;
};
GuiPoint GuiTest_PlayerCell(int32_t column, int32_t row, bool beside = false);
GuiPoint GuiTest_CreativeCell(int32_t column, int32_t row);
GuiPoint GuiTest_RecipeRow(int32_t row);
// The recipe window's scroll-down button.
GuiPoint GuiTest_RecipeScrollDown();

// The pointer is moved (by way of a pixel beside the point) 200 pixels from the window's centre
// towards the neighbour (dx, dy) on the frame, which makes the player aim at that neighbour for
// the next second, also when the pointer was there already.
void GuiTest_AimAt(CGameRecording& recording, int32_t frame, int32_t dx, int32_t dy);

// One "snap" fact: the step it was printed in and its '|'-separated fields after that.
struct GuiSnap {
    int32_t frame = -1;
    std::vector<std::string> fields;
};
std::vector<GuiSnap> GuiTest_Snaps(const ProbeFacts& facts, const std::string& name);
// The last snap printed at or before the frame (frame -1 when there is none).
GuiSnap GuiTest_At(const std::vector<GuiSnap>& snaps, int32_t frame);
