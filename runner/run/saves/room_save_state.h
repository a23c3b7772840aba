// A room's record in a saved game, read whole before the game is touched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/run/rooms/room.h"

class IBuffer;

// One room record: the room's settings, its views and layers, and its instances built from
// their records but entered nowhere yet. Instances still held when the record goes are deleted.
struct RoomSaveRecord {
    std::string caption;
    int32_t width = 0;
    int32_t height = 0;
    int32_t speed = 0;
    bool persistent = false;
    uint32_t colour = 0;
    bool drawBackgroundColour = false;
    std::string codeText;
    bool viewsEnabled = false;
    CView views[ROOM_VIEW_COUNT];
    std::unique_ptr<CRoomLayers> layers;
    std::vector<CInstance*> active;
    std::vector<CInstance*> deactivated;

    RoomSaveRecord();
    ~RoomSaveRecord();
    RoomSaveRecord(const RoomSaveRecord&) = delete;
    RoomSaveRecord& operator=(const RoomSaveRecord&) = delete;
};

// Reads one room record written by CRoom::SaveState; false when it ends early.
bool Room_ReadState(IBuffer* buffer, RoomSaveRecord* record);
