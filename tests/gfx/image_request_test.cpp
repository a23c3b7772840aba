// The load manager's image requests: how each ending of a request (decoded, cancelled with its
// sprite, failed to load or decode, refused by the sprite) is reported by its Image Loaded event,
// through the per-frame pump and run synchronously, and that ended requests leave the queue.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/data/async/async_request.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/image_load_request.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "tests/data/map_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int32_t g_asyncLoad = -1;
std::vector<MapSnapshot> g_events;

void Dispatch(int32_t subtype) {
    if (subtype == 60) g_events.push_back(Map_Snapshot(g_asyncLoad));
}

class ImageRequestTest : public testing::Test {
  protected:
    void SetUp() override {
        TextureLoadManager_Create();
        g_events.clear();
    }
    void TearDown() override {
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        Sprite_FreeAll();
        while (RequestList)
            RequestList_Remove(RequestList);
    }

    // The asynchronous stage: delivers the posted events.
    static void Deliver() {
        LockGuard http(HttpMutex_Get());
        DsLock ds;
        RequestList_Deliver(&g_asyncLoad, Dispatch);
    }

    // A request for the sprite whose file bytes are no image.
    static ImageLoadRequest* NewRequest(int32_t sprite) {
        auto* request = new ImageLoadRequest();
        request->Init("img.png", sprite, 2, 0, 0, false);
        request->fileBytes = static_cast<uint8_t*>(MM_ALLOC(4, false));
        std::memcpy(request->fileBytes, "nope", 4);
        request->fileLength = 4;
        return request;
    }
};

TEST_F(ImageRequestTest, EveryEndingIsReportedOnceAndLeavesTheQueue) {
    struct Case {
        const char* what;
        int32_t state;      // where the fetching code left the request
        bool sprite;        // its slot holds a sprite
        bool deleted;       // the sprite was deleted meanwhile
        int32_t httpStatus; // as the download left it
        int32_t status;
        bool answer; // of a synchronous run
    };
    const Case cases[] = {
        {"decoded, then deleted", IMAGE_REQUEST_DECODED, true, true, 200, -2, true},
        {"decoded, slot empty", IMAGE_REQUEST_DECODED, false, false, 200, -3, false},
        {"download refused", IMAGE_REQUEST_LOAD_FAILED, true, false, 404, -4, false},
        {"not read, then deleted", IMAGE_REQUEST_LOAD_FAILED, true, true, 200, -4, false},
        {"not decodable", IMAGE_REQUEST_DECODE_FAILED, true, false, 200, -5, false},
        {"decoded, bytes make no texture", IMAGE_REQUEST_DECODED, true, false, 200, -6, false},
    };
    TextureLoadManager& manager = *g_TextureLoadManager;
    for (const Case& c : cases) {
        for (bool async : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (async ? ", pumped" : ", synchronous"));
            g_events.clear();
            const int32_t sprite = c.sprite ? Sprite_CreateNew() : 1000;
            ImageLoadRequest* request = NewRequest(sprite);
            const int32_t id = request->id;
            if (async) {
                ASSERT_TRUE(manager.ProcessImageRequest(request, true));
            }
            request->httpStatus = c.httpStatus;
            request->state = c.state;
            if (c.deleted) {
                Sprite_Delete(sprite);
                if (!async) request->cancelled = 1; // a request in no queue is not found
            }
            if (async) {
                for (int32_t frame = 0; frame < 3; ++frame)
                    manager.Update();
                EXPECT_EQ(manager.images.count, 0);
                EXPECT_EQ(manager.FindImageRequest(id), nullptr);
            } else {
                EXPECT_EQ(manager.ProcessImageRequest(request, false), c.answer);
                EXPECT_EQ(request->state, IMAGE_REQUEST_ENDED);
                delete request;
            }
            Deliver();
            ASSERT_EQ(g_events.size(), 1u);
            EXPECT_EQ(g_events[0]["filename"].text, "img.png");
            EXPECT_EQ(g_events[0]["id"].real, sprite);
            EXPECT_EQ(g_events[0]["http_status"].real, c.httpStatus);
            EXPECT_EQ(g_events[0]["status"].real, c.status);
            if (const CSprite* s = Sprite_Get(sprite)) {
                EXPECT_EQ(s->frameCount, 0);
            }
        }
    }
}

TEST_F(ImageRequestTest, ARequestStillWithItsFetcherWaits) {
    TextureLoadManager& manager = *g_TextureLoadManager;
    const int32_t sprite = Sprite_CreateNew();
    ImageLoadRequest* queued = NewRequest(sprite);
    const int32_t id = queued->id;
    manager.ProcessImageRequest(queued, true);
    // Deleting the sprite marks the request but does not end it while its bytes may be in use.
    Sprite_Delete(sprite);
    for (int32_t frame = 0; frame < 3; ++frame)
        manager.Update();
    ASSERT_EQ(manager.FindImageRequest(id), queued);
    EXPECT_EQ(queued->state, IMAGE_REQUEST_PREPARING);
    EXPECT_EQ(queued->cancelled, 1);

    ImageLoadRequest own;
    own.Init("img.png", sprite, -4, 0, 0, false);
    EXPECT_EQ(own.frameCount, 0);
    EXPECT_EQ(own.id, id + 1);
    EXPECT_FALSE(manager.ProcessImageRequest(&own, false));
    EXPECT_EQ(own.state, IMAGE_REQUEST_PREPARING);
    Deliver();
    EXPECT_TRUE(g_events.empty());
}

} // namespace
