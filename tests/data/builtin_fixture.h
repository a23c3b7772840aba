// Fixture of the built-in tests of this subsystem: temporary file areas, every built-in group
// registered afresh, the runner console captured, and calls by registered name.
#pragma once

#include "tests/core/value_test_util.h"
#include "tests/data/file_area_fixture.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class BuiltinTest : public FileAreaTest {
  public:
    // Runs the built-in registered under the name through Builtin_Call; its result.
    static std::unique_ptr<TV> Call(const char* name, std::initializer_list<RValue*> args);
    static std::unique_ptr<TV> Call(const char* name, std::vector<RValue*> args);
    // The result as a number: reals, bools, int32, int64 and references (their index).
    static double Number(const std::unique_ptr<TV>& result);

  protected:
    CaptureConsole console;

    void SetUp() override;
    void TearDown() override;

    // The error reported since the last call ("" for none); the error state starts afresh.
    static std::string TakeError();
    // The console text since the last call.
    std::string TakeConsole();

  private:
    tagIConsole* m_savedConsole = nullptr;
};
