// Audio-layer buffers: accepted formats and sizes, queries, names and deletion.
#include "audio_layer_fixture.h"

#include "runner/audio/mixer/vval_hooks.h"

#include <cstring>

namespace {

using VvalBuffer = AudioLayerTest;

// Gives each case a fresh buffer, so a refused call can be recognised by a length still at 0.
// Length counts frames, not bytes: 6 bytes of 8-bit stereo are 3 frames, and 16 bytes of float
// stereo are 2. A size that cuts a frame short is refused, such as 12 bytes where a frame takes 8,
// and so are zero and negative sizes.
TEST_F(VvalBuffer, DataIsCheckedForIdSizeFormatAndWholeFrames) {
    struct Case {
        int32_t format;
        int32_t size;
        int32_t error;
        uint32_t length;
    };
    const Case cases[] = {
        {AL_FORMAT_MONO16, 3, AL_INVALID_VALUE, 0},
        {AL_FORMAT_QUAD16, 8, AL_INVALID_ENUM, 0},
        {AL_FORMAT_MONO_DOUBLE_EXT, 16, AL_NO_ERROR, 2},
        {AL_FORMAT_STEREO16, 0, AL_INVALID_VALUE, 0},
        {AL_FORMAT_STEREO16, -4, AL_INVALID_VALUE, 0},
        {AL_FORMAT_STEREO8, 6, AL_NO_ERROR, 3},
        {AL_FORMAT_STEREO_FLOAT32, 12, AL_INVALID_VALUE, 0},
        {AL_FORMAT_STEREO_FLOAT32, 16, AL_NO_ERROR, 2},
        {0x1234, 4, AL_INVALID_ENUM, 0},
    };
    static uint8_t data[64];
    for (const Case& c : cases) {
        uint32_t id = 0;
        vvalGenBuffers(1, &id);
        vvalBufferData(id, c.format, data, c.size, 22050);
        // Reading the error also clears it, which is why a good case can follow a bad one.
        EXPECT_EQ(Audio_GetALError(), c.error) << std::hex << c.format << " " << std::dec << c.size;
        VVAL_Buffer* b = VVAL_FindBuffer(context, id);
        EXPECT_EQ(b->length, c.length);
        if (c.error == AL_NO_ERROR) {
            // The buffer keeps the caller's pointer and makes no copy, so the memory has to
            // outlive the buffer. The loop range starts out covering the whole sound.
            EXPECT_EQ(b->data, data);
            EXPECT_EQ(b->loopStart, 0u);
            EXPECT_EQ(b->loopEnd, c.length);
        }
    }
    // Format and size are valid here, leaving the id as the only reason to refuse. An unknown id
    // gives AL_INVALID_VALUE, while the query in the next test answers AL_INVALID_NAME for id 0.
    vvalBufferData(0, AL_FORMAT_MONO8, data, 4, 100);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    vvalBufferData(999, AL_FORMAT_MONO8, data, 4, 100);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
}

TEST_F(VvalBuffer, QueriesReportTheDataShape) {
    static int16_t samples[6];
    uint32_t id = NewBuffer(AL_FORMAT_STEREO16, samples, sizeof samples, 44100);
    struct Case {
        int32_t param;
        int32_t value;
    };
    // AL_SIZE is in bytes: 6 samples of 2 bytes are 12, though they make up only 3 stereo frames.
    for (Case c :
         {Case{AL_FREQUENCY, 44100}, Case{AL_BITS, 16}, Case{AL_CHANNELS, 2}, Case{AL_SIZE, 12}}) {
        int32_t v = 0;
        vvalGetBufferi(id, c.param, &v);
        EXPECT_EQ(v, c.value) << std::hex << c.param;
    }
    int32_t v = 0;
    vvalGetBufferi(id, AL_GAIN, &v);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_ENUM);
    vvalGetBufferi(0, AL_SIZE, &v);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_NAME);
    vvalGetBufferi(id, AL_SIZE, nullptr);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    EXPECT_TRUE(vvalIsBuffer(id));
    EXPECT_FALSE(vvalIsBuffer(0));
    vvalSetBufferName(id, "snd_bell");
    EXPECT_EQ(VVAL_FindBuffer(context, id)->name, "snd_bell");
}

TEST_F(VvalBuffer, DeletingFreesOwnedDataOnly) {
    // Held where the hooks can reach them, and counted from zero on every run.
    static int freed;
    static void* lastFreed;
    freed = 0;
    lastFreed = nullptr;
    VVAL_AllocatorHooks hooks{[](size_t n) { return std::malloc(n); },
                              [](size_t, size_t n) { return std::malloc(n); },
                              [](void* p) {
                                  ++freed;
                                  lastFreed = p;
                                  std::free(p);
                              }};
    ASSERT_EQ(VVAL_SetAllocatorHooks(&hooks), 0);
    // Allocated after the hooks are set, so that the memory freed by the hook's std::free came
    // from its std::malloc.
    void* owned = VVAL_Alloc(8);
    std::memset(owned, 0, 8);
    static int16_t kept[4];
    uint32_t a = NewBuffer(AL_FORMAT_MONO16, owned, 8, 100);
    uint32_t b = NewBuffer(AL_FORMAT_MONO16, kept, 8, 100);
    vvalBufferOwnData(a);
    // The id 77 names no buffer and must not keep the other two from being deleted.
    uint32_t both[] = {b, a, 77};
    vvalDeleteBuffers(3, both);
    EXPECT_EQ(freed, 1);
    // The static array must never reach the free hook; only the buffer marked by vvalBufferOwnData
    // gives its memory back.
    EXPECT_EQ(lastFreed, owned);
    EXPECT_FALSE(vvalIsBuffer(a));
    EXPECT_EQ(context->bufferHead, nullptr);
    // Taken out only after the deletion, which has to go through the counting hook.
    VVAL_SetAllocatorHooks(nullptr);
}

// A deleted buffer must not stay reachable from a source that played or queued it.
TEST_F(VvalBuffer, DeletingABufferTakesItOutOfTheSourcesThatUseIt) {
    static int16_t samples[4];
    // All three may share one array because none of them owns it.
    uint32_t b1 = NewBuffer(AL_FORMAT_MONO16, samples, 8, 100);
    uint32_t b2 = NewBuffer(AL_FORMAT_MONO16, samples, 8, 100);
    uint32_t b3 = NewBuffer(AL_FORMAT_MONO16, samples, 8, 100);
    uint32_t queued = NewSource();
    uint32_t fixed = NewSource();
    uint32_t list[] = {b1, b2, b3};
    vvalSourceQueueBuffers(queued, 3, list);
    // b2 is now in use in two ways, linked into one source's queue and set as the other's current
    // buffer, and one deletion has to undo both.
    vvalSourcei(fixed, AL_BUFFER, int32_t(b2));
    vvalDeleteBuffers(1, &b2);
    VVAL_Source* q = Source(queued);
    EXPECT_EQ(Source(fixed)->currentBuffer, nullptr);
    EXPECT_EQ(q->buffersQueued, 2u);
    // Removing the middle entry has to join its neighbours in both directions, so the links are
    // followed forwards from the head and backwards from the tail.
    ASSERT_EQ(q->queueHead->id, b1);
    ASSERT_EQ(q->queueHead->queueNext->id, b3);
    EXPECT_EQ(q->queueTail->id, b3);
    EXPECT_EQ(q->queueTail->queuePrev->id, b1);
    // Now the head itself goes: the queue moves on to b3, but the current buffer becomes null
    // instead of following it.
    vvalDeleteBuffers(1, &b1);
    EXPECT_EQ(q->currentBuffer, nullptr);
    EXPECT_EQ(q->queueHead->id, b3);
}

} // namespace
