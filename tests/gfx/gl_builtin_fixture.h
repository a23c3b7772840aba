// The real-GL device with the graphics built-ins registered: calls by registered name, the
// error they raised, and a game loaded from a data file built with the writer.
#pragma once

#include "tests/core/value_test_util.h"
#include "tests/gfx/gl_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <initializer_list>
#include <memory>
#include <string>

class GlBuiltinTest : public GlDeviceTest {
  public:
    // Runs the built-in registered under the name; its result.
    static std::unique_ptr<TV> Call(const char* name, std::initializer_list<RValue*> args = {});
    // The result as a number (reals, bools, integers, references' indices).
    static double Number(const std::unique_ptr<TV>& result);
    // The reals of an array result.
    static std::vector<double> Reals(const std::unique_ptr<TV>& result);

  protected:
    void SetUp() override;
    void TearDown() override;

    // The message of the error raised since the last call ("" for none).
    static std::string TakeError();
    // Loads the writer's file through the loader (its chunk pass).
    void Load(datafile::DataFileWriter& writer);
};

// Every pixel of the screen that differs from the expected one by more than the tolerance.
int32_t CountMismatches(const std::vector<Pixel>& screen, const Pixel& expected, int tolerance);
