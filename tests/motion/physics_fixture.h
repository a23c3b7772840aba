// The physics tests' fixture: the physics game loaded through the runner's loader, room 0
// entered with its world, the physics built-ins registered, and everything put back afterwards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/core/values/rvalue.h"
#include "tests/core/capture_console.h"
#include "tests/motion/physics_game.h"

class CInstance;
class CPhysicsWorld;

class PhysicsTest : public ::testing::Test {
  protected:
    CaptureConsole console;
    RValue result{};

    void SetUp() override;
    void TearDown() override;
    // Loads the file and enters room 0.
    void Enter(const std::vector<uint8_t>& file = PhysicsGame_Build());
    CInstance* Instance(int32_t id);
    CPhysicsWorld* World();
    // Calls a built-in with self (null for none) and numbers; the error text raised, "" when
    // none. The result stays in `result`.
    std::string Call(CInstance* self, const char* name, std::initializer_list<double> args);
    // The same, expecting no error; the result as a number.
    double Value(CInstance* self, const char* name, std::initializer_list<double> args);
    // Binds a new fixture (circle of the radius, or a box of half extents when halfHeight > 0,
    // in pixels) to the instance; the fixture's id on the body.
    int32_t Bind(int32_t id, float radius, float density, float restitution = 0,
                 float halfHeight = 0);
    // Runs the world's update for frames at the frame rate.
    void Step(int32_t frames, int32_t fps = 60);

  private:
    tagIConsole* m_runner = nullptr;
    tagIConsole* m_startup = nullptr;
};
