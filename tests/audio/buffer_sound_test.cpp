// Buffer sounds and play queues on a started sound manager: lengths, slots, the samples they
// play, and the reports of the buffers a queue has played or dropped.
#include "runner/audio/sounds/sound_asset.h"
#include "runner/audio/streams/audio_buffer_sound.h"
#include "tests/audio/sound_game_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The fixture starts the sound manager on a data file without sounds, so the handles in these
// tests come from the buffer sound and queue ranges. Its helpers turn samples into bytes, make
// queues and drain the pending queue events. A sound or queue is started with Play, Mix pulls
// frames through it, and Update has to run before TakeEvents can show the buffers that were played
// out.
class BufferSounds : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        Load(datafile::DataFileWriter());
        Start();
    }

    // Frames of a 16-bit mono region as the script buffer holds it.
    static std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes;
    }

    // GoogleTest holds one stdout capture at a time, so this must not be called while another
    // capture is open.
    int32_t MakeQueue(bool notify) {
        testing::internal::CaptureStdout();
        int32_t queue = VVAL_QueueCreate(0, 48000, 0, notify);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "create queue " + std::to_string(queue) + "\n");
        return queue;
    }

    // The pending queue events as "queue buffer shutdown" lines.
    static std::string TakeEvents() {
        std::vector<QueueEventRecord> events;
        VVAL_QueueTakeEvents(&events);
        // Taking the events empties the list, so a second call in a test returns just what was
        // reported in between.
        EXPECT_EQ(VVAL_QueueEventCount(), 0);
        std::string out;
        for (const QueueEventRecord& e : events)
            out += std::to_string(e.queueHandle) + " " + std::to_string(e.bufferId) + " " +
                   std::to_string(e.queueShutdown) + "\n";
        return out;
    }
};

TEST_F(BufferSounds, ABufferSoundsLengthComesFromItsBytesFormatAndRate) {
    // The region starts 4 bytes in and covers 44100 bytes; the 8 spare bytes keep it inside the
    // vector.
    std::vector<uint8_t> data(44100 + 8, 0);
    struct Row {
        int32_t sampleType, channelCode, rate, channels;
        float length;
    };
    // Length is bytes / (rate * channels * bytes per sample), with two bytes for type 0 and one
    // for type 1. The first row gives 44100 / (11025 * 2 * 2) = 1 second, the last 44100 / (44100
    // * 1 * 2) = 0.5. Channel codes 0 and 2 both come out as one channel.
    const Row rows[] = {{0, 1, 11025, 2, 1.0f},
                        {1, 0, 44100, 1, 1.0f},
                        {1, 1, 22050, 2, 1.0f},
                        {0, 2, 44100, 1, 0.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        int32_t handle = Audio_CreateBufferSound(data.data(), 7, row.sampleType, row.rate, 4, 44100,
                                                 row.channelCode);
        ASSERT_GE(handle, BUFFER_SOUND_BASE);
        SoundAsset* sound = Audio_GetSound(handle);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->length, row.length);
        EXPECT_EQ(sound->channels, row.channels);
        EXPECT_EQ(sound->bufferId, 7);
        EXPECT_EQ(sound->name, "buffer sound: " + std::to_string(handle));
        // The rate is used up in the length; the asset's own rate field stays 0.
        EXPECT_EQ(sound->sampleRate, 0);
        // Freeing returns the id of the buffer behind the sound, not the handle.
        EXPECT_EQ(VVAL_BufferSoundFree(handle), 7);
    }
}

TEST_F(BufferSounds, AFreedSlotIsTakenAgainAndBadHandlesAreRefused) {
    std::vector<uint8_t> data(64, 0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Audio_CreateBufferSound(data.data(), 20 + i, 0, 8000, 0, 64, 0),
                  BUFFER_SOUND_BASE + i);
    // The fourth sound was made from buffer 20 + 3, so its handle gives back 23.
    EXPECT_EQ(VVAL_BufferSoundFree(100003), 23);
    EXPECT_EQ(Audio_GetSound(100003), nullptr);
    EXPECT_EQ(Audio_CreateBufferSound(data.data(), 30, 0, 8000, 0, 64, 0), 100003);
    // One handle below the range, one just past the four slots in use and one far beyond them.
    for (int32_t bad : {99999, 100004, 100100})
        EXPECT_EQ(VVAL_BufferSoundFree(bad), -1) << bad;
    EXPECT_EQ(VVAL_BufferSoundFree(100001), 21);
    // The slot is empty by now, so a stale handle does not give back buffer 21 a second time.
    EXPECT_EQ(VVAL_BufferSoundFree(100001), -1);
}

TEST_F(BufferSounds, ABufferSoundPlaysItsSamples) {
    // Both 16-bit limits are among the samples: -32768 becomes exactly -1 before kSpread is
    // applied, and 12000 becomes about 0.3662.
    const std::vector<int16_t> samples = {3000, -3000, 12000, -32768, 32767, 5};
    std::vector<uint8_t> bytes = Pcm16(samples);
    int32_t handle =
        Audio_CreateBufferSound(bytes.data(), 1, 0, 48000, 0, int32_t(bytes.size()), 0);
    ASSERT_GE(Play(handle), VOICE_ID_BASE);
    // One of the six samples is left unplayed, so the voice is still running when the free below
    // has to stop it.
    std::vector<float> left = Mix(5);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(left[k], kSpread * float(samples[k]) / 32768.0f, 1e-6f) << k;
    // Freeing it stops its voice at once.
    EXPECT_TRUE(VVAL_SoundIsPlaying(handle));
    VVAL_BufferSoundFree(handle);
    EXPECT_FALSE(VVAL_SoundIsPlaying(handle));
}

TEST_F(BufferSounds, AQueuePlaysItsBuffersInOrderAndReportsEachOne) {
    int32_t queue = MakeQueue(true);
    const std::vector<int16_t> a = {1000, 2000, 3000}, b = {-4000, -5000}, c = {6000, 7000, 8000};
    std::vector<uint8_t> ba = Pcm16(a), bb = Pcm16(b), bc = Pcm16(c);
    // The first add already gives the queue its voice; the later adds return that same voice.
    int32_t voice = VVAL_QueueAddBuffer(queue, ba.data(), 11, 0, int32_t(ba.size()));
    ASSERT_GE(voice, VOICE_ID_BASE);
    EXPECT_EQ(VVAL_QueueAddBuffer(queue, bb.data(), 12, 0, int32_t(bb.size())), voice);
    EXPECT_EQ(VVAL_QueueAddBuffer(queue, bc.data(), 13, 0, int32_t(bc.size())), voice);
    EXPECT_GE(Play(queue), VOICE_ID_BASE);
    testing::internal::CaptureStdout();
    // The queue is one stream with one read position, so a second Play is refused with a warning.
    EXPECT_EQ(Play(queue), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: Can only play one instance of each audio queue.\n");

    // The buffers hold 3 + 2 + 3 = 8 frames. Seven frames finish buffers 11 and 12 and leave one
    // frame of 13, which is why the first report names two buffers.
    std::vector<float> left = Mix(7);
    std::vector<int16_t> all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    for (size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(left[k], kSpread * float(all[k]) / 32768.0f, 1e-6f) << k;
    Update();
    EXPECT_EQ(TakeEvents(), "200000 11 0\n200000 12 0\n");
    // The first of these four frames is the last one of buffer 13; the queue has run dry after it.
    Mix(4);
    Update();
    EXPECT_EQ(TakeEvents(), "200000 13 0\n");
    // Every buffer sound the queue made is gone once played.
    EXPECT_EQ(Audio_GetSound(BUFFER_SOUND_BASE), nullptr);
    EXPECT_EQ(Audio_GetSound(BUFFER_SOUND_BASE + 2), nullptr);
}

TEST_F(BufferSounds, FreeingAQueueReportsTheBuffersItDropped) {
    int32_t queue = MakeQueue(true), quiet = MakeQueue(false);
    std::vector<uint8_t> bytes = Pcm16({1, 2, 3, 4});
    for (int32_t id : {21, 22}) {
        ASSERT_GE(VVAL_QueueAddBuffer(queue, bytes.data(), id, 0, 8), VOICE_ID_BASE);
        ASSERT_GE(VVAL_QueueAddBuffer(quiet, bytes.data(), id + 10, 0, 8), VOICE_ID_BASE);
    }
    // Just one queue is started, so the other drops buffers that were not played at all.
    ASSERT_GE(Play(queue), VOICE_ID_BASE);
    EXPECT_TRUE(VVAL_QueueFree(queue));
    EXPECT_TRUE(VVAL_QueueFree(quiet));
    // The last field is 1 because the buffers went down with their queue; buffers that play out
    // report 0. Buffers 31 and 32 are missing since their queue was made without notify.
    EXPECT_EQ(TakeEvents(), "200000 21 1\n200000 22 1\n");
    EXPECT_FALSE(VVAL_QueueFree(queue));
    EXPECT_EQ(Audio_GetSound(queue), nullptr);
    // Two buffers on each of two queues made four buffer sounds, and freeing the queues has to
    // release them all.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Audio_GetSound(BUFFER_SOUND_BASE + i), nullptr) << i;
    // The slot is taken again.
    EXPECT_EQ(MakeQueue(false), queue);
}

TEST_F(BufferSounds, AddingToAQueueThatDoesNotExistFails) {
    std::vector<uint8_t> bytes = Pcm16({1, 2});
    testing::internal::CaptureStdout();
    EXPECT_EQ(VVAL_QueueAddBuffer(QUEUE_BASE + 5, bytes.data(), 1, 0, 4), -1);
    EXPECT_EQ(VVAL_QueueAddBuffer(QUEUE_BASE - 1, bytes.data(), 1, 0, 4), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "audio_queue_buffer_sound: Invalid queue id: 200005\n"
              "audio_queue_buffer_sound: Invalid queue id: 199999\n");
    // A refused add must not leave a buffer sound behind, or it would hold a slot that no queue
    // frees.
    EXPECT_EQ(Audio_GetSound(BUFFER_SOUND_BASE), nullptr);
}

} // namespace
