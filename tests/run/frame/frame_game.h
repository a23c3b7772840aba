// The data file of the frame tests' game, built with the data-file writer (kept apart: the
// writer's records and the runner's code table share names).
#pragma once

#include <cstdint>
#include <vector>

// Code rows of the game's compiled table.
enum FrameGameCode : int32_t {
    FRAME_CODE_LOG = 0,    // logs the event
    FRAME_CODE_MOMENT = 1, // logs the timeline moment
};

// Instances are numbered from 100000. Objects: 0 obj_logger (Begin Step, Step, End Step, Alarm
// 0, Other 0, 1, 7, 8, 62, 65, 70, 76 and 81, all logging), 1 obj_plain (Step). Timelines: 0
// tl_steps (moments 0 and 5), 1 - (empty slot), 2 tl_jump (moment 3).
std::vector<uint8_t> FrameGame_Build();
