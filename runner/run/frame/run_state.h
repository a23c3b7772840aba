// Run state shared by the frame, the room commands and the error display.
#pragma once

#include <cstdint>

// The room-change request: -1 none, 0 and above a room index, -100 end the game,
// -200 restart, -300 load the queued saved game, -400 quit.
extern int32_t PendingRoom;

constexpr int32_t PENDING_ROOM_NONE = -1;
constexpr int32_t PENDING_ROOM_END_GAME = -100;
constexpr int32_t PENDING_ROOM_RESTART = -200;
constexpr int32_t PENDING_ROOM_LOAD_GAME = -300;
constexpr int32_t PENDING_ROOM_QUIT = -400;

struct CountedString;

// The run state that the room commands, the built-in variables and saved games share.
struct RunState {
    // Counted strings with a count of 1; null is saved as the empty text.
    CountedString* captionScore = nullptr;
    CountedString* captionLives = nullptr;
    CountedString* captionHealth = nullptr;
    bool showScore = true;
    bool captionRedraw = false; // set when a script assigns show_score
    bool showLives = false;
    bool showHealth = false;
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    int32_t transitionKind = 0;
    bool drawEnableDrawEvent = true;
    int32_t viewCurrent = 0;
    int32_t cursorSprite = -1;
    bool quitMessageReceived = false;
    bool debuggerPaused = false;
    // Raised while the game-end scripts run.
    bool inGameEnd = false;
};

extern RunState g_RunState;
