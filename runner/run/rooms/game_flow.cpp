// Game start, room change and game end: Room_End and Room_Start serve the first room, every
// room change, the restart and the game end.
#include "runner/run/rooms/game_flow.h"

#include <vector>

#include "runner/audio/front/audio_front.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/values/double_saturate.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/link/debug_link.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/window/window_cursor.h"
#include "runner/input/gamepad_slots.h"
#include "runner/input/io_state.h"
#include "runner/input/virtual_keys.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/particles/particles.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/extensions/extension_lifecycle.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/saves/saved_game.h"

namespace {

// Other-event subtypes of the game and room events.
constexpr int32_t kOtherGameStart = 2;
constexpr int32_t kOtherGameEnd = 3;
constexpr int32_t kOtherRoomStart = 4;
constexpr int32_t kOtherRoomEnd = 5;
constexpr int32_t kEndGameCollectGeneration = 4;
constexpr int32_t kDebugMessageRoomSwitch = 2;

// Indexed by room index. A null slot means the next entry is a first visit; a persistent room
// keeps its slot after it is left.
std::vector<CRoom*> g_liveRooms;

// Deferred changes, then the dead-instance sweep of the current room.
void SettleRoom() {
    Run_ApplyDeferredChanges();
    if (Run_CurrentRoom) Run_CurrentRoom->CleanupDeadInstances(true);
}

// Runs a code unit with self and other; a script exception goes to the unhandled handler.
void RunCode(VVObjectBase* self, CCode* code) {
    RValue result;
    // Set before the call because RValue_Free runs on it even when the code throws without writing
    // a result.
    RValue_InitUnset(&result);
    try {
        Code_Execute(self, self, code, &result, 0);
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
    RValue_Free(&result);
}

bool HasCollisionInterest(const CObject* object) {
    return object->HasFlag(OBJECT_COLLISIONS | OBJECT_COLLISION_INTEREST);
}

// Collects the room's persistent live instances for the next room, with their layers' names.
void CollectPersistent(CRoom* room) {
    for (CInstance* i = room->active.first; i; i = i->nextInRoom) {
        // Comes before the filter, so instances that stay behind release their bodies as well.
        i->ReleasePhysicsBody();
        if (!i->IsPersistent() || !i->IsLive()) continue;
        CLayer* layer = Layer_Find(room, i->layer);
        // An instance on a dynamic or nameless layer is carried without a name, and CarryIn then
        // gives it layer -1.
        const bool named = layer && !layer->dynamic && layer->name;
        // The name is copied because a room that is not persistent is deleted before CarryIn reads
        // it.
        g_CarriedInstances.push_back({i, named, named ? std::string(layer->name) : std::string()});
    }
}

// A persistent room being left keeps its other instances out of the lists until it is entered
// again.
void SuspendRoom(CRoom* room) {
    // The instances stay linked in the room's active list. They leave just their object's list and
    // the id map, and ResumeRoom walks the same active list to put them back in both.
    for (CInstance* i = room->active.first; i; i = i->nextInRoom) {
        if (!i->IsLive() || i->IsPersistent()) continue;
        if (i->object) i->object->RemoveInstance(i);
        Instance_IdMapRemove(i->id);
    }
    Layer_FreeRoomElements(room);
    CollisionTree_Reset();
}

// A kept persistent room entered again.
void ResumeRoom(CRoom* room) {
    for (CInstance* i = room->active.first; i; i = i->nextInRoom) {
        if (i->object) i->object->AddInstance(i);
        Instance_IdMapAdd(i);
        if (i->object && i->object->usesPhysics) i->DestroyPhysicsBody(room->physicsWorld);
    }
    // SuspendRoom did not take deactivated instances out of the object lists or the id map, so
    // they are not added again here.
    for (CInstance* i = room->deactivated.first; i; i = i->nextInRoom) {
        if (i->object && i->object->usesPhysics) i->DestroyPhysicsBody(room->physicsWorld);
        i->SetInTree(false);
    }
    CollisionTree_Rebuild(false);
}

// Looks through the active list alone, so a deactivated instance with the same id is not a match.
CInstance* FindActiveById(CRoom* room, int32_t id) {
    for (CInstance* i = room->active.first; i; i = i->nextInRoom)
        if (i->id == id) return i;
    return nullptr;
}

// Brings one carried persistent instance into the room.
void CarryIn(CRoom* room, const CarriedInstance& carried) {
    CInstance* instance = carried.instance;
    CLayer* layer = nullptr;
    if (carried.hasLayerName) {
        layer = Layer_FindByName(room, carried.layerName.c_str());
        // A room without a layer of that name gets one at the instance's depth. Carrying an
        // instance from a layer "Hud" into a room that lacks it therefore creates "Hud" there.
        if (!layer)
            layer = Layer_Create(room, Double_SaturateInt32(instance->depth),
                                 carried.layerName.c_str());
    }
    const int32_t layerId = layer ? layer->id : -1;

    if (CInstance* existing = FindActiveById(room, instance->id)) {
        existing->depth = instance->depth;
        // Taken off its old layer before the layer field changes, and added back once the new id
        // is stored.
        Layer_RemoveInstance(room, existing);
        existing->CopyFrom(instance, true);
        existing->DestroyPhysicsBody(room->physicsWorld);
        // CreatePlacedInstances reads this flag and skips the create events for this id, so the
        // copied state is not initialised over.
        existing->SetFlag(INSTANCE_FLAG_CARRIED_IN, true);
        existing->SetOnLayer(false);
        existing->layer = layerId;
        Layer_AddInstance(room, existing);
        existing->SetInTree(false);
        // The pointer may be deleted by this call, so nothing below may use it; the function
        // returns at once.
        Carried_Drop(instance);
        return;
    }

    if (instance->object) instance->object->AddInstance(instance);
    instance->SetFlag(INSTANCE_FLAG_BBOX_DIRTY, true);
    CollisionTree_MarkDirty(instance);
    const int32_t elementLayer = Layer_GetInstanceLayerId(room, instance->id);
    // The room may already hold an element for this id on another layer. It is removed so that the
    // instance does not end up with two.
    if (elementLayer != -1 && elementLayer != layerId) {
        CLayerInstanceElement** held = room->layers->instanceElementMap.FindInt(instance->id);
        Layer_RemoveElementById(room, (*held)->id, true, false);
    }
    instance->DestroyPhysicsBody(room->physicsWorld);
    // Carried instances go in at the front one by one, so A followed by B leaves the list starting
    // B, A.
    room->active.Prepend(instance);
    Instance_IdMapAdd(instance);
    instance->SetOnLayer(false);
    instance->layer = layerId;
    Layer_AddInstance(room, instance);
    instance->SetFlag(INSTANCE_FLAG_CARRIED_IN, true);
    instance->SetInTree(false);
    CObject* object = instance->object;
    if (object && !HasCollisionInterest(object)) {
        // An object without collision interest of its own takes it from the nearest ancestor that
        // has it. The mark goes on the object, so it applies to its other instances too.
        for (const CObject* a = object->parent; a; a = a->parent)
            if (HasCollisionInterest(a)) {
                object->flags |= OBJECT_COLLISION_INTEREST;
                break;
            }
    }
}

// PreCreate, pre-create code, Create and creation code of each placed instance in turn.
void CreatePlacedInstances(CRoom* room) {
    // Ids are looked up afresh on each turn, because the events of one instance can remove a later
    // one.
    for (int32_t id : room->createdIds) {
        CInstance* i = Instance_FindById(id);
        if (!i) continue;
        if (i->HasFlag(INSTANCE_FLAG_CARRIED_IN)) {
            // The flag serves one room start. It is cleared here so that it cannot suppress the
            // create events on a later occasion.
            i->SetFlag(INSTANCE_FLAG_CARRIED_IN, false);
            continue;
        }
        // An instance destroyed by the create code of an earlier one gets no create events.
        if (i->HasFlag(INSTANCE_FLAG_DEAD | INSTANCE_FLAG_DESTROY_DEFERRED)) continue;
        PerformEventInstance(i, i, EVENT_PRE_CREATE, 0);
        if (i->preCreateCode) RunCode(i, i->preCreateCode);
        PerformEventInstance(i, i, EVENT_CREATE, 0);
        if (i->creationCode) RunCode(i, i->creationCode);
        i->SetCreated(true);
    }
    room->createdIds.clear();
}

// The room's creation code with a fresh plain struct as self and other.
void RunRoomCreationCode(CRoom* room) {
    // The event globals are saved because room creation code can run while they describe another
    // event. RunCode catches script exceptions, so the restore below is reached after a script
    // error as well.
    const int32_t object = g_EventObject;
    const int32_t type = g_EventType;
    const int32_t number = g_EventNumber;
    g_EventObject = -1;
    g_EventType = EVENT_TYPE_ROOM_CREATION;
    g_EventNumber = -1;
    VVObjectBase* self = VVObjectBase::Alloc(g_CodeLink.userVariableTableSize, VALUE_UNSET,
                                             OBJECT_KIND_STRUCT, false);
    RunCode(self, room->creationCode);
    g_EventObject = object;
    g_EventType = type;
    g_EventNumber = number;
}

} // namespace

CRoom* Run_LiveRoom(int32_t index) {
    // Null covers three cases: a negative index, an index past the end, and a room that is not
    // live at present.
    return index >= 0 && index < int32_t(g_liveRooms.size()) ? g_liveRooms[index] : nullptr;
}

int32_t Run_LiveRoomCount() {
    return int32_t(g_liveRooms.size());
}

void Run_FreeLiveRooms() {
    for (CRoom*& room : g_liveRooms) {
        if (!room) continue;
        room->Clear();
        delete room;
        room = nullptr;
    }
    g_liveRooms.clear();
    // The current room may have been one of those just deleted, so the pointer must not outlive
    // them.
    Run_SetCurrentRoom(nullptr);
}

void Run_ReplaceLiveRooms(std::vector<CRoom*> rooms) {
    // The former pointers are overwritten without being deleted, and Run_CurrentRoom is left as it
    // was. The caller has to deal with the old rooms beforehand and set the current one itself.
    g_liveRooms = std::move(rooms);
}

void Game_Prepare() {
    GR_Draw_SetColour(Draw_GetDefaultColour());
    g_FrameClock.SetFPS(g_GameHeader.gameSpeed);
    g_RunState.lives = -1;
    g_RunState.score = 0;
    Run_DrawnFrames = 0;
    g_RunState.transitionKind = 0;
    g_RunState.cursorSprite = -1;
    Window_SetCursor(g_GameOptions.showCursor ? CURSOR_DEFAULT : CURSOR_NONE);
}

// Serves both the first start and a restart, and takes the room to open from PendingRoom. It can
// return without starting a room: when the extensions fail, when an end was already requested, or
// when no first room exists.
void Run_InitGame() {
    // The game starts on one pushed entry of the states it is given, whatever an earlier run of
    // it left pushed.
    while (RenderStateManager::StackDepth() > 0)
        RenderStateManager::PopStates(false);
    RenderStateManager::PushStates();
    StartupConsole->Output("Done RenderStateManager\n");
    ObjectLists_Build(g_GameHeader.featureMask);
    StartupConsole->Output("Done ObjectLists\n");
    if (!Extension_Initialize()) return;
    StartupConsole->Output("Done Extension_Initialize\n");
    // All slots become null, so each room is built anew from its definition. On a restart
    // Run_EndGame has already freed the earlier rooms.
    g_liveRooms.assign(size_t(Room_Number()), nullptr);
    // On a restart Run_EndGame leaves the carried instances in the list, and they are let go here
    // so that they do not enter the first room.
    if (!g_CarriedInstances.empty()) {
        StartupConsole->Output("Doing Persistent Instances\n");
        Carried_Release();
        StartupConsole->Output("Done Persistent Instances\n");
    }
    Carried_Reset();
    EffectsManager::Init();
    StartupConsole->Output("Done g_EffectsManager.Init()\n");

    if (PendingRoom == PENDING_ROOM_END_GAME || PendingRoom == PENDING_ROOM_QUIT) {
        StartupConsole->Output("Game ended before loading first room\n");
        Run_GameRunning = false;
        return;
    }
    // A pending value that already names a room is kept; otherwise the first entry of the room
    // order is used.
    if (PendingRoom == PENDING_ROOM_NONE || PendingRoom == PENDING_ROOM_RESTART)
        PendingRoom = Room_First();
    // An empty room order, or one whose first room is missing, leaves nothing to run.
    if (!Room_Exists(PendingRoom)) {
        StartupConsole->Output("Game ended: the game has no first room to start\n");
        PendingRoom = PENDING_ROOM_NONE;
        Run_GameRunning = false;
        return;
    }
    StartupConsole->Output("About to startroom\n");
    Room_Start(PendingRoom, true);
    // Room_Start cleared PendingRoom on entry, so a room named here was requested by code that ran
    // during that start.
    if (PendingRoom >= 0) Run_SwitchRoom(PendingRoom);
    MemoryManager::GetStats(nullptr, nullptr, false);
}

// Acts on the request in PendingRoom. True is returned only when the game is to stop; a restart, a
// load or a room switch returns false.
bool Run_HandleRoomChange() {
    switch (PendingRoom) {
    case PENDING_ROOM_END_GAME:
    case PENDING_ROOM_QUIT:
        Run_GameRunning = false;
        return true;
    case PENDING_ROOM_LOAD_GAME:
        PendingRoom = PENDING_ROOM_NONE;
        IO_Clear();
        Game_QueueLoad(Game_PendingLoadName.c_str());
        return false;
    case PENDING_ROOM_RESTART:
        // PendingRoom still says restart during both calls. Run_EndGame uses that to keep the
        // carried list, and Run_InitGame turns it into the first room.
        Run_EndGame();
        Run_InitGame();
        Debug_SyncBreakpoints();
        Gamepad_SendConnectionEvent();
        return false;
    case PENDING_ROOM_NONE:
        return false;
    default:
        // A negative value names no room; it is dropped rather than read as an index.
        if (PendingRoom < 0)
            PendingRoom = PENDING_ROOM_NONE;
        else
            Run_SwitchRoom(PendingRoom);
        return false;
    }
}

void Run_SwitchRoom(int32_t room) {
    if (!g_GameHeader.debug)
        Debug_QueueMessage(kDebugMessageRoomSwitch, "Room switch from %s to %s",
                           Room_GetName(g_CurrentRoomIndex), Room_GetName(room));
    // Room_End fills the carried list that Room_Start empties, so the two have to run in this
    // order.
    Room_End(false);
    Room_Start(room, false);
}

void Room_End(bool gameEnd) {
    CRoom* room = Run_CurrentRoom;
    if (!room) return;
    SettleRoom();
    // The request is set aside while the end events run and put back afterwards. If room 3 is
    // pending and a room end event asks for 5, 3 is restored and 5 is dropped. Run_EndGame also
    // relies on this to see a restart.
    const int32_t pending = PendingRoom;
    PendingRoom = PENDING_ROOM_NONE;
    PerformEventAll(EVENT_OTHER, kOtherRoomEnd);
    // Instances destroyed by the room end event are swept here, before the persistent ones are
    // collected.
    SettleRoom();
    if (gameEnd) {
        PerformEventAll(EVENT_OTHER, kOtherGameEnd);
        room->CleanUpPersistent();
        SettleRoom();
    }
    PendingRoom = pending;
    FX_CallOnAllLayerEffects("room_end", room, false);
    Particles_RoomEnd();

    // Re-activated instances have to be back in the active list by now, since both
    // CollectPersistent and SuspendRoom walk only that list.
    room->ActivatePending();
    Run_ActivationList().count = 0;
    VirtualKey_DeleteAll();
    Carried_Reset();
    CollectPersistent(room);
    // A persistent room stays alive, so the carried instances are detached from it. This is a
    // separate loop because detaching during CollectPersistent would change the links being
    // followed.
    if (room->persistent)
        for (const CarriedInstance& c : g_CarriedInstances)
            room->DetachInstance(c.instance, true);
    SettleRoom();
    Run_MarkInstanceListsChanged();

    // Cameras shown in the views of a persistent room are marked as kept, ahead of the camera
    // manager's own room end step.
    for (const CView& view : room->views)
        if (CCamera* camera = CameraManager::Find(view.cameraId)) camera->kept = room->persistent;
    CameraManager::RoomEnd();
    if (room->persistent) {
        SuspendRoom(room);
    } else {
        Layer_FreeRoomElements(room);
        room->Clear();
        // The slot is cleared so that Room_Start sees a first visit next time rather than a
        // deleted room.
        for (CRoom*& slot : g_liveRooms)
            if (slot == room) slot = nullptr;
        delete room;
        Run_SetCurrentRoom(nullptr);
    }
    Run_ActivationList().count = 0;
}

void Room_Start(int32_t index, bool first) {
    // Cleared at the top, so a request made by the events below survives for the caller to act on.
    PendingRoom = PENDING_ROOM_NONE;
    Layer_RoomStartHook();
    // Keys held through a room change stay held; only the game's first room starts clean.
    if (first) IO_Clear();
    // Index 12 with ten slots grows the table to 13; the added slots are null.
    if (index >= int32_t(g_liveRooms.size())) g_liveRooms.resize(size_t(index) + 1, nullptr);
    g_CurrentRoomIndex = index;
    CRoom* room = index >= 0 ? g_liveRooms[index] : nullptr;
    Run_SetCurrentRoom(room);

    // Decided before a room is allocated. A persistent room entered again runs neither the create
    // events nor its creation code.
    const bool firstVisit = room == nullptr;
    if (room) {
        ResumeRoom(room);
    } else {
        room = new CRoom;
        if (index >= 0) g_liveRooms[index] = room;
        Run_SetCurrentRoom(room);
        room->CopyFrom(Room_Data(index), false, true);
    }

    for (const CarriedInstance& c : g_CarriedInstances)
        CarryIn(room, c);
    g_CarriedInstances.clear();
    // Looks instances up by id, so it follows the loop that adds the carried ones to the id map.
    room->SetupLayerElements();
    CameraManager::RoomStart();
    Effect_ClearAll();
    Particles_RoomStart();
    Room_FitWindowToViews();
    FX_CallOnAllLayerEffects("room_start", room, false);

    // On a first visit the order is create events, game start when the game begins, room creation
    // code, then room start. Script code can rely on the placed instances having been created
    // before the later events.
    if (firstVisit) CreatePlacedInstances(room);
    SettleRoom();
    if (first) {
        PerformEventAll(EVENT_OTHER, kOtherGameStart);
        SettleRoom();
    }
    if (firstVisit && room->creationCode) RunRoomCreationCode(room);
    PerformEventAll(EVENT_OTHER, kOtherRoomStart);
    SettleRoom();
}

// One try block covers the whole sequence, so a script exception that gets this far skips the
// remaining steps and goes to the unhandled handler.
void Run_EndGame() {
    try {
        Room_End(true);
        // A game that ends for good lets its persistent instances go now, before the collection
        // below can free them under the carried list; a restart releases them as it starts.
        if (PendingRoom != PENDING_ROOM_RESTART) Carried_Release();
        Audio_StopAll(true);
        // Room_End deletes a room only if it is not persistent; the persistent rooms still held in
        // the slots are freed here.
        Run_FreeLiveRooms();
        EffectsManager::Shutdown();
        g_CurrentRoomIndex = -1;
        // When the extensions report failure, the resets below and the final collection are not
        // run.
        if (!Extension_Finalize()) return;
        Window_SetCursor(g_GameOptions.showCursor ? CURSOR_DEFAULT : CURSOR_NONE);
        GR_Text_Reset();
        GR_Draw_SetAlpha(1.0f);
        RenderStateManager::SetDefaults();
        CollisionTree_Reset();
        // Runs last, after the rooms and any released instances have been let go, so that it can
        // collect them.
        GC_Update(kEndGameCollectGeneration);
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
}
