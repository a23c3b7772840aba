// The stopped-source queue: records matched to stops per source, stop requests reported once,
// resets, and the device thread pushing while the main thread drains.
#include "runner/audio/mixer/stopped_source_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Drives the queue that turns stopped mixer sources into a list of ended voices. Register files a
// voice and its sound under a source, Push reports sources that stopped, MarkStopped ends a voice
// on request, and Drain brings the results into the ended list, which the caller reads and clears.
// Ended copies one record, so that whole lists can be compared with their order.
struct Ended {
    int32_t voice;
    int32_t sound;
    bool stopped;
    bool operator==(const Ended&) const = default;
};

class StoppedSourceQueueTest : public ::testing::Test {
  protected:
    void TearDown() override { Audio_StoppedSourceQueueDestroy(q); }

    void Push(std::vector<int32_t> ids) {
        Audio_StoppedSourceQueuePush(q, ids.data(), int32_t(ids.size()));
    }

    // Drains and takes the ended list.
    std::vector<Ended> DrainEnded() {
        Audio_StoppedSourceQueueDrain(q);
        std::vector<Ended> out;
        auto& ended = StoppedSourceQueue_Ended(q);
        for (const auto& r : ended)
            out.push_back({PlaybackEndedRecord_VoiceId(r), PlaybackEndedRecord_SoundId(r),
                           PlaybackEndedRecord_WasStopped(r)});
        // The list belongs to the queue and is handed out by reference; without clearing it, the
        // next drain would show these records again.
        ended.clear();
        return out;
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with an empty
    // queue, which TearDown destroys.
    StoppedSourceQueue* q = Audio_StoppedSourceQueueCreate();
};

TEST_F(StoppedSourceQueueTest, NaturalStopEndsTheRegisteredVoice) {
    Audio_StoppedSourceQueueRegister(q, 5, 400001, 3);
    EXPECT_TRUE(DrainEnded().empty());
    Push({5});
    EXPECT_EQ(DrainEnded(), (std::vector<Ended>{{400001, 3, false}}));
    EXPECT_TRUE(DrainEnded().empty());
}

TEST_F(StoppedSourceQueueTest, StopOnRequestThenMixerStopIsReportedOnce) {
    Audio_StoppedSourceQueueRegister(q, 5, 400001, 3);
    Audio_StoppedSourceQueueMarkStopped(q, 5);
    Push({5});
    // The request has already used up the record, so neither the mixer's push nor this second
    // request may add another entry.
    Audio_StoppedSourceQueueMarkStopped(q, 5);
    EXPECT_EQ(DrainEnded(), (std::vector<Ended>{{400001, 3, true}}));
}

TEST_F(StoppedSourceQueueTest, TwoStartsOnOneSourceEndInRegistrationOrder) {
    Audio_StoppedSourceQueueRegister(q, 2, 400001, 7);
    Audio_StoppedSourceQueueRegister(q, 2, 400002, 8);
    Push({2});
    Push({2});
    // The third push finds no record left and must not repeat a voice.
    Push({2});
    EXPECT_EQ(DrainEnded(), (std::vector<Ended>{{400001, 7, false}, {400002, 8, false}}));
}

TEST_F(StoppedSourceQueueTest, PushWithoutRecordsDoesNothing) {
    Push({9});
    // An empty vector passes a count of 0 and a data pointer that may be null.
    Push({});
    Audio_StoppedSourceQueueMarkStopped(q, 9);
    EXPECT_TRUE(DrainEnded().empty());
    // A record registered later is not matched to the earlier push.
    Audio_StoppedSourceQueueRegister(q, 9, 400003, 1);
    EXPECT_TRUE(DrainEnded().empty());
}

TEST_F(StoppedSourceQueueTest, ResetEndsEverythingAsStoppedInSourceOrder) {
    Audio_StoppedSourceQueueRegister(q, 7, 400001, 1);
    Audio_StoppedSourceQueueRegister(q, 3, 400002, 2);
    Audio_StoppedSourceQueueRegister(q, 7, 400003, 3);
    // This stop has not been drained when the reset comes, so voice 400001 still counts as stopped
    // rather than ended naturally. Source 3 comes before source 7, and within source 7 the order
    // of registration holds.
    Push({7});
    Audio_StoppedSourceQueueReset(q);
    EXPECT_EQ(DrainEnded(),
              (std::vector<Ended>{{400002, 2, true}, {400001, 1, true}, {400003, 3, true}}));
    Push({3, 7});
    EXPECT_TRUE(DrainEnded().empty());
}

TEST(StoppedSourceQueueThreads, DeviceThreadPushesWhileMainThreadRegistersAndDrains) {
    StoppedSourceQueue* q = Audio_StoppedSourceQueueCreate();
    constexpr int kVoices = 2000;
    // All voices are registered before the thread starts, 250 for each of 8 sources, matching its
    // 250 rounds of pushes, so each push has a record to end.
    for (int i = 0; i < kVoices; ++i)
        Audio_StoppedSourceQueueRegister(q, i % 8, 400001 + i, i);
    std::thread device([q] {
        for (int round = 0; round < kVoices / 8; ++round)
            for (int32_t id = 0; id < 8; ++id)
                Audio_StoppedSourceQueuePush(q, &id, 1);
    });
    size_t seen = 0;
    std::vector<int32_t> lastVoice(8, 0);
    while (seen < size_t(kVoices)) {
        Audio_StoppedSourceQueueDrain(q);
        auto& ended = StoppedSourceQueue_Ended(q);
        for (const auto& r : ended) {
            // Sound i was registered on source i % 8, so the sound id gives the source back. Voice
            // ids rise by 8 within a source, so a smaller one would mean records ended out of
            // order.
            int32_t source = r.soundId % 8;
            EXPECT_GT(r.voiceId, lastVoice[source]);
            lastVoice[source] = r.voiceId;
        }
        seen += ended.size();
        ended.clear();
    }
    // The thread must be finished before the queue it uses is destroyed.
    device.join();
    EXPECT_EQ(seen, size_t(kVoices));
    Audio_StoppedSourceQueueDestroy(q);
}

} // namespace
