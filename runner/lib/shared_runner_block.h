// The shared runner block: the window geometry and focus state that the window code keeps
// and that game_change hands to the game it starts.
#pragma once

#include <cstdint>

class CWindow;

struct SharedRunnerBlock {
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t outerWidth = 0;
    int32_t outerHeight = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t fullscreenWidth = 0;
    int32_t fullscreenHeight = 0;
    uint32_t style = 0;
    uint32_t windowedStyle = 0;
    uint32_t borderlessStyle = 0;
    CWindow* window = nullptr;
    int32_t focus = 0;
    bool fullscreenWanted = false;
    bool displaySwitched = false; // full screen applied to the swap chain
    bool borderlessFullscreen = false;
    // While set, presents go out without vsync; a block this process makes holds 0.
    bool noVSync = false;
    // Counted at the second present: the game that started this one waits for it to change.
    int32_t presentedCount = 0;
    // Handed over by the game that started this one rather than made by this process.
    bool inherited = false;
    // Track sizes of the client area; 0 for none.
    int32_t minWidth = 0;
    int32_t maxWidth = 0;
    int32_t minHeight = 0;
    int32_t maxHeight = 0;
};

// Makes a fresh block for this process.
void SharedRunnerBlock_Init();
SharedRunnerBlock& SharedRunnerBlock_Get();
