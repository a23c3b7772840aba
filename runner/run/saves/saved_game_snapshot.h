// The snapshot of a saved game: writing it, reading it whole into a SavedGame, and applying a
// SavedGame to the running game. Nothing is changed until the whole snapshot has been read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/input/virtual_keys.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/run/saves/globals_block.h"
#include "runner/run/saves/room_save_state.h"

class IBuffer;

constexpr int32_t SAVED_GAME_VERSION = 852;

// The run state at the head of a snapshot.
struct SavedGameHeader {
    int32_t version = 0;
    int32_t gameId = 0;
    int32_t roomIndex = -1;
    int32_t pendingRoom = -1;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false;
    bool captionRedraw = false;
    std::string captionScore;
    int32_t lives = 0;
    bool showLives = false;
    std::string captionLives;
    double health = 0.0;
    bool showHealth = false;
    std::string captionHealth;
    int32_t cursorSprite = -1;
    int32_t drawnFrames = 0;
    bool drawEventEnabled = true;
};

// A whole snapshot read and not yet applied; room slot i is null when the room was not live.
struct SavedGame {
    SavedGameHeader header;
    GlobalsBlock globals;
    CameraBlock cameras;
    int32_t instanceIdCounter = 0;
    int32_t lastTileId = 0;
    std::vector<std::unique_ptr<RoomSaveRecord>> rooms;
    VirtualKeyBlock virtualKeys;
};

// Writes the snapshot at the buffer's position; false, after the error, when a live room has a
// physics world (nothing is written then).
bool Snapshot_Write(IBuffer* buffer);
// Reads the header alone; false when it ends early.
bool Snapshot_ReadHeader(IBuffer* buffer, SavedGameHeader* header);
// Reads everything after the header; false when any part is refused or ends early.
bool Snapshot_ReadBody(IBuffer* buffer, SavedGame* game);
// True when every room the snapshot names (the current room, the pending room and the live
// rooms) is one this game can run; else false with the console warning.
bool Snapshot_Check(const SavedGame& game);
// Replaces the run state, the globals, the cameras, every live room and the virtual keys by the
// snapshot's.
void Snapshot_Apply(SavedGame* game);
