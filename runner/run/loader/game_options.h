// The game options of the data file's OPTN chunk: their defaults, the reset at the start of
// each chunk pass, and the chunk reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameOptionsState {
    bool fullScreen = false; // kept only; the header's flag decides
    bool showCursor = true;
    uint32_t windowColour = 0xFFFFFF;
    bool altEnterTogglesFullscreen = true;
    bool freezeInBackground = false; // skip frames while another window is in front
    bool errorsAbort = false;        // every error shown as if it aborted
    // Kept from one pass to the next (the reset leaves them).
    bool collisionCompatibility = false;
    bool fileSandboxOff = false; // never on in wallpaper mode
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t versionBuild = 0;
    int32_t versionRevision = 0;
    // The option constants other than "@@..." ones, as two parallel lists.
    std::vector<std::string> constantNames;
    std::vector<std::string> constantValues;
};

extern GameOptionsState g_GameOptions;

// The defaults at the start of the chunk pass; collision compatibility, the file sandbox and
// array copy-on-write keep their values. Error dialogs stay as the command line left them.
void GameOptions_Reset();

enum class OptionLoadResult : uint8_t {
    Loaded,
    Ignored,   // a new form of another version than 2; loading goes on
    Malformed, // too short, or a string offset outside the file: reported, loading fails
};

// Reads the OPTN chunk data; string offsets are resolved in the whole file image.
OptionLoadResult Option_Load(const uint8_t* data, uint32_t size, const uint8_t* image,
                             uint32_t imageSize);
