// The layer tests' fixture: the test game's compiled code (its events are logged), its data
// file loaded through the runner's loader, the layer built-ins registered, and everything put
// back afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/core/rvalue.h"
#include "tests/core/capture_console.h"

class CRoom;
struct CLayer;

// "<event type>/<subtype> <instance id>" for every event the game's code ran.
extern std::vector<std::string> g_LayerLog;
// Draw events (subtype 0) add " @x,y,w,h", the viewport they ran in.
extern bool g_LogViewport;
// What the game's script scr_hook (script 0) does, and what the logging event does after it
// logged.
extern std::function<void()> g_LayerScriptHook;
extern std::function<void()> g_LayerEventHook;

// A script value made by the test; freed by the fixture's teardown.
struct TestValue {
    enum Kind { NUMBER, TEXT, REF, UNDEFINED } kind;
    double number = 0;
    std::string text;
    uint32_t tag = 0;
};
TestValue Num(double number);
TestValue Text(const char* text);
TestValue Ref(uint32_t tag, int32_t index);
TestValue Undefined();

class LayerGameTest : public ::testing::Test {
  protected:
    CaptureConsole console;

    void SetUp() override;
    void TearDown() override;
    // Loads the bytes through the runner's loader.
    void Load(const std::vector<uint8_t>& file);
    // Loads the layer game and enters the room.
    void Enter(int32_t room);
    // Calls a built-in through the registry; the result is kept in `result` until the next
    // call. Returns the error text raised, "" when none.
    std::string Call(const char* name, std::initializer_list<TestValue> args);
    // The result as a number (references give their index).
    double Number() const;
    // The console text so far, then emptied.
    std::string TakeConsole();
    // The current room's layer names from the nearest to the deepest ("-" for none).
    static std::vector<std::string> LayerNames(CRoom* room);

    RValue result{};

  private:
    tagIConsole* m_runner = nullptr;
    tagIConsole* m_startup = nullptr;
};
