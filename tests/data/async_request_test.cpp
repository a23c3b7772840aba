// The request list: posted events delivered in order with their maps, progress reports,
// subtypes that fire nothing, buffers deleted after their event, and shut-down.
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_map_api.h"
#include "tests/core/value_test_util.h"
#include "tests/data/map_snapshot.h"

#include <string>
#include <thread>
#include <vector>

namespace {

// RequestList_Deliver gets the address of this variable and sets it for the length of each event,
// so Dispatch can find the event's map here.
int32_t g_asyncLoad = -1;

// One dispatched event. The map number is kept only for comparison, since the map itself is
// destroyed once the event is over; the entries are a copy that outlives it.
struct Delivered {
    int32_t subtype;
    int32_t map;
    MapSnapshot entries;
};
std::vector<Delivered> g_delivered;

// The snapshot has to be taken inside the callback, while the map still exists.
void Dispatch(int32_t subtype) {
    g_delivered.push_back({subtype, g_asyncLoad, Map_Snapshot(g_asyncLoad)});
}

void Stage() {
    RequestList_Deliver(&g_asyncLoad, Dispatch);
}

int32_t NoEvent(HTTP_REQ_CONTEXT*, void*, int32_t*) {
    return 0;
}

int g_polls = 0;
void CountPoll(HTTP_REQ_CONTEXT*) {
    ++g_polls;
}

class AsyncRequestTest : public ValueTest {
  protected:
    // The list, the id counter and the records are globals, so they are reset here; tests that
    // expect ids 0 and 1, or 100 after 100 posts, depend on the counter starting at 0.
    void SetUp() override {
        ValueTest::SetUp();
        DS_FreeAll();
        RequestList = nullptr;
        NextRequestId = 0;
        g_delivered.clear();
        g_polls = 0;
    }
    // The loop ends only because removing the head moves RequestList to the next record.
    void TearDown() override {
        while (RequestList)
            RequestList_Remove(RequestList);
        Buffer_FreeAll();
        DS_FreeAll();
        ValueTest::TearDown();
    }
};

// Makes a map with a single real entry; the text argument is null because the value is a number.
int32_t Map(const char* key, double value) {
    return DsMap_Create(1, key, value, static_cast<const char*>(nullptr));
}

TEST_F(AsyncRequestTest, PostedEventsArriveInOrderAndTheirMapsAreDestroyed) {
    int32_t first = Map("n", 1), second = Map("n", 2);
    // Both records are inspected before Stage, because delivery takes them off the list and the
    // pointers must not be used afterwards.
    HTTP_REQ_CONTEXT* a = Async_PostEvent(first, 72);
    HTTP_REQ_CONTEXT* b = Async_PostEvent(second, 75);
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(b->id, 1);
    EXPECT_EQ(a->status, REQUEST_COMPLETE);
    EXPECT_EQ(NextRequestId, 2);
    Stage();
    ASSERT_EQ(g_delivered.size(), 2u);
    EXPECT_EQ(g_delivered[0].subtype, 72);
    EXPECT_EQ(g_delivered[0].map, first);
    EXPECT_EQ(g_delivered[0].entries["n"].real, 1);
    EXPECT_EQ(g_delivered[1].subtype, 75);
    EXPECT_EQ(g_delivered[1].entries["n"].real, 2);
    // async_load is -1 outside events; the event maps and the header maps are gone.
    EXPECT_EQ(g_asyncLoad, -1);
    EXPECT_EQ(Map_LiveCount(), 0);
    EXPECT_EQ(RequestList, nullptr);
}

TEST_F(AsyncRequestTest, ProgressIsReportedOnEveryWalk) {
    auto* download = new HTTP_REQ_CONTEXT("http://host/file", 16, NoEvent, nullptr, nullptr, false);
    EXPECT_EQ(download->dataCapacity, 16);
    EXPECT_EQ(download->data[15], 0xFF);
    EXPECT_EQ(download->httpStatus, 200);
    EXPECT_EQ(download->contentLength, -1);
    download->status = REQUEST_PROGRESS;
    download->contentLength = 100;
    download->dataLength = 40;
    // The hook counts walks over the list, since it is called once per walk for this record.
    download->poll = CountPoll;
    Async_PostEvent(Map("k", 1), 80);
    Async_PostEvent(Map("k", 2), 80);
    Stage();
    std::vector<int32_t> subtypes;
    for (const Delivered& d : g_delivered)
        subtypes.push_back(d.subtype);
    // A walk reports the download (62) and then delivers one posted event (80), after which the
    // list is walked again from the start. Two events give two such walks, and a third finds only
    // the download: 62, 80, 62, 80, 62, with three polls.
    EXPECT_EQ(subtypes, (std::vector<int32_t>{62, 80, 62, 80, 62}));
    EXPECT_EQ(g_polls, 3);
    MapSnapshot& progress = g_delivered[0].entries;
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress["id"].real, download->id);
    EXPECT_EQ(progress["status"].real, 1);
    EXPECT_TRUE(progress["url"].isText);
    EXPECT_EQ(progress["url"].text, "http://host/file");
    EXPECT_EQ(progress["contentLength"].real, 100);
    EXPECT_EQ(progress["sizeDownloaded"].real, 40);
    // The download stays listed with its header map; the progress maps are gone.
    EXPECT_EQ(RequestList, download);
    // The one map left is the download's header map.
    EXPECT_EQ(Map_LiveCount(), 1);
    // Inactive records are skipped.
    download->active = 0;
    g_delivered.clear();
    Stage();
    EXPECT_TRUE(g_delivered.empty());
}

TEST_F(AsyncRequestTest, SmallSubtypesFireNothingButCleanUp) {
    int32_t map = Map("k", 1);
    // Subtype 59 never reaches Dispatch, yet its map must still be destroyed, or every such post
    // would leak one.
    Async_PostEvent(map, 59);
    Stage();
    EXPECT_TRUE(g_delivered.empty());
    EXPECT_FALSE(Map_IsLive(map));
    EXPECT_EQ(Map_LiveCount(), 0);
}

TEST_F(AsyncRequestTest, TheBufferOfAnEventIsDeletedAfterIt) {
    int32_t buffer = Buffer_Create(8, BUFFER_FIXED, 1);
    // Sets one holder by hand. buffer_delete would refuse a buffer in this state, but delivery
    // must get rid of it all the same.
    Buffer_Get(buffer)->refCount = 1;
    Async_PostEventWithBuffer(Map("buffer_id", buffer), 73, buffer);
    Stage();
    ASSERT_EQ(g_delivered.size(), 1u);
    EXPECT_EQ(g_delivered[0].entries["buffer_id"].real, buffer);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

TEST_F(AsyncRequestTest, EventsPostedFromOtherThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // Both the map creation and the post run on the worker threads, so the map table and
            // the request list are used concurrently. Order between threads is not fixed, so only
            // totals are checked: 4 threads times 25 posts is 100 events and 100 ids.
            for (int i = 0; i < 25; ++i)
                Async_PostEvent(Map("from", t), 70);
        });
    for (std::thread& thread : threads)
        thread.join();
    Stage();
    EXPECT_EQ(g_delivered.size(), 100u);
    EXPECT_EQ(NextRequestId, 100);
    EXPECT_EQ(Map_LiveCount(), 0);
}

TEST_F(AsyncRequestTest, RemovedAndAbandonedRecordsAreNotDelivered) {
    HTTP_REQ_CONTEXT* removed = Async_PostEvent(Map("k", 1), 70);
    Async_PostEvent(Map("k", 2), 70);
    Async_EventCleanup(removed);
    RequestList_Remove(removed);
    // Removing a record that is no longer listed must do nothing.
    RequestList_Remove(removed);
    Stage();
    ASSERT_EQ(g_delivered.size(), 1u);
    EXPECT_EQ(g_delivered[0].entries["k"].real, 2);

    g_delivered.clear();
    HTTP_REQ_CONTEXT* left = Async_PostEvent(Map("k", 3), 70);
    // Shutting down empties the list without delivering or deleting its records. The pointer
    // therefore stays valid, and the test has to clean up the event and delete the record itself,
    // in that order.
    File_Shutdown();
    Stage();
    EXPECT_TRUE(g_delivered.empty());
    EXPECT_EQ(RequestList, nullptr);
    Async_EventCleanup(left);
    delete left;
}

} // namespace
