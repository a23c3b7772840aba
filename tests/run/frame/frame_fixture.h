// A room of the frame tests' game: its objects and timelines loaded, its compiled events
// logging what they receive, and instances made in it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/core/system/console.h"
#include "runner/run/rooms/room.h"
#include "tests/core/capture_console.h"

class CInstance;

// What the game's events logged: "<type>.<number> i<id>" for object events, "moment <time>
// tl<timeline> i<id>" for timeline moments.
extern std::vector<std::string> g_FrameLog;
// Run after an event or moment has logged, with its instance.
extern std::function<void(CInstance*)> g_FrameOnEvent;

class FrameFixture : public ::testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* savedRunner = nullptr;
    tagIConsole* savedStartup = nullptr;
    CRoom room;

    void SetUp() override;
    void TearDown() override;
    // A new instance of the object in the room, made at the current stamp.
    CInstance* Make(int32_t object, float x = 50.0f, float y = 50.0f);
};
