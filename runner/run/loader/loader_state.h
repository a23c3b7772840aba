// What the loader keeps of the game data file: the image and the lists that later modules
// read from it.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/code/compiled/bytecode_table.h"
#include "runner/run/loader/wad_chunk.h"

class IniFile;

struct LoaderState {
    // The game file in memory; it stays for the whole pass and chunk readers point into it.
    WadImage image;
    uint8_t* end = nullptr;
    // The image size plus 128.
    uint32_t loadSize = 0;

    // The parsed options.ini beside the game file, or none.
    IniFile* optionsIni = nullptr;

    // VARI: the chunk data and its size in words.
    const uint8_t* variables = nullptr;
    uint32_t variableWords = 0;
    // The header pass met a CODE chunk.
    bool hasCode = false;
    // The first CODE chunk: the only bytes the binding of names may change.
    CWadChunk code;
    // The counts of the variable chunk (the user count 2 when the chunk says 0).
    int32_t globalVariableCount = 0;
    int32_t userVariableCount = 0;
    int32_t maxLocals = 0;

    // FEAT: the feature names (null where the offset is 0).
    std::vector<const char*> features;
    // GLOB and GMEN: the code ids of the global-init and game-end scripts.
    std::vector<uint32_t> globalInit;
    std::vector<uint32_t> gameEnd;
    // TPAG: the chunk data, for the texture pages.
    const uint8_t* texturePages = nullptr;
    uint32_t texturePagesSize = 0;
};

extern LoaderState g_Loader;

// Event and moment code units are made when the data file has a CODE chunk or the compiled
// game is linked.
bool Loader_GameHasCode();

// Takes the bytes as the game image (the loader owns and frees them); they must be followed
// by one zero byte.
void Loader_SetImage(uint8_t* bytes, uint32_t size);
// Frees the image and forgets everything read from it.
void Loader_ForgetImage();

// Whether the pointer lies inside the loaded game image (such data is never written or freed).
bool Wad_Contains(const void* pointer);
