// The optional debug-information file beside the game file (extension ".vvdebug"): script
// sources by code index, the script table and the instance records for the debugger link.
#pragma once

#include <cstdint>

struct DebugInfoState {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    // DBGI: code index to debug entry number, and the entries' offsets in the file.
    const uint8_t* entryOfCode = nullptr;
    uint32_t codeCount = 0;
    const uint8_t* entryOffsets = nullptr;
    uint32_t entryCount = 0;
    // SCPT: the data after its first word, for the code units, and its size in bytes.
    const uint8_t* scripts = nullptr;
    uint32_t scriptsSize = 0;
    // INST: the count and the records, for the debugger link, and their size in bytes.
    uint32_t instanceCount = 0;
    const uint8_t* instances = nullptr;
    uint32_t instancesSize = 0;
};

extern DebugInfoState g_DebugInfo;

// Reads the debug file of the game file when the bundle area has one; a file whose size does
// not match its container, or whose chunks are malformed, is ignored whole.
void DebugInfo_Load(const char* gameFile);
// The script source of the code index, or null.
const char* DebugInfo_GetScriptSource(int32_t codeIndex);
// Frees the debug image and clears every pointer and count.
void DebugInfo_Free();
