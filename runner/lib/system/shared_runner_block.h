// The shared runner block: the window geometry and display state that the window code keeps
// and that game_change hands to the game it starts. It lives in a 136-byte shared memory file
// whose descriptor a started game inherits through the environment.
#pragma once

#include <cstddef>
#include <cstdint>

class CWindow;

// The window placement as the hand-over carries it: 11 words.
struct SharedWindowPlacement {
    uint32_t length = 0;
    uint32_t flags = 0;
    uint32_t showCommand = 0;
    int32_t minX = 0, minY = 0;
    int32_t maxX = 0, maxY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SharedRunnerBlock {
    int32_t clientWidth = 640;
    int32_t clientHeight = 480;
    // The outer size of the window as created; at a hand-over, the client size.
    int32_t outerWidth = 640;
    int32_t outerHeight = 480;
    // The outer left edge; at a hand-over, the client area's.
    int32_t x = 0;
    int32_t y = 0;
    // The windowed size to restore after full screen; -1 none.
    int32_t fullscreenWidth = -1;
    int32_t fullscreenHeight = -1;
    uint32_t createStyle = 0; // the style to create with, visible bit cleared
    uint32_t style = 0;
    uint32_t borderlessStyle = 0;
    uint32_t windowedStyle = 0;
    // Track sizes of the client area; -1 none.
    int32_t minWidth = -1;
    int32_t maxWidth = -1;
    int32_t minHeight = -1;
    int32_t maxHeight = -1;
    uint8_t focus = 1; // the window is active
    bool fullscreenWanted = false;
    bool displaySwitched = false; // full screen applied to the swap chain
    bool borderlessFullscreen = false;
    uint8_t padding0[4] = {};
    CWindow* window = nullptr; // only meaningful in the process that made the window
    int32_t childThreadId = 0; // the process id of the game started by game_change
    // While set, presents go out without vsync; a block this process makes holds 0.
    bool noVSync = false;
    uint8_t padding1[3] = {};
    // Counted at the second present: the game that started this one waits for it to change.
    int32_t presentedCount = 0;
    SharedWindowPlacement placement;
};
static_assert(sizeof(SharedRunnerBlock) == 136, "the block is 136 bytes");
static_assert(offsetof(SharedRunnerBlock, focus) == 64 &&
              offsetof(SharedRunnerBlock, window) == 72 &&
              offsetof(SharedRunnerBlock, childThreadId) == 80 &&
              offsetof(SharedRunnerBlock, presentedCount) == 88 &&
              offsetof(SharedRunnerBlock, placement) == 92);

// The environment variable that carries the block to a started game.
constexpr const char* kRunnerBlockVariable = "LUDOFORGE_RUNNER_BLOCK_HANDLE";

// Maps the block handed over through the environment (then removes the variable), or makes a
// fresh shared block with the start values; without shared memory the block built into the
// program is used. An inherited block that cannot be mapped ends the process with code 1.
void SharedRunnerBlock_Init();
SharedRunnerBlock& SharedRunnerBlock_Get();
// True when the block came from the game that started this one.
bool SharedRunnerBlock_Inherited();
// The memory file's descriptor, -1 when the block is the one built into the program.
int SharedRunnerBlock_Handle();
// Puts the block's handle into the environment for the next game; nothing when not mapped.
void SharedRunnerBlock_Publish();
// Takes the handle out of the environment again.
void SharedRunnerBlock_Unpublish();
