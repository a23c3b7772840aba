// Sprite test games: data files with a SPRT chunk, written by the writer and read by the
// runner's own loader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/datafile/data_file_writer.h"

// A bitmap sprite of the size with its box over the whole image and one frame.
datafile::SpriteRecord SpriteGame_Bitmap(datafile::DataFileWriter& file, const std::string& name,
                                         int32_t width, int32_t height);
// A page entry for a whole w × h frame on page 0; its index.
int32_t SpriteGame_Frame(datafile::DataFileWriter& file, int16_t w, int16_t h);

// File offset of the data of the chunk with the tag; 0 when absent.
uint32_t SpriteGame_ChunkData(const std::vector<uint8_t>& file, const char* tag);
void SpriteGame_PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value);
uint32_t SpriteGame_U32(const std::vector<uint8_t>& file, uint32_t at);

class SpriteGameTest : public testing::Test {
  protected:
    datafile::DataFileWriter file;

    // Loads the file through the loader; false when the chunk pass fails.
    bool Load();
    // Loads a file that must fail; the load error's text.
    std::string LoadError();
    // The built file, to be changed before LoadBytes.
    std::vector<uint8_t> Bytes() const { return file.Build(); }
    // Loads those bytes; the load error's text, or "(loaded)".
    std::string LoadBytes(const std::vector<uint8_t>& bytes);
    void TearDown() override;

  private:
    bool m_loaded = false;
};
