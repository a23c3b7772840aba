// The saved-game fuzz target's game: built with the data-file writer, loaded through both
// passes of the loader with a compiled game's link record of three globals, then started.
#include "tests/fuzz/saved_game_world.h"

#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/global_object.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/input/virtual_keys.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/wad_passes.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/saves/saved_game.h"
#include "runner/run/scripts/code_link_fill.h"
#include "tools/datafile/data_file_writer.h"

namespace {

// The instance variable the game gives its instances: the first user variable.
constexpr int32_t kInstanceVariable = 100000;

// The first three entries are the globals that SetGlobals writes as slots 0 to 2, so their order
// matters. The index of "hp" must equal kInstanceVariable, the slot SavedGameWorld_Start writes on
// an instance.
NameRef g_names[] = {{"g_score", -1}, {"g_title", -1}, {"g_list", -1}, {"hp", 100000}};
// The list ends with a null pointer; g_noFunctions holds nothing but that terminator.
NameRef* g_refs[] = {&g_names[0], &g_names[1], &g_names[2], &g_names[3], nullptr};
NameRef* g_noFunctions[] = {nullptr};

// Installed as the link record's fill callback. The name table size has to agree with the three
// global entries in g_names.
int32_t FillLink(CodeLinkRecord* record) {
    record->variableNameTableSize = 3;
    record->userVariableTableSize = 2;
    record->variableRefs = g_refs;
    record->functionRefs = g_noFunctions;
    return 0;
}

datafile::RoomInstance Placed(int32_t object, int32_t id, int32_t x) {
    datafile::RoomInstance i;
    i.x = x;
    i.y = 2 * x;
    i.object = object;
    i.id = id;
    return i;
}

// Objects obj_thing and obj_keep (persistent); rooms rm_first (views on, two layers),
// rm_kept (persistent) and rm_never.
std::vector<uint8_t> Build() {
    using namespace datafile;
    DataFileWriter w;
    w.Header().gameName = "SavedGameFuzz";
    // This lies above every placed instance id, 100001 to 100005, so ids handed out later do not
    // meet them.
    w.Header().lastObjectId = 100100;
    // Rooms are numbered in the order they are added below: 0 is rm_first, 1 is rm_kept and 2 is
    // rm_never. GoTo uses the same numbers, so reordering the AddRoom calls would change which
    // rooms the game visits.
    w.Header().roomOrder = {0, 1, 2};
    ObjectRecord thing;
    thing.name = "obj_thing";
    w.AddObject(thing);
    ObjectRecord keep;
    keep.name = "obj_keep";
    keep.persistent = true;
    w.AddObject(keep);

    RoomRecord first;
    first.name = "rm_first";
    first.caption = "First";
    first.flags = 1;
    RoomView view;
    view.visible = true;
    first.views = {view};
    // The first argument is the object's index in AddObject order, 0 for obj_thing and 1 for
    // obj_keep. Placed sets y to twice x, so the first instance stands at (10, 20). The layers
    // below name these instances by id, and each id appears in exactly one layer.
    first.instances = {Placed(0, 100001, 10), Placed(1, 100002, 20), Placed(0, 100003, 30)};
    RoomLayer things;
    things.name = "Things";
    things.id = 5;
    things.depth = 50;
    things.instances = {100001, 100003};
    RoomLayer keepers;
    keepers.name = "Keepers";
    keepers.id = 6;
    keepers.depth = 10;
    keepers.instances = {100002};
    first.layers = {things, keepers};
    w.AddRoom(first);

    RoomRecord kept;
    kept.name = "rm_kept";
    kept.persistent = true;
    kept.instances = {Placed(0, 100004, 40)};
    RoomLayer only;
    only.name = "Only";
    only.id = 7;
    only.instances = {100004};
    kept.layers = {only};
    w.AddRoom(kept);

    RoomRecord never;
    never.name = "rm_never";
    never.format = 1;
    never.instances = {Placed(0, 100005, 50)};
    w.AddRoom(never);
    return w.Build();
}

// The change is carried out at once instead of waiting for a frame, so the new room can be used as
// soon as this returns.
void GoTo(int32_t room) {
    PendingRoom = room;
    Run_HandleRoomChange();
}

// The owner is on the collector's owner stack while the slot is written, so a stored array is
// assigned with its owner known. Push and pop must stay paired.
void SetValue(VVObjectBase* owner, int32_t slot, const RValue& value) {
    GCOwner_Push(owner);
    *owner->GetSlot(slot) = value;
    GCOwner_Pop(1);
}

// Gives each global a different kind of value: a number, a string and an array. Seed 0 yields 42,
// "title" and [0, "item"]; seed 3 yields 45, "changed" and [3, "item"]. The string and the array
// are freed locally after storing, while the plain number needs no release.
void SetGlobals(int32_t seed) {
    RValue number{};
    number.val = 42 + seed;
    number.kind = VALUE_REAL;
    SetValue(g_GlobalObject, 0, number);
    RValue title{};
    RValue_InitString(&title, seed ? "changed" : "title");
    SetValue(g_GlobalObject, 1, title);
    RValue_Free(&title);
    RValue list{};
    list.pRefArray = Array_Create();
    list.kind = VALUE_ARRAY;
    Array_SetLength(list.pRefArray, 2);
    list.pRefArray->Item(0)->val = seed;
    list.pRefArray->Item(0)->kind = VALUE_REAL;
    RValue_InitString(list.pRefArray->Item(1), "item");
    SetValue(g_GlobalObject, 2, list);
    RValue_Free(&list);
}

// The pointer is taken by reference because the old string is released and a newly allocated one
// takes its place; a null caption is simply filled.
void SetCaption(CountedString*& caption, const char* text) {
    if (caption) CountedString_Release(caption);
    caption = static_cast<CountedString*>(MM_ALLOC(sizeof(CountedString), true));
    CountedString_InitCopy(caption, text);
}

} // namespace

bool SavedGameWorld_Start() {
    // The callback has to be registered before the link record is allocated, and both come before
    // the loader's passes.
    CodeLink_SetFill(FillLink);
    CodeLink_Allocate();
    const std::vector<uint8_t> file = Build();
    // The loader gets its own allocation, not the vector's memory, which is gone on return. One
    // extra byte holds a closing zero and is not counted in the size passed on.
    auto* image = static_cast<uint8_t*>(MM_ALLOC(file.size() + 1, false));
    std::memcpy(image, file.data(), file.size());
    image[file.size()] = 0;
    Wad_ReadHeaderChunks(image, uint32_t(file.size()));
    if (!Wad_ReadChunks(image, uint32_t(file.size()))) return false;
    Run_GameRunning = true;
    Run_InitGame();
    // Room 1 is visited first because it is persistent: leaving it for room 0 keeps it live, which
    // the check below requires. The globals are set only once both changes are done.
    GoTo(1);
    GoTo(0);
    if (!Run_CurrentRoom || !Run_LiveRoom(1)) return false;
    SetGlobals(0);
    RValue hp{};
    hp.val = 7;
    hp.kind = VALUE_REAL;
    if (CInstance* instance = Instance_FindById(100001)) SetValue(instance, kInstanceVariable, hp);
    // The ids leave a gap, so the camera table is not contiguous. The view positions differ as
    // well, 0 for camera 0 and 30 for camera 3.
    for (int32_t id : {0, 3}) {
        auto* camera = new CCamera;
        camera->viewX = float(10 * id);
        CameraManager::InsertAt(camera, id);
    }
    g_VirtualKeys.slots[2].key = 65;
    g_VirtualKeys.slots[2].flags = 1;
    g_RunState.score = 12;
    SetCaption(g_RunState.captionScore, "Score: ");
    return true;
}

void SavedGameWorld_End() {
    // Rooms and instances go before the object table, which is freed last because instances point
    // to their objects.
    Room_FreeAll();
    Instance_FreeAll();
    Carried_FreeAll();
    ObjectLists_Free();
    CameraManager::Clear();
    Code_FreeLinkRecord();
    Buffer_FreeAll();
    GC_Shutdown();
    GC_CollectAll();
    Object_Free();
}

std::vector<uint8_t> SavedGameWorld_Save() {
    const int32_t index = Buffer_Create(1, BUFFER_GROW, 1);
    Game_SaveToBuffer(index);
    const IBuffer* buffer = Buffer_Get(index);
    // Only the used part is copied, as a growing buffer may have allocated more, and the copy is
    // made before the buffer is deleted.
    std::vector<uint8_t> bytes(buffer->data, buffer->data + buffer->usedSize);
    Buffer_Delete(index);
    return bytes;
}

bool SavedGameWorld_Apply(const uint8_t* bytes, size_t size) {
    const int32_t index = Buffer_Create(int32_t(size), BUFFER_FIXED, 1);
    Buffer_Get(index)->WriteBytes(bytes, 1, int32_t(size));
    // Queueing names the buffer only by index, so the buffer must exist until the load has been
    // applied; the result is kept across the delete. The size is cast to 32 bits, so callers must
    // stay within INT32_MAX.
    Game_QueueLoadBuffer(index);
    const bool applied = Game_ApplyQueuedLoad();
    Buffer_Delete(index);
    return applied;
}

void SavedGameWorld_Vary(int32_t room, int32_t seed) {
    GoTo(room);
    SetGlobals(seed);
    g_RunState.lives = seed;
    SetCaption(g_RunState.captionLives, seed % 2 ? "Lives" : "");
    auto* camera = new CCamera;
    camera->angle = float(seed);
    // For seeds from 0 up the id is 5 or more, clear of the starting cameras 0 and 3. Seed 3 gives
    // camera 8 with angle 3 and moves the room's first active instance, if there is one, to (3,
    // -3).
    CameraManager::InsertAt(camera, 5 + seed);
    if (Run_CurrentRoom && Run_CurrentRoom->active.first)
        Run_CurrentRoom->active.first->SetPosition(float(seed), float(-seed));
}
