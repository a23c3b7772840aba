// A graphics test that loads a game whose texture chunks the test builds with the data-file
// writer, on the recording device; and the runner's raw image block for page images.
#pragma once

#include "tests/gfx/gfx_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <cstdint>
#include <vector>

// A "RAW " block of 32-bit pixels (RGBA words, rows top first).
std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgba);

class TextureGameTest : public GfxTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the file through the header pass and the chunk pass.
    void Load(const datafile::DataFileWriter& writer);

    datafile::DataFileWriter writer;
};
