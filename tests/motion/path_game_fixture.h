// The path game loaded through the real loader with its room started, every built-in
// registered, and the path and grid tables emptied after each test.
#pragma once

#include "runner/core/instances/instance.h"
#include "tests/lib/lib_test_util.h"

enum PathGameObjects { OBJ_WALKER, OBJ_WALL, OBJ_POST };
enum PathGameInstances { WALKER = 100001, WALL = 100002, POST = 100003 };
constexpr uint32_t kPathTag = 0x01000004;

class PathGameTest : public LibTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    static CInstance* I(int32_t id);
};
