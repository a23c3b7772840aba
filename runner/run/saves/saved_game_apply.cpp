// Applying a saved game that was read whole: the run state, globals and cameras, then the live
// rooms are replaced by the snapshot's and the display fitted to the current one's views, then
// the virtual keys.
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/saves/saved_game_snapshot.h"

namespace {

void ReplaceCaption(CountedString*& caption, const std::string& text) {
    if (caption) CountedString_Release(caption);
    caption = static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
    CountedString_InitCopy(caption, text.c_str());
}

void ApplyHeader(const SavedGameHeader& h) {
    RunState& s = g_RunState;
    g_GameHeader.gameId = static_cast<uint32_t>(h.gameId);
    g_CurrentRoomIndex = h.roomIndex;
    PendingRoom = h.pendingRoom;
    s.transitionKind = h.transitionKind;
    s.score = h.score;
    s.showScore = h.showScore;
    s.captionRedraw = h.captionRedraw;
    ReplaceCaption(s.captionScore, h.captionScore);
    s.lives = h.lives;
    s.showLives = h.showLives;
    ReplaceCaption(s.captionLives, h.captionLives);
    s.health = h.health;
    s.showHealth = h.showHealth;
    ReplaceCaption(s.captionHealth, h.captionHealth);
    s.cursorSprite = h.cursorSprite;
    Run_DrawnFrames = h.drawnFrames;
    g_DrawEnableDrawEvent = h.drawEventEnabled;
}

// Every instance of the running game goes: the current room's and whatever the id map still
// names, each leaving its object's lists; then every live room. The runner's own script
// instances stay listed by the internal object.
void FreeRunningRooms() {
    if (Run_CurrentRoom) {
        Run_CurrentRoom->FreeActive();
        Run_CurrentRoom->FreeDeactivated();
    }
    Instance_FreeAll();
    Run_SetCurrentRoom(nullptr);
    for (int32_t slot = 0; slot < Run_LiveRoomCount(); ++slot) {
        CRoom* room = Run_LiveRoom(slot);
        if (!room) continue;
        // The cameras were restored already; the room must not take them with it.
        for (CView& view : room->views)
            view.cameraId = -1;
        room->Clear();
        delete room;
    }
    Run_ReplaceLiveRooms({});
}

void RestoreRooms(SavedGame* game) {
    FreeRunningRooms();
    InstanceIdCounter = game->instanceIdCounter;
    g_LastTileId = game->lastTileId;
    std::vector<CRoom*> rooms(game->rooms.size(), nullptr);
    CRoom* current = nullptr;
    for (size_t slot = 0; slot < rooms.size(); ++slot) {
        if (!game->rooms[slot]) continue;
        const bool isCurrent = static_cast<int32_t>(slot) == g_CurrentRoomIndex;
        rooms[slot] = new CRoom;
        rooms[slot]->LoadState(game->rooms[slot].get(), isCurrent);
        if (isCurrent) current = rooms[slot];
    }
    Run_ReplaceLiveRooms(std::move(rooms));
    Run_SetCurrentRoom(current);
    // Instances of the rooms left for later may have queued themselves while being read.
    CollisionTree_Reset();
    CollisionTree_Rebuild(false);
}

} // namespace

void Snapshot_Apply(SavedGame* game) {
    ApplyHeader(game->header);
    Variable_Global_Apply(&game->globals);
    CameraManager::Apply(&game->cameras);
    RestoreRooms(game);
    Room_FitWindowToViews();
    IO_ApplyVirtualKeys(game->virtualKeys);
}
