// Asynchronous buffer saves and loads through their built-ins: the files written and read in
// the frame's asynchronous stage, the Save-Load event and its map, groups and their errors.
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_async.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "tests/data/builtin_fixture.h"
#include "tests/data/map_snapshot.h"
#include "tests/support/error_text.h"

#include <string>
#include <vector>

namespace {

// Set by RequestList_Deliver while an event runs; Dispatch reads the event's map through it.
int32_t g_asyncLoad = -1;

struct SaveLoadEvent {
    int32_t subtype;
    double id, status, error;
};
std::vector<SaveLoadEvent> g_events;

// Copies the three numbers out while the map is alive. A failed ASSERT returns from this function,
// so an event with any other number of entries is not recorded and the size checks in the tests
// fail too.
void Dispatch(int32_t subtype) {
    MapSnapshot entries = Map_Snapshot(g_asyncLoad);
    ASSERT_EQ(entries.size(), 3u);
    g_events.push_back(
        {subtype, entries["id"].real, entries["status"].real, entries["error"].real});
}

class BufferAsyncTest : public BuiltinTest {
  protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        DS_FreeAll();
        RequestList = nullptr;
        g_events.clear();
    }
    void TearDown() override {
        while (RequestList)
            RequestList_Remove(RequestList);
        // Whether a group is open is global state and would leak into the next test. An empty
        // group cannot be ended, so a save is queued first to let the end call succeed.
        if (BufferAsyncGroup_IsOpen()) {
            Call("buffer_save_async", {&Real(Buffer("x")), &Str("x"), &Real(0), &Real(-1)});
            Call("buffer_async_group_end", {});
        }
        BuiltinTest::TearDown();
    }
    static void Stage() { RequestList_Deliver(&g_asyncLoad, Dispatch); }
    // A fixed buffer holding the text.
    static int32_t Buffer(const std::string& text, int32_t type = BUFFER_FIXED) {
        // The buffer is exactly as long as the text, so its used size equals the text length and a
        // save with size -1 writes the whole text.
        int32_t index = Buffer_Create(static_cast<int32_t>(text.size()), type, 1);
        Buffer_Get(index)->WriteBytes(text.data(), 1, static_cast<int32_t>(text.size()));
        return index;
    }
    // Built from a pointer range because the bytes may include zeros, which would cut short a
    // string made from a plain char pointer.
    static std::string Used(int32_t index) {
        IBuffer* b = Buffer_Get(index);
        return std::string(b->data, b->data + b->usedSize);
    }
};

TEST_F(BufferAsyncTest, ASaveCopiesItsBytesAndWritesThemInTheStage) {
    int32_t b = Buffer("0123456789");
    TV ref = Ref(REF_TAG_BUFFER, b);
    // Offset 4 with size -1 means from byte 4 to the end, so "0123456789" gives "456789". Outside
    // a group the file goes to the folder "default".
    double id = Number(Call("buffer_save_async", {&ref, &Str("a.sav"), &Real(4), &Real(-1)}));
    EXPECT_GE(id, 0);
    // Changes a byte inside the saved range after the call. Had the stage read the live buffer,
    // the file would hold "4X6789".
    Buffer_Get(b)->data[5] = 'X';
    EXPECT_FALSE(Exists(SaveFolder() + "default/a.sav"));
    Stage();
    EXPECT_EQ(ReadFile(SaveFolder() + "default/a.sav"), "456789");
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].subtype, 72);
    EXPECT_EQ(g_events[0].id, id);
    EXPECT_EQ(g_events[0].status, 1);
    EXPECT_EQ(g_events[0].error, 0);
    EXPECT_EQ(Map_LiveCount(), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(BufferAsyncTest, ALoadTriesTheFolderThenThePlainName) {
    // The file lies directly in the save folder and not in "default", so the loads succeed only
    // through the second place tried.
    WriteFile(SaveFolder() + "a.sav", "saved");
    int32_t grow = Buffer_Create(1, BUFFER_GROW, 1);
    int32_t fixed = Buffer_Create(3, BUFFER_FIXED, 1);
    TV growRef = Ref(REF_TAG_BUFFER, grow), fixedRef = Ref(REF_TAG_BUFFER, fixed);
    // The offset is where the data lands in the buffer. The grow buffer becomes two zeros plus
    // five bytes, 7 in all; the fixed one has 3 bytes and offset 1, so only "sa" fits.
    Call("buffer_load_async", {&growRef, &Str("a.sav"), &Real(2), &Real(-1)});
    Call("buffer_load_async", {&fixedRef, &Str("a.sav"), &Real(1), &Real(-1)});
    // A pending load counts as a user of its buffer, which is what makes the delete below fail;
    // delivery drops the count to 0 and the delete then works.
    EXPECT_EQ(Buffer_Get(grow)->refCount, 1);
    // The buffer is in use until the event.
    Call("buffer_delete", {&growRef});
    EXPECT_EQ(TakeError(), "Cannot delete buffer, it's in use by 1 others");
    Stage();
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].status, 1);
    EXPECT_EQ(Used(grow), std::string("\0\0saved", 7));
    EXPECT_EQ(Used(fixed), std::string("\0sa", 3));
    EXPECT_EQ(Buffer_Get(grow)->refCount, 0);
    Call("buffer_delete", {&growRef});
    EXPECT_EQ(TakeError(), "");
    // The LOAD lines come before the delete error, which was raised before Stage, so the search
    // for the files happens in the load call itself. Each ungrouped load is a request of its own,
    // hence two lines with one file each.
    EXPECT_EQ(TakeConsole(),
              "LOAD: numFiles 1, numBundleFiles 0\nLOAD: numFiles 1, numBundleFiles 0\n"
              "ERROR!!! :: " +
                  ErrorText_Shown("Cannot delete buffer, it's in use by 1 others") + "\n");
    // A file found nowhere reports status 0.
    Call("buffer_load_async", {&fixedRef, &Str("none.sav"), &Real(0), &Real(-1)});
    Stage();
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[2].status, 0);
}

TEST_F(BufferAsyncTest, AGroupMakesOneRequestInItsFolder) {
    Call("buffer_async_group_begin", {&Str("g")});
    for (const char* name : {"one", "two", "three"}) {
        TV ref = Ref(REF_TAG_BUFFER, Buffer(name));
        // Inside a group a save returns -1, as it is not a request yet; the id comes from
        // buffer_async_group_end.
        EXPECT_EQ(Number(Call("buffer_save_async", {&ref, &Str(name), &Real(0), &Real(-1)})), -1);
    }
    EXPECT_EQ(Number(Call("buffer_async_group_option", {&Str("subtitle"), &Str("Slot 1")})), 1);
    // A result of 0 does not by itself mean an unknown option: temprloc and accountindex also give
    // 0, but only "colour" prints a message.
    EXPECT_EQ(Number(Call("buffer_async_group_option", {&Str("temprloc"), &Str("/tmp")})), 0);
    EXPECT_EQ(Number(Call("buffer_async_group_option", {&Str("accountindex"), &Real(2)})), 0);
    EXPECT_EQ(Number(Call("buffer_async_group_option", {&Str("colour"), &Real(2)})), 0);
    EXPECT_EQ(TakeConsole(), "unknown option colour passed to F_BUFFER_Async_Group_Option\n");
    double id = Number(Call("buffer_async_group_end", {}));
    EXPECT_GE(id, 0);
    EXPECT_FALSE(BufferAsyncGroup_IsOpen());
    Stage();
    // Three files, but a single event that carries the id of the group.
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, id);
    EXPECT_EQ(g_events[0].status, 1);
    // The names are listed alphabetically, not in the order they were saved.
    EXPECT_EQ(List(SaveFolder() + "g"), "one three two");
    EXPECT_EQ(ReadFile(SaveFolder() + "g/three"), "three");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(BufferAsyncTest, GroupErrors) {
    TV ref = Ref(REF_TAG_BUFFER, Buffer("data"));
    // The steps of this test build on each other. A refused name opens no group, so the end call
    // that follows has nothing to match.
    Call("buffer_async_group_begin", {&Str("bad/name")});
    EXPECT_EQ(TakeError(), "Group name should not contain whitespace or slash characters.");
    Call("buffer_async_group_end", {});
    EXPECT_EQ(TakeError(), "no matching buffer_group_begin");
    Call("buffer_async_group_begin", {&Str("g")});
    // Ending an empty group fails but leaves it open. That is why beginning "h" is refused, and
    // why the save after it lands in "g".
    EXPECT_EQ(Number(Call("buffer_async_group_end", {})), -1);
    EXPECT_EQ(TakeError(), "no content in group to save");
    Call("buffer_async_group_begin", {&Str("h")});
    EXPECT_EQ(TakeError(), "only one buffer group at a time");
    Call("buffer_save_async", {&ref, &Str("a"), &Real(0), &Real(-1)});
    EXPECT_EQ(Number(Call("buffer_load_async", {&ref, &Str("a"), &Real(0), &Real(-1)})), -1);
    EXPECT_EQ(TakeError(), "mixing async save and loads in the same group");
    // The refused load must not leave a hold on the buffer, or it could never be deleted.
    EXPECT_EQ(Buffer_Get(ref.v.v32)->refCount, 0);
    EXPECT_GE(Number(Call("buffer_async_group_end", {})), 0);
    Stage();
    EXPECT_EQ(ReadFile(SaveFolder() + "g/a"), "data");
}

TEST_F(BufferAsyncTest, ALoadGroupMayNotMixTheGameFolderIn) {
    WriteFile(GameFolder() + "bundled.dat", "game");
    WriteFile(SaveFolder() + "saved.dat", "save");
    TV first = Ref(REF_TAG_BUFFER, Buffer_Create(4, BUFFER_GROW, 1));
    TV second = Ref(REF_TAG_BUFFER, Buffer_Create(4, BUFFER_GROW, 1));
    Call("buffer_async_group_begin", {&Str("")});
    Call("buffer_load_async", {&first, &Str("saved.dat"), &Real(0), &Real(-1)});
    Call("buffer_load_async", {&second, &Str("bundled.dat"), &Real(0), &Real(-1)});
    // Each load is accepted when queued; the mix is found only when the group ends and the place
    // of every file is known.
    EXPECT_EQ(Number(Call("buffer_async_group_end", {})), -1);
    EXPECT_EQ(TakeError(), "Do not mix buffer loads from bundle and savedata in one group.");
    // Pending loads are kept newest first.
    EXPECT_EQ(TakeConsole(),
              "LOAD: checking file bundled.dat\nLOAD: numFiles 2, numBundleFiles 1\nERROR!!! :: " +
                  ErrorText_Shown("Do not mix buffer loads from bundle and savedata in one group.") +
                  "\n");
    // Unlike ending an empty group, this failure drops the queued loads: both buffers are
    // released, the group is closed and no event follows.
    EXPECT_EQ(Buffer_Get(first.v.v32)->refCount, 0);
    EXPECT_EQ(Buffer_Get(second.v.v32)->refCount, 0);
    EXPECT_FALSE(BufferAsyncGroup_IsOpen());
    Stage();
    EXPECT_TRUE(g_events.empty());
}

TEST_F(BufferAsyncTest, ABufferDeletedBeforeItsLoadIsSkipped) {
    WriteFile(SaveFolder() + "default/f", "bytes");
    int32_t b = Buffer_Create(4, BUFFER_GROW, 1);
    Call("buffer_load_async", {&Real(b), &Str("f"), &Real(0), &Real(-1)});
    // Called directly, Buffer_Delete skips the in-use check of the built-in, so the buffer
    // vanishes while its load is pending.
    Buffer_Delete(b);
    Stage();
    ASSERT_EQ(g_events.size(), 1u);
    // The status is still 1, because the file was read; only the missing buffer is passed over,
    // with a console message when its count should be dropped.
    EXPECT_EQ(g_events[0].status, 1);
    EXPECT_EQ(TakeConsole(),
              "LOAD: numFiles 1, numBundleFiles 0\n"
              "Attempting to dec buffer ref count on buffer that doesn't exist index: " +
                  std::to_string(b) + "\n");
}

} // namespace
