// The rooms tests' fixture: the test game's compiled code (every event it receives is logged),
// its data file loaded, and everything put back afterwards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/capture_console.h"

class CInstance;
class CRoom;

// The log of the events and codes run: "<what> <instance id>".
extern std::vector<std::string> g_RoomLog;
// The room obj_goto asks for in its Create event.
extern int32_t g_GotoTarget;

class RoomGameTest : public ::testing::Test {
  protected:
    CaptureConsole console;

    void SetUp() override;
    void TearDown() override;
    // Builds the game with the room order and loads it through the runner's loader.
    void Load(const std::vector<uint32_t>& order);
    // The log so far, then empties it.
    std::vector<std::string> TakeLog();
    // The ids of the current room's active instances, in list order.
    static std::vector<int32_t> ActiveIds();
    // The current room's instances of an object.
    static std::vector<CInstance*> InstancesOf(int32_t object);
    // Runs a built-in of the game group (room, game and saved-game built-ins) through the
    // registry by its script name, with number arguments.
    static void Call(const char* name, std::initializer_list<double> numbers = {});

  private:
    tagIConsole* m_runner = nullptr;
    tagIConsole* m_startup = nullptr;
};
