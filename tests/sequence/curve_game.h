// Test games with animation curves: data files built with the writer and loaded through the
// runner's loader, every built-in registered, and struct members read and written the way
// compiled code reads and writes them.
#pragma once

#include "tests/lib/lib_test_util.h"
#include "tools/datafile/data_file_writer.h"

#include <memory>
#include <string>
#include <vector>

// A channel of points (x, y) of the given type and iterations.
datafile::CurveChannelRecord CurveGame_Channel(int32_t type, int32_t iterations,
                                               std::vector<std::pair<float, float>> points,
                                               const std::string& name = "");
// The game's eight curves, at indices 0 to 7.
void CurveGame_AddGameCurves(datafile::DataFileWriter& writer);

class CurveGameTest : public LibTest {
  protected:
    void TearDown() override;

    // Each load first unloads the game before it, but keeps its global object, as a second game
    // of the same process does.
    // Loads the file; the test fails when the load does not.
    void Load(const datafile::DataFileWriter& writer);
    // Loads the bytes; the load error's text, or "(loaded)".
    std::string LoadError(const std::vector<uint8_t>& file);

    // A member read or written as compiled code does; the error it raised lands in TakeError.
    std::unique_ptr<TV> Read(VVObjectBase* object, const char* name,
                             int32_t index = ARRAY_INDEX_NONE);
    void Write(VVObjectBase* object, const char* name, const TV& value,
               int32_t index = ARRAY_INDEX_NONE);

    // animcurve_get_channel(curve, index)'s struct; null when the call gave none.
    VVObjectBase* ChannelOf(int32_t curve, int32_t channel);

  private:
    void Unload();

    bool m_loaded = false;
};
