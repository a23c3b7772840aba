// Saved games the running game must refuse whole: snapshots naming rooms the game cannot run,
// and tilemap records whose cells cannot be in the snapshot. Saved and queued through the
// built-ins, applied as the frame applies them.
#include <algorithm>
#include <cstring>
#include <string>

#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/console.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/input/virtual_keys.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/saves/saved_game.h"
#include "tests/run/rooms/room_test_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Header offsets of the current room index and the pending room.
constexpr size_t kRoomIndexAt = 8;
constexpr size_t kPendingRoomAt = 12;

// What a refused load must leave as it was.
struct World {
    CRoom* current;
    int32_t roomIndex;
    std::vector<CRoom*> live;
    std::vector<int32_t> ids;
    int32_t counter;
    int32_t score;
    int32_t pending;

    bool operator==(const World&) const = default;
};

void Put32(Bytes& bytes, size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

void Insert32(Bytes& bytes, size_t at, std::initializer_list<int32_t> values) {
    for (int32_t v : values) {
        bytes.insert(bytes.begin() + long(at), 4, 0);
        Put32(bytes, at, v);
        at += 4;
    }
}

// Where a run of bytes starts in the snapshot; the test fails when it is missing.
size_t Find(const Bytes& bytes, const Bytes& run) {
    const auto at = std::search(bytes.begin(), bytes.end(), run.begin(), run.end());
    EXPECT_NE(at, bytes.end());
    return size_t(at - bytes.begin());
}

Bytes Words(std::initializer_list<int32_t> values) {
    Bytes bytes;
    Insert32(bytes, 0, values);
    return bytes;
}

class SavedGameChecksTest : public RoomGameTest {
  protected:
    void TearDown() override {
        g_RunState.score = 0;
        RoomGameTest::TearDown();
    }

    // The game in rm_first, with rm_kept and rm_plain after it.
    void Start() {
        Load({0, 1, 2});
        Run_InitGame();
        TakeLog();
    }

    static Bytes Save() {
        const int32_t index = Buffer_Create(1, BUFFER_GROW, 1);
        Call("game_save_buffer", {double(index)});
        IBuffer* buffer = Buffer_Get(index);
        Bytes bytes(buffer->data, buffer->data + buffer->usedSize);
        Buffer_Delete(index);
        return bytes;
    }

    // Queues the bytes with game_load_buffer and lets the frame apply them.
    static bool Apply(const Bytes& bytes) {
        const int32_t index = Buffer_Create(int32_t(bytes.size()), BUFFER_FIXED, 1);
        Buffer_Get(index)->WriteBytes(bytes.data(), 1, int32_t(bytes.size()));
        Call("game_load_buffer", {double(index)});
        const bool applied = Game_ApplyQueuedLoad();
        Buffer_Delete(index);
        return applied;
    }

    static World Now() {
        World w{Run_CurrentRoom,   g_CurrentRoomIndex, {},         ActiveIds(),
                InstanceIdCounter, g_RunState.score,   PendingRoom};
        for (int32_t slot = 0; slot < Run_LiveRoomCount(); ++slot)
            w.live.push_back(Run_LiveRoom(slot));
        return w;
    }

    // Expects the snapshot refused with the text, the game unchanged, and the next room change
    // still the game's own.
    void ExpectRefused(const Bytes& bytes, const std::string& warning) {
        const World before = Now();
        console.text.clear();
        ASSERT_FALSE(Apply(bytes));
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(console.text, warning);
        EXPECT_FALSE(Run_HandleRoomChange());
        EXPECT_EQ(Now(), before);
    }
};

TEST_F(SavedGameChecksTest, ASnapshotNamingARoomTheGameCannotRunIsRefusedWithNothingChanged) {
    Start();
    g_RunState.score = 3;
    const Bytes saved = Save();
    g_RunState.score = 4;
    ASSERT_EQ(Room_Number(), 4);

    // The live-room slots follow the slot count, the instance id counter and the last tile id.
    const size_t slotCount = Find(saved, Words({4, InstanceIdCounter, g_LastTileId}));
    Bytes extraSlot = saved;
    Put32(extraSlot, slotCount, 5);
    // An absent fifth slot, before the virtual keys: version, count and 44 bytes a slot.
    const size_t keys = saved.size() - 8 - 44 * size_t(g_VirtualKeys.count);
    ASSERT_EQ(Bytes(saved.begin() + long(keys), saved.begin() + long(keys) + 8),
              Words({852, g_VirtualKeys.count}));
    Insert32(extraSlot, keys, {0});
    // Instance 100001 of rm_first: its id, its flags (as written, the box brought up to date)
    // and its object index.
    const CInstance* first = Instance_FindById(100001);
    ASSERT_NE(first, nullptr);
    const size_t objectAt =
        Find(saved, Words({100001, int32_t(first->instanceFlags), first->object_index})) + 8;

    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        int32_t named;
    };
    const Case cases[] = {
        {"a pending room far past the room table", kPendingRoomAt, 0x7FFFFFFF, 0x7FFFFFFF},
        {"a pending room the game lacks", kPendingRoomAt, 4, 4},
        {"a current room the game lacks", kRoomIndexAt, 4, 4},
        {"a current room the snapshot holds no record of", kRoomIndexAt, 2, 2},
        {"no current room", kRoomIndexAt, -1, -1},
        // Found by the saved-game fuzz target: the index is kept as 0, the instance has no
        // object, and the next save and load make it one of object 0.
        {"an instance of no object", objectAt, -1, 0},
        {"an instance of an object the game lacks", objectAt, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = saved;
        Put32(bytes, c.at, c.value);
        ASSERT_NO_FATAL_FAILURE(ExpectRefused(bytes, "WARNING: Game load failed, room " +
                                                         std::to_string(c.named) +
                                                         " of the saved game cannot be run\n"));
    }
    {
        SCOPED_TRACE("more live-room slots than the game has rooms");
        ASSERT_NO_FATAL_FAILURE(ExpectRefused(
            extraSlot, "WARNING: Game load failed, room 4 of the saved game cannot be run\n"));
    }

    // The snapshot as saved still loads, and a pending change to a room of the game is kept.
    Bytes pending = saved;
    Put32(pending, kPendingRoomAt, 1);
    EXPECT_TRUE(Apply(pending));
    EXPECT_EQ(g_RunState.score, 3);
    EXPECT_EQ(PendingRoom, 1);
}

TEST_F(SavedGameChecksTest, ATilemapRecordIsCheckedAgainstTheBytesItHolds) {
    Start();
    const Bytes saved = Save();
    // The layer "Keepers" of rm_first: after its name come the depth, four floats, visible,
    // dynamic, the two scripts, effect and shader, and the background count; then the tilemap
    // count.
    Bytes name = {'K', 'e', 'e', 'p', 'e', 'r', 's', 0};
    const Bytes depth = Words({50});
    name.insert(name.end(), depth.begin(), depth.end());
    const size_t tilemaps = Find(saved, name) + 8 + 4 * 12;
    ASSERT_EQ(Bytes(saved.begin() + long(tilemaps), saved.begin() + long(tilemaps) + 4),
              Words({0}));

    struct Case {
        int32_t width;
        int32_t height;
        int32_t cellsHeld;
        bool loads;
    };
    const Case cases[] = {
        {2, 3, 6, true},
        {1000, 1000, 6, false},
        // width x height x 4 does not fit in 64 bits.
        {0x7FFFFFFF, 0x7FFFFFFF, 0, false},
        {-1, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Bytes bytes = saved;
        Put32(bytes, tilemaps, 1);
        // Tileset 0, an empty name, x, y, width, height, frame, the cells held, the mask.
        Bytes record = Words({0});
        record.push_back(0);
        Insert32(record, record.size(), {0, 0, c.width, c.height, 0});
        for (int32_t n = 0; n < c.cellsHeld; ++n)
            Insert32(record, record.size(), {n + 1});
        Insert32(record, record.size(), {0x7FFFFFFF});
        bytes.insert(bytes.begin() + long(tilemaps) + 4, record.begin(), record.end());
        if (c.loads) {
            EXPECT_TRUE(Apply(bytes));
        } else {
            ASSERT_NO_FATAL_FAILURE(
                ExpectRefused(bytes, "WARNING: Game load failed, the saved game is incomplete\n"));
        }
    }
}

} // namespace
