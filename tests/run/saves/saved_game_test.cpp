// Saved games on the rooms test game: a snapshot taken, the game changed and the snapshot
// applied again; rooms left for later; the load queue; and snapshots that must be refused
// without changing anything.
#include <cstdint>
#include <cstring>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/input/virtual_keys.h"
#include "runner/layer/cameras/camera_manager.h"
#include "runner/layer/layers/layer.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/object.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/saves/saved_game.h"
#include "tests/data/file_area_fixture.h"
#include "tests/run/rooms/room_test_fixture.h"
#include "tests/support/script_error.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A variable's slot id, not an instance id, although the instances in these tests are numbered
// from 100001 on.
constexpr int32_t kVariable = 100000;

// The file areas of the file tests, opened inside a rooms test.
class Areas : public FileAreaTest {
  public:
    // GoogleTest leaves TestBody pure virtual, so an empty one is needed to make an object of this
    // class inside another test. The framework does not set up such an object; the test calls Open
    // and Close itself.
    void TestBody() override {}
    void Open() { SetUp(); }
    void Close() { TearDown(); }
};

// What a refused load must leave as it was.
struct World {
    CRoom* current;
    int32_t roomIndex;
    std::vector<CRoom*> live;
    std::vector<int32_t> ids;
    std::vector<float> xs;
    int32_t counter;
    int32_t score;
    int32_t pending;
    int32_t cameraCount;

    // Rooms are compared by address, so a room rebuilt with equal contents still counts as a
    // change.
    bool operator==(const World&) const = default;
};

class SavedGameTest : public RoomGameTest {
  protected:
    void TearDown() override {
        // Leaves nothing queued for the next test.
        Game_ApplyQueuedLoad();
        // Cleared after the queued load has been applied, because that load can itself bring back
        // cameras, keys and a score.
        CameraManager::Clear();
        g_VirtualKeys = VirtualKeyTable();
        g_RunState.score = 0;
        RoomGameTest::TearDown();
    }

    // Starts the game in rm_first with rm_kept and rm_plain after it.
    void Start() {
        Load({0, 1, 2});
        Run_InitGame();
        // Drops the events logged while the game started, so that later checks of the log see only
        // what the test caused.
        TakeLog();
    }

    static void GoTo(int32_t room) {
        // Carries out the change at once, without running a frame.
        PendingRoom = room;
        Run_HandleRoomChange();
    }

    static Bytes Save() {
        const int32_t index = Buffer_Create(1, BUFFER_GROW, 1);
        EXPECT_TRUE(Game_SaveToBuffer(index));
        IBuffer* buffer = Buffer_Get(index);
        // The bytes are copied out before the buffer is deleted, so the result does not depend on
        // the buffer table and no buffer is left behind.
        Bytes bytes(buffer->data, buffer->data + buffer->usedSize);
        Buffer_Delete(index);
        return bytes;
    }

    // A buffer holding exactly the bytes.
    static int32_t BufferOf(const Bytes& bytes) {
        // The caller owns the entry in the buffer table and has to delete it.
        const int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        Buffer_Get(index)->WriteBytes(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
        return index;
    }

    static bool Apply(const Bytes& bytes) {
        const int32_t index = BufferOf(bytes);
        // Queuing succeeds even for a damaged snapshot; the refusal comes when the load is
        // applied. A refused load must also leave the queue, or the next call of this helper would
        // fail here.
        EXPECT_TRUE(Game_QueueLoadBuffer(index));
        const bool applied = Game_ApplyQueuedLoad();
        Buffer_Delete(index);
        return applied;
    }

    static World Snapshot() {
        // The values are given in the order of World's members, so a member added there needs its
        // place here too. The live rooms, the positions and the camera count are filled in below.
        World w{Run_CurrentRoom,  g_CurrentRoomIndex, {}, ActiveIds(), {}, InstanceIdCounter,
                g_RunState.score, PendingRoom,        0};
        // A slot without a live room is recorded as null, so the list also tells which rooms are
        // live.
        for (int32_t slot = 0; slot < Run_LiveRoomCount(); ++slot)
            w.live.push_back(Run_LiveRoom(slot));
        for (CInstance* i = Run_CurrentRoom ? Run_CurrentRoom->active.first : nullptr; i;
             i = i->nextInRoom)
            w.xs.push_back(i->x);
        // Only ids 0 to 15 are looked at, which covers the cameras these tests insert.
        for (int32_t id = 0; id < 16; ++id)
            w.cameraCount += CameraManager::Find(id) != nullptr;
        return w;
    }

    static void SetVariable(CInstance* instance, double value) {
        // Writes straight into the instance's slot, so the kind has to be set along with the
        // number.
        RValue* v = instance->GetSlot(kVariable);
        v->val = value;
        v->kind = VALUE_REAL;
    }
};

TEST_F(SavedGameTest, ALoadBringsTheSavedGameBackAndSavesTheSameBytesAgain) {
    Start();
    g_RunState.score = 42;
    CInstance* first = Instance_FindById(100001);
    first->SetPosition(55, 66);
    SetVariable(first, 9);
    // The ids leave gaps on purpose: 1, 2 and 4 to 6 must come back empty. Each camera carries its
    // id in two fields, such as 30 and 3 for id 3, so that swapped cameras would be noticed.
    for (int32_t id : {0, 3, 7}) {
        auto* camera = new CCamera;
        camera->viewX = static_cast<float>(id * 10);
        camera->beginScript.val = id;
        CameraManager::InsertAt(camera, id);
    }
    g_VirtualKeys.slots[2].key = 65;
    g_VirtualKeys.slots[2].flags = 1;
    const Bytes saved = Save();

    // Everything checked later is changed first, so that a load which skips a part leaves a wrong
    // value behind. The camera at 1 takes an id that is empty in the snapshot and must be gone
    // afterwards.
    g_RunState.score = 1;
    first->SetPosition(0, 0);
    SetVariable(first, 1);
    GoTo(2);
    CameraManager::Clear();
    CameraManager::InsertAt(new CCamera, 1);
    g_VirtualKeys.slots[2].key = 0;
    TakeLog();

    ASSERT_TRUE(Apply(saved));
    EXPECT_EQ(g_CurrentRoomIndex, 0);
    EXPECT_EQ(Run_CurrentRoom, Run_LiveRoom(0));
    EXPECT_EQ(Run_LiveRoom(2), nullptr);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100001, 100002, 100003}));
    EXPECT_EQ(g_RunState.score, 42);
    // Looked up anew, because the load builds its own instances and the earlier pointer belongs to
    // the room that was left.
    CInstance* back = Instance_FindById(100001);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->x, 55);
    EXPECT_EQ(back->y, 66);
    EXPECT_EQ(back->FindOwnVar(kVariable)->val, 9);
    // Two and one make the three active instances. Higher counts would mean that replaced
    // instances were still listed by their objects.
    EXPECT_EQ(Object_Get(0)->instances.count, 2);
    EXPECT_EQ(Object_Get(1)->instances.count, 1);
    CLayer* keepers = Layer_FindByName(Run_CurrentRoom, "Keepers");
    ASSERT_NE(keepers, nullptr);
    EXPECT_EQ(Layer_GetInstanceLayerId(Run_CurrentRoom, 100002), keepers->id);
    for (int32_t id : {0, 3, 7}) {
        ASSERT_NE(CameraManager::Find(id), nullptr) << id;
        EXPECT_EQ(CameraManager::Find(id)->viewX, id * 10.0f);
        EXPECT_EQ(CameraManager::Find(id)->beginScript.val, id);
    }
    for (int32_t id : {1, 2, 4, 5, 6})
        EXPECT_EQ(CameraManager::Find(id), nullptr) << id;
    EXPECT_EQ(g_VirtualKeys.slots[2].key, 65);
    // The room replaced was current: its instances are freed without events.
    EXPECT_TRUE(TakeLog().empty());

    const Bytes again = Save();
    // The sizes must agree before the loop, which indexes both by the length of the first.
    // Comparing byte by byte names the offset of the first difference.
    ASSERT_EQ(again.size(), saved.size());
    for (size_t at = 0; at < saved.size(); ++at)
        ASSERT_EQ(again[at], saved[at]) << "byte " << at;
}

TEST_F(SavedGameTest, ALoadFitsTheDisplayToTheRestoredRoomsViews) {
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    const int32_t width = block.clientWidth, height = block.clientHeight;
    // The client area is larger than the view's port, so the 300 x 200 expected below comes from
    // the port and not from the window. The block is shared, hence the old values kept above.
    block.clientWidth = 1000;
    block.clientHeight = 800;
    Start();
    Run_CurrentRoom->viewsEnabled = true;
    Run_CurrentRoom->views[1].visible = true;
    Run_CurrentRoom->views[1].portWidth = 300;
    Run_CurrentRoom->views[1].portHeight = 200;
    const Bytes saved = Save();
    // Hides the view and sets another display size, so neither the current room nor the old
    // display could give the expected result.
    Run_CurrentRoom->views[1].visible = false;
    GR_SetDisplaySize(640, 480);
    ASSERT_TRUE(Apply(saved));
    int32_t w = 0, h = 0;
    GR_GetDisplaySize(w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    block.clientWidth = width;
    block.clientHeight = height;
}

TEST_F(SavedGameTest, TheCameraTableTakesTheSnapshotsSize) {
    Start();
    CameraManager::InsertAt(new CCamera, 2);
    const Bytes saved = Save();
    // Stretches the table beyond the snapshot's last camera. The load has to drop id 9, and the
    // second save must match the first, with no trace of the longer table.
    CameraManager::InsertAt(new CCamera, 9);
    ASSERT_TRUE(Apply(saved));
    EXPECT_NE(CameraManager::Find(2), nullptr);
    EXPECT_EQ(CameraManager::Find(9), nullptr);
    EXPECT_EQ(Save(), saved);
}

// View rectangles are saved as integers, truncated as the processor does it: a coordinate
// beyond the integers comes back as the smallest integer.
TEST_F(SavedGameTest, ViewCoordinatesBeyondTheIntegersComeBackAtTheirEnds) {
    Start();
    Run_CurrentRoom->views[1].viewX = 3e9f;
    Run_CurrentRoom->views[1].viewY = -12.5f;
    ASSERT_TRUE(Apply(Save()));
    EXPECT_EQ(Run_CurrentRoom->views[1].viewX, float(INT32_MAX));
    // The fraction is dropped toward zero; rounding down would give -13.
    EXPECT_EQ(Run_CurrentRoom->views[1].viewY, -12.0f);
}

// The camera manager's script instance outlives the load: it stays listed by the internal object,
// which forgets it when the object table goes, so no later collection reaches back there.
TEST_F(SavedGameTest, TheCameraScriptInstanceStaysListedByItsObject) {
    Start();
    CInstance* script = CameraManager::GetScriptInstance();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(Apply(Save()));
    // The same address is expected, so the load must neither free nor rebuild this instance.
    ASSERT_EQ(CameraManager::GetScriptInstance(), script);
    ASSERT_NE(script->object, nullptr);
    bool listed = false;
    for (auto* n = script->object->allInstances.head; n; n = n->next)
        listed = listed || n->instance == script;
    EXPECT_TRUE(listed);
}

TEST_F(SavedGameTest, TwoSavesInOneStepAreIdentical) {
    Start();
    SetVariable(Instance_FindById(100003), 4);
    // Nothing happens between the two saves, so a difference could only come from data that is not
    // part of the game's state, such as bytes never set.
    EXPECT_EQ(Save(), Save());
}

TEST_F(SavedGameTest, RoomsLeftForLaterComeBackAndWaitUntilEntered) {
    Start();
    GoTo(1); // rm_kept is persistent and stays live
    GoTo(2); // rm_first was not, and rm_plain is current
    PendingRoom = 1;
    const Bytes saved = Save();
    // Cleared so that the 1 expected after the load must come from the snapshot. Going to rm_first
    // then makes a room current that the snapshot does not hold.
    PendingRoom = PENDING_ROOM_NONE;
    GoTo(0);
    TakeLog();

    ASSERT_TRUE(Apply(saved));
    EXPECT_EQ(g_CurrentRoomIndex, 2);
    EXPECT_EQ(PendingRoom, 1);
    EXPECT_EQ(Run_LiveRoom(0), nullptr);
    CRoom* kept = Run_LiveRoom(1);
    ASSERT_NE(kept, nullptr);
    // The waiting room has its instance in its own list, but the look-up by id does not find
    // 100004 until the room is entered.
    EXPECT_EQ(kept->active.count, 1);
    EXPECT_EQ(Instance_FindById(100004), nullptr);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100002, 100005}));

    // The pending change from the snapshot enters rm_kept as a room left for later.
    Run_HandleRoomChange();
    EXPECT_EQ(Run_CurrentRoom, kept);
    CInstance* thing = Instance_FindById(100004);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(Layer_GetInstanceLayerId(kept, 100004), Layer_FindByName(kept, "Things")->id);
    EXPECT_TRUE(thing->IsOnLayer());
    // The live rooms replaced by the load were cleared, then rm_plain ends as usual.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"CleanUp 100004", "RoomEnd 100002", "RoomEnd 100005",
                                        "CleanUp 100005", "RoomStart 100002", "RoomStart 100004"}));
}

TEST_F(SavedGameTest, ASecondLoadInTheSameStepOnlyWarns) {
    Start();
    // The two snapshots differ in their score, so the score after the load tells which one was
    // applied.
    g_RunState.score = 1;
    const int32_t first = BufferOf(Save());
    g_RunState.score = 2;
    const int32_t second = BufferOf(Save());

    EXPECT_TRUE(Game_QueueLoadBuffer(first));
    EXPECT_FALSE(Game_QueueLoadBuffer(second));
    EXPECT_NE(
        console.text.find("WARNING: Load game being ignored due to load game already queued\n"),
        std::string::npos);
    EXPECT_TRUE(Game_ApplyQueuedLoad());
    EXPECT_EQ(g_RunState.score, 1);
    // Nothing stays queued, and a script's own buffers are not deleted.
    EXPECT_FALSE(Game_ApplyQueuedLoad());
    EXPECT_NE(Buffer_Get(first), nullptr);
    // Nothing is queued any more, so this refusal is due to the unknown buffer index and not to a
    // waiting load.
    EXPECT_FALSE(Game_QueueLoadBuffer(9999));
    Buffer_Delete(first);
    Buffer_Delete(second);
}

TEST_F(SavedGameTest, AnotherVersionIsRefusedWithNothingChanged) {
    Start();
    Bytes saved = Save();
    const int32_t version = 851;
    // The snapshot opens with its version in four bytes. The rest stays intact, which leaves the
    // version as the only reason to refuse it.
    std::memcpy(saved.data(), &version, 4);
    g_RunState.score = 5;
    const World before = Snapshot();
    EXPECT_FALSE(Apply(saved));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SavedGameTest, ASnapshotCutShortAnywhereIsRefusedWithNothingChanged) {
    Start();
    GoTo(1);
    CameraManager::InsertAt(new CCamera, 2);
    SetVariable(Instance_FindById(100004), 3);
    const Bytes saved = Save();
    const float savedX = Instance_FindById(100004)->x;
    // The running game is made to differ from the snapshot in score and position, so that even a
    // partly applied load would show in the comparison.
    g_RunState.score = 5;
    Instance_FindById(100004)->SetPosition(savedX + 1, 2);
    const World before = Snapshot();
    for (size_t cut = 1; cut < saved.size(); ++cut) {
        EXPECT_FALSE(Apply(Bytes(saved.begin(), saved.begin() + long(cut)))) << cut;
        ASSERT_EQ(Snapshot(), before) << cut;
    }
    // Still two after all the refused loads: instances built before a cut was reached have not
    // stayed in the id map.
    EXPECT_EQ(Instance_IdMap().Count(), 2);
    EXPECT_NE(console.text.find("WARNING: Game load failed, the saved game is incomplete\n"),
              std::string::npos);
    // The complete snapshot still loads after the failures, so they leave nothing that blocks a
    // later load.
    EXPECT_TRUE(Apply(saved));
    EXPECT_EQ(Instance_FindById(100004)->x, savedX);
}

TEST_F(SavedGameTest, ARoomWithAPhysicsWorldCannotBeSaved) {
    Start();
    Run_CurrentRoom->physicsWorld = new CPhysicsWorld(0.1f, 30);
    const int32_t index = Buffer_Create(1, BUFFER_GROW, 1);
    EXPECT_EQ(ScriptError_Of([&] { Game_SaveToBuffer(index); }),
              "ERROR: game_save unavailable for rooms using physics");
    // The refusal comes before the first byte is written, so the caller's buffer is still empty.
    EXPECT_EQ(Buffer_Get(index)->usedSize, 0);
    Buffer_Delete(index);
}

TEST_F(SavedGameTest, SavedFilesLoadThroughTheQueueAndThePendingRoom) {
    Start();
    Areas areas;
    areas.Open();
    g_RunState.score = 7;
    ASSERT_TRUE(Game_SaveToFile("slot/one.sav"));
    g_RunState.score = 8;
    ASSERT_TRUE(Game_SaveToFile("two.sav"));
    // Counted before any load, to follow the buffer that a queued file occupies.
    const int32_t liveBuffers = Buffer_CountLive(nullptr, nullptr);

    struct Case {
        const char* name;
        const char* warning;
    };
    for (const Case& c : {Case{nullptr, "WARNING: Game load failed, null filename passed\n"},
                          Case{"none.sav", "none.sav not found\n"}}) {
        // Neither failure may take the queue's place; otherwise the valid file below would be
        // turned away.
        EXPECT_FALSE(Game_QueueLoad(c.name));
        EXPECT_NE(console.text.find(c.warning), std::string::npos) << c.warning;
    }

    EXPECT_TRUE(Game_QueueLoad("slot/one.sav"));
    EXPECT_FALSE(Game_QueueLoad("two.sav"));
    // One more buffer, not two: the waiting file holds one and the file turned away leaves none.
    // Applying the load releases it again.
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), liveBuffers + 1);
    EXPECT_TRUE(Game_ApplyQueuedLoad());
    EXPECT_EQ(g_RunState.score, 7);
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), liveBuffers);

    Game_PendingLoadName = "two.sav";
    PendingRoom = PENDING_ROOM_LOAD_GAME;
    // The special pending room only puts the named file into the queue. The score therefore stays
    // 7 until the queued load is applied, and then becomes 8.
    EXPECT_FALSE(Run_HandleRoomChange());
    EXPECT_EQ(PendingRoom, PENDING_ROOM_NONE);
    EXPECT_EQ(g_RunState.score, 7);
    EXPECT_TRUE(Game_ApplyQueuedLoad());
    EXPECT_EQ(g_RunState.score, 8);
    areas.Close();
}

} // namespace
