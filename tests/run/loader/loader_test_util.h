// Loader tests: writer-built files run through the loader's passes, raw containers, and the
// chunks inside a built file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A copy of the bytes in runner memory followed by a zero byte, as the loader takes an image.
uint8_t* TestImage_Copy(const std::vector<uint8_t>& bytes);
// Both passes over a copy of the file (a CLoadError escapes); the chunk pass's result.
bool TestLoad(const std::vector<uint8_t>& bytes);
// The header pass alone.
void TestLoad_Header(const std::vector<uint8_t>& bytes);
// The u32 at a file offset of the loaded image.
uint32_t TestImage_U32(uint32_t at);

// A container of the chunks given, with its FORM size right.
std::vector<uint8_t>
TestFile_Raw(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks);
// Little-endian words as bytes.
std::vector<uint8_t> TestFile_Words(const std::vector<uint32_t>& words);
// File offset of the data of the first chunk with the tag (0 when absent), and of its size field.
uint32_t TestFile_ChunkData(const std::vector<uint8_t>& file, const char* tag);
uint32_t TestFile_U32(const std::vector<uint8_t>& file, uint32_t at);
void TestFile_PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value);

// Puts back everything a load changes (the tables read from the image freed), and registers no
// built-in functions.
void TestLoader_Reset();
