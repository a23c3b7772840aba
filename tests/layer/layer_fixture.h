// The layer tests' fixture: the test game with its compiled code (layer_game_code.h), its data
// file loaded through the runner's loader, the layer built-ins registered, and everything put
// back afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/core/values/rvalue.h"
#include "tests/core/capture_console.h"
#include "tests/layer/layer_game_code.h"

class CRoom;
struct CLayer;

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
