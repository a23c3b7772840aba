// Audio-layer sources: recycling, state rules, parameter checks, queues, offsets and errors.
#include "audio_layer_fixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using VvalSource = AudioLayerTest;

// A deleted source gives its record back for reuse: the next generate hands out the same id with
// the old state and parameters still in it.
TEST_F(VvalSource, DeletedRecordComesBackWithItsIdStateAndParameters) {
    uint32_t a = NewSource();
    uint32_t b = NewSource();
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    vvalSourcef(a, AL_GAIN, 0.25f);
    vvalSourcePlay(a);
    // The source is deleted while playing, with no stop first, so AL_PLAYING is the state left in
    // the record.
    vvalDeleteSources(1, &a);
    int32_t state = 0;
    vvalGetSourcei(a, AL_SOURCE_STATE, &state);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_NAME);

    // The deleted record is taken before a new one is made, so id 1 returns, still playing and
    // with gain 0.25. A caller that gets a source cannot count on default values.
    uint32_t again = NewSource();
    EXPECT_EQ(again, a);
    vvalGetSourcei(again, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_EQ(Source(again)->gain, 0.25f);
    // Listed after the source that stayed.
    EXPECT_EQ(context->sourceHead->id, b);
    // With the one deleted record in use again, the next id is a fresh one: 3 after 1 and 2.
    EXPECT_EQ(NewSource(), 3u);
}

// Deletion must cope with ids in any order and with ids that match no source.
TEST_F(VvalSource, DeleteScansAgainAfterEachRemoval) {
    std::vector<uint32_t> ids(4);
    vvalGenSources(4, ids.data());
    // With sources 1 to 4 listed in order of creation, this removes the tail, one from the middle,
    // an id that does not exist and then the head. Only 3 is left, with nothing linked behind it.
    uint32_t gone[] = {4, 2, 99, 1};
    vvalDeleteSources(4, gone);
    ASSERT_NE(context->sourceHead, nullptr);
    EXPECT_EQ(context->sourceHead->id, 3u);
    EXPECT_EQ(context->sourceHead->next, nullptr);
    // The unknown id 99 is passed over without an error and does not end the deletion: 1, named
    // after it, is gone too.
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
}

TEST_F(VvalSource, BufferCannotChangeWhilePlayingOrPaused) {
    int16_t samples[4] = {};
    uint32_t buf = NewBuffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    uint32_t other = NewBuffer(AL_FORMAT_MONO16, samples, sizeof samples, 48000);
    uint32_t s = NewSource();
    vvalSourcei(s, AL_BUFFER, int32_t(buf));
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
    // Play runs first and pause second on the same source, so the refusal is checked in both
    // states.
    for (auto change : {vvalSourcePlay, vvalSourcePause}) {
        change(s);
        vvalSourcei(s, AL_BUFFER, int32_t(other));
        EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
        // The refused change leaves the first buffer attached.
        EXPECT_EQ(Source(s)->currentBuffer->id, buf);
    }
    // Stopping the source is what allows the change; the same call with the same buffer now
    // succeeds.
    vvalSourceStop(s);
    vvalSourcei(s, AL_BUFFER, int32_t(other));
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
    EXPECT_EQ(Source(s)->currentBuffer->id, other);
    // An id that belongs to no buffer detaches the current one instead of leaving it in place.
    vvalSourcei(s, AL_BUFFER, 12345);
    EXPECT_EQ(Source(s)->currentBuffer, nullptr);
}

TEST_F(VvalSource, SettersCheckTheirRanges) {
    struct Case {
        int32_t param;
        float value;
        int32_t error;
    };
    // Every ordered comparison with NaN is false, so a check that only asks whether a value is
    // below 0 would let it through. The NaN rows hold the setters to refusing it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limits themselves are accepted: 360 for a cone angle, 0 for the reference distance. The
    // last two rows name parameters that other setters take but the single-float one does not,
    // which is an enum error and not a value error.
    const Case cases[] = {
        {AL_CONE_INNER_ANGLE, 360.0f, AL_NO_ERROR},
        {AL_CONE_INNER_ANGLE, 360.5f, AL_INVALID_VALUE},
        {AL_CONE_OUTER_ANGLE, -1.0f, AL_INVALID_VALUE},
        {AL_GAIN, 4.0f, AL_NO_ERROR},
        {AL_GAIN, -0.1f, AL_INVALID_VALUE},
        {AL_GAIN, nan, AL_INVALID_VALUE},
        {AL_MIN_GAIN, 1.0f, AL_NO_ERROR},
        {AL_MAX_GAIN, 1.5f, AL_INVALID_VALUE},
        {AL_CONE_OUTER_GAIN, nan, AL_INVALID_VALUE},
        {AL_DOPPLER_FACTOR, 0.0f, AL_NO_ERROR},
        {AL_REFERENCE_DISTANCE, 0.0f, AL_NO_ERROR},
        {AL_ROLLOFF_FACTOR, -2.0f, AL_INVALID_VALUE},
        {AL_MAX_DISTANCE, 1e30f, AL_NO_ERROR},
        {AL_BYTE_OFFSET, 3.0f, AL_NO_ERROR},
        {AL_BYTE_OFFSET, -3.0f, AL_INVALID_VALUE},
        {AL_PITCH, nan, AL_INVALID_VALUE},
        {AL_POSITION, 1.0f, AL_INVALID_ENUM},
        {AL_LOOPING, 1.0f, AL_INVALID_ENUM},
    };
    uint32_t s = NewSource();
    // All rows run on one source, so accepted values stay. Gain 4.0 is set, then -0.1 and NaN are
    // refused, and 4.0 is still there after the loop.
    for (const Case& c : cases) {
        vvalSourcef(s, c.param, c.value);
        // Reading the error also clears it, so each row starts without the error of the row
        // before.
        EXPECT_EQ(Audio_GetALError(), c.error) << std::hex << c.param << " " << c.value;
    }
    float v = 0;
    vvalGetSourcef(s, AL_GAIN, &v);
    // A rejected value leaves the field alone; the gain reads the applied gain.
    EXPECT_EQ(Source(s)->gain, 4.0f);
    EXPECT_EQ(v, 1.0f);
}

// Zero and negative pitches are treated differently: 0 is raised to 0.001, while -1 is refused
// with an error and leaves the 0.001 in place.
TEST_F(VvalSource, PitchIsNeverBelowOneThousandth) {
    uint32_t s = NewSource();
    vvalSourcef(s, AL_PITCH, 0.0f);
    float pitch = 0;
    vvalGetSourcef(s, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.001f);
    vvalSourcef(s, AL_PITCH, -1.0f);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    vvalGetSourcef(s, AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(pitch, 0.001f);
}

TEST_F(VvalSource, IntegerFlagsAcceptOnlyZeroAndOne) {
    uint32_t s = NewSource();
    vvalSourcei(s, AL_LOOPING, 2);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    vvalSourcei(s, AL_SOURCE_RELATIVE, 1);
    // Unlike AL_LOOPING, which refuses 2, this flag holds 1 after being given 5.
    vvalSourcei(s, VVAL_NON_SPATIAL, 5);
    // The gain belongs to the float setter; the integer setter does not know it.
    vvalSourcei(s, AL_GAIN, 1);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_ENUM);
    // Starting from -1 shows that the getter really wrote the value.
    int32_t v = -1;
    vvalGetSourcei(s, AL_SOURCE_RELATIVE, &v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(Source(s)->nonSpatial, 1);
    // The source has had no buffer set or queued, so its type is still undetermined.
    vvalGetSourcei(s, AL_SOURCE_TYPE, &v);
    EXPECT_EQ(v, AL_UNDETERMINED);
}

// The second failure replaces the first, so AL_INVALID_ENUM is read and the earlier
// AL_INVALID_VALUE is lost. Standard OpenAL does the opposite and keeps the first error until it
// is read.
TEST_F(VvalSource, OnlyTheLastErrorIsKeptAndReadOnce) {
    uint32_t s = NewSource();
    vvalSourcef(s, AL_GAIN, -1.0f);
    vvalSource3f(s, AL_GAIN, 0, 0, 0);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_ENUM);
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
}

// The same number is refused by the global call but kept by a source. Code that reads a source's
// model must therefore be ready for a value outside the list.
TEST_F(VvalSource, DistanceModelsOutsideTheListAreRefusedGloballyButStoredPerSource) {
    vvalDistanceModel(0xD009);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    vvalDistanceModel(0);
    vvalDistanceModel(VVAL_EXPONENT_DISTANCE_FADE);
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
    uint32_t s = NewSource();
    vvalSourcei(s, AL_DISTANCE_MODEL, 0xD009);
    int32_t model = 0;
    vvalGetSourcei(s, AL_DISTANCE_MODEL, &model);
    EXPECT_EQ(model, 0xD009);
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
}

TEST_F(VvalSource, ReadersReportNullOutputsAbsentSourcesAndUnknownParameters) {
    uint32_t s = NewSource();
    vvalGetSourcei(s, AL_LOOPING, nullptr);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    float f = 5.0f;
    vvalGetSourcef(77, AL_GAIN, &f);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_NAME);
    vvalGetSourcef(s, AL_LOOPING, &f);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_ENUM);
    // Neither failed read wrote to the output, so the caller's 5.0 survives.
    EXPECT_EQ(f, 5.0f);
    int32_t i = 0;
    // Converting a float beyond the int32 range is undefined in C++, so the integer getter has to
    // limit the value. The untouched maximum distance reads as INT32_MAX.
    vvalGetSourcei(s, AL_MAX_DISTANCE, &i);
    EXPECT_EQ(i, INT32_MAX);
    // Commands and setters on an absent source are silent.
    vvalSourcePlay(77);
    // A gain of -5 would be a value error on a real source. No error here means that the source is
    // looked up before the value is checked.
    vvalSourcef(77, AL_GAIN, -5.0f);
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
}

TEST_F(VvalSource, QueueCountsProcessedBuffersAndUnqueuesFromTheHead) {
    int16_t samples[8] = {};
    uint32_t b1 = NewBuffer(AL_FORMAT_MONO16, samples, 8, 100);
    uint32_t b2 = NewBuffer(AL_FORMAT_MONO16, samples, 16, 100);
    uint32_t s = NewSource();
    // Ids 0 and 999 name no buffer and are skipped, so four entries queue two buffers, and b1
    // becomes the current one as the first valid entry.
    uint32_t queue[] = {0, b1, 999, b2};
    vvalSourceQueueBuffers(s, 4, queue);
    int32_t queued = 0;
    vvalGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 2);
    EXPECT_EQ(Source(s)->currentBuffer->id, b1);

    uint32_t out[2] = {0, 0};
    // Nothing has been played, so no buffer counts as processed. The request fails as a whole: the
    // output array and the queue stay as they were.
    vvalSourceUnqueueBuffers(s, 1, out);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(Source(s)->buffersQueued, 2u);

    vvalSourcePlay(s);
    // Stopping marks the whole queue as processed, though nothing was mixed between play and stop.
    vvalSourceStop(s);
    int32_t processed = 0;
    vvalGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    EXPECT_EQ(processed, 2);
    // Buffers leave in the order they were queued, and taking the last one also clears the current
    // buffer.
    vvalSourceUnqueueBuffers(s, 2, out);
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
    EXPECT_EQ(out[0], b1);
    EXPECT_EQ(out[1], b2);
    EXPECT_EQ(Source(s)->currentBuffer, nullptr);
    EXPECT_EQ(Source(s)->buffersQueued, 0u);
    EXPECT_EQ(Source(s)->queueHead, nullptr);
}

TEST_F(VvalSource, OffsetsClampToTheBufferAndReadOnlyWhilePlayingOrPaused) {
    std::vector<int16_t> samples(1000);
    // 2000 bytes of 16-bit mono are 1000 frames, which last 2 seconds at 500 Hz.
    uint32_t buf = NewBuffer(AL_FORMAT_MONO16, samples.data(), 2000, 500);
    uint32_t s = NewSource();
    vvalSourcei(s, AL_BUFFER, int32_t(buf));
    // 1.5 s times 500 Hz is frame 750. The offset is stored before the source has played, but
    // reads as 0 until it is playing or paused.
    vvalSourcef(s, AL_SEC_OFFSET, 1.5f);
    EXPECT_EQ(Source(s)->sampleOffset, 750u);
    float sec = -1;
    vvalGetSourcef(s, AL_SEC_OFFSET, &sec);
    EXPECT_EQ(sec, 0.0f);
    vvalSourcePause(s);
    vvalGetSourcef(s, AL_SEC_OFFSET, &sec);
    EXPECT_FLOAT_EQ(sec, 1.5f);
    int32_t whole = 0;
    // The integer getter drops the fraction, so 1.5 s reads as 1.
    vvalGetSourcei(s, AL_SEC_OFFSET, &whole);
    EXPECT_EQ(whole, 1);
    // 9 s would be frame 4500; it is cut to 1000, the length itself and not the last frame.
    vvalSourcef(s, AL_SEC_OFFSET, 9.0f);
    EXPECT_EQ(Source(s)->sampleOffset, 1000u);
    vvalSourcef(s, AL_SAMPLE_OFFSET, 10.9f);
    vvalGetSourcei(s, AL_SAMPLE_OFFSET, &whole);
    EXPECT_EQ(whole, 10);
}

TEST_F(VvalSource, LoopPointsStayInsideTheBuffer) {
    struct Case {
        double start;
        double end;
        uint32_t loopStart;
        uint32_t loopEnd;
    };
    // 1000 frames at 1000 Hz; the start is set first, then the end.
    const Case cases[] = {
        {0.2, 0.8, 200, 800},  {0.2, 0.0, 200, 1000},  // an end of 0 means the length
        {0.5, 0.1, 500, 501},                          // the end stays after the start
        {5.0, 2.0, 999, 1000},                         // the start stays before the end
        {0.0, 0.0015, 0, 1},   {0.0, 0.0005, 0, 1000}, // under one frame rounds to 0, the length
    };
    std::vector<int16_t> samples(1000);
    uint32_t buf = NewBuffer(AL_FORMAT_MONO16, samples.data(), 2000, 1000);
    uint32_t s = NewSource();
    vvalSourcei(s, AL_BUFFER, int32_t(buf));
    // The loop points live in the buffer and are only set through the source, so sources that
    // share a buffer share them.
    VVAL_Buffer* b = VVAL_FindBuffer(context, buf);
    for (const Case& c : cases) {
        // The points of one case would otherwise limit the next, since each point is checked
        // against the other.
        b->loopStart = 0;
        b->loopEnd = b->length;
        // The order matters. For 0.5 and 0.1 the start becomes 500, and the end, which would be
        // 100, is then raised to 501.
        vvalSourced(s, VVAL_LOOP_START, c.start);
        vvalSourced(s, VVAL_LOOP_END, c.end);
        EXPECT_EQ(b->loopStart, c.loopStart) << c.start << " " << c.end;
        EXPECT_EQ(b->loopEnd, c.loopEnd) << c.start << " " << c.end;
    }
    vvalSourced(s, AL_GAIN, 1.0);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_ENUM);
}

TEST_F(VvalSource, PlayTakesTheListenerMaskAndTheUpdateTime) {
    uint32_t s = NewSource();
    vvalSetListenerMask(6);
    g_VVAL_UpdateTime = 123456789;
    vvalSourcePlay(s);
    EXPECT_EQ(Source(s)->listenerMask, 6u);
    EXPECT_EQ(Source(s)->playStamp, 123456789);
    EXPECT_EQ(Source(s)->freshStart, 1);
    vvalSetSourceListenerMask(s, 8);
    EXPECT_EQ(Source(s)->listenerMask, 8u);
    // The update time is a global that outlives the fixture, so it is put back for the tests that
    // follow.
    g_VVAL_UpdateTime = 0;
}

TEST_F(VvalSource, ListenerParametersAndTheirErrors) {
    vvalListenerf(AL_GAIN, -0.5f);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_VALUE);
    vvalListenerf(AL_PITCH, 1.0f);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_ENUM);
    // The first three floats are the forward vector and the last three the up vector.
    const float orientation[] = {1, 0, 0, 0, 0, 1};
    vvalListenerfv(AL_ORIENTATION, orientation);
    const float gain[] = {0.5f};
    vvalListenerfv(AL_GAIN, gain);
    vvalListener3f(AL_VELOCITY, 1, 2, 3);
    // An orientation needs six values, so the three-value call refuses it.
    vvalListener3f(AL_ORIENTATION, 1, 2, 3);
    EXPECT_EQ(Audio_GetALError(), AL_INVALID_ENUM);
    EXPECT_EQ(context->listenerAt[0], 1.0f);
    EXPECT_EQ(context->listenerUp[2], 1.0f);
    EXPECT_EQ(context->listenerGain, 0.5f);
    EXPECT_EQ(context->listenerVelocity[2], 3.0f);
}

TEST(VvalNoContext, OperationsWithoutAContextDoNothing) {
    vvalcMakeContextCurrent(nullptr);
    uint32_t id = 0;
    vvalGenSources(1, &id);
    vvalGenBuffers(1, &id);
    // Both generate calls leave the output alone, so the id is still 0.
    EXPECT_EQ(id, 0u);
    vvalSourcePlay(1);
    vvalSetListenerMask(3);
    EXPECT_FALSE(vvalIsBuffer(1));
    // Without a context the calls record no error either, so a caller cannot learn of the missing
    // context this way.
    EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
}

TEST_F(VvalSource, SnapshotCopiesEverySourceOfTheContext) {
    std::vector<int16_t> samples(1000);
    const uint32_t buf = NewBuffer(AL_FORMAT_MONO16, samples.data(), 2000, 500);
    vvalSetBufferName(buf, "snd_wind");
    const uint32_t idle = NewSource();
    const uint32_t s = NewSource();
    vvalSourcei(s, AL_BUFFER, int32_t(buf));
    vvalSourcef(s, AL_GAIN, 0.5f);
    vvalSourcef(s, AL_SAMPLE_OFFSET, 250);
    vvalSourcePause(s);

    const std::vector<VVAL_SourceInfo> rows = VVAL_SourceSnapshot();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].source, idle);
    // A source without a buffer still gets a row, with -1 and "none" in place of the buffer's id
    // and name.
    EXPECT_EQ(rows[0].buffer, -1);
    EXPECT_EQ(rows[0].name, "none");
    EXPECT_EQ(rows[0].state, 0);
    const VVAL_SourceInfo& paused = rows[1];
    EXPECT_EQ(paused.source, s);
    EXPECT_EQ(paused.buffer, int32_t(buf));
    EXPECT_EQ(paused.name, "snd_wind");
    // The snapshot gives the gain as an integer, 32767 for 0.5.
    EXPECT_EQ(paused.gain, 32767);
    EXPECT_EQ(paused.position, 250u);
    // Frame 250 of 1000 is a fraction of 0.25.
    EXPECT_FLOAT_EQ(paused.fraction, 0.25f);
    // The snapshot has its own state numbers, 0 for the idle source and 2 for a paused one, not
    // the AL constants.
    EXPECT_EQ(paused.state, 2);

    vvalcMakeContextCurrent(nullptr);
    EXPECT_TRUE(VVAL_SourceSnapshot().empty()) << "no context, no rows";
    vvalcMakeContextCurrent(context);
}

} // namespace
