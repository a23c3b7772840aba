// Emitters, the listener and the falloff model on a writer-built game: emitters made, freed and
// reused with their defaults, voices that take an emitter's place, falloff, gain, pitch, mask and
// bus, the listener handed to the layer each frame, and the falloff models' layer values.
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "tests/audio/sound_game_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Plays one short tone through emitters in a small generated game and checks what reaches the
// layer's sources and listener. A test creates an emitter, changes it through the VVAL_Emitter
// calls, starts a voice on it, and then reads the voice's source. Some settings reach the source
// at once, while an emitter's position and the listener's placement wait for the frame update, so
// the order of Update and the checks matters. The listener mask and the falloff model are shared
// settings, and they are put back after each test. The emitter calls return 0 on success and 1 on
// failure.
class Emitters : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        tone = Wav("tone", {8000, -8000, 8000, -8000, 8000, -8000});
        datafile::DataFileWriter file;
        datafile::SoundRecord r;
        r.name = "snd_tone";
        r.kind = 101;
        // A gain other than 1 makes the sound's own share visible in the products that later tests
        // check.
        r.gain = 0.5f;
        r.length = 0.1f;
        file.AddSound(r);
        file.AddAudioGroup("audiogroup_default");
        file.AddAudioData(tone.wav);
        Load(file);
        Start();
    }

    // The mask and the falloff model are set outside the emitters, so they are reset here before
    // the game is taken down. The capture keeps console output of the reset out of the test's log.
    void TearDown() override {
        CurrentListenerMask = 1;
        testing::internal::CaptureStdout();
        VVAL_SetFalloffModel(0);
        testing::internal::GetCapturedStdout();
        SoundGameTest::TearDown();
    }

    int32_t PlayOn(int32_t emitter) {
        VoicePlayParams p;
        p.soundId = 0;
        // Kind 2 plays on the emitter named by emitterIndex; kind 1, used in the falloff test,
        // plays at a position given in the parameters.
        p.kind = 2;
        p.emitterIndex = emitter;
        return VVAL_SoundPlay(p);
    }

    // Keeps the samples as well as the WAV image, so the mix can be compared with what went in.
    StoredSound tone;
};

TEST_F(Emitters, AFreedEmitterIsReusedWithItsDefaults) {
    EXPECT_EQ(VVAL_EmitterCreate(), 0);
    EXPECT_EQ(VVAL_EmitterCreate(), 1);
    // Negative gain and pitch are accepted, with 0 returned, but stored as 0.
    EXPECT_EQ(VVAL_EmitterSetGain(0, -2.0), 0);
    EXPECT_EQ(VVAL_EmitterSetPitch(0, -1.0), 0);
    EXPECT_EQ(VVAL_EmitterSetFalloff(0, 5.0, 50.0, 2.0), 0);
    EXPECT_EQ(VVAL_EmitterSetPosition(0, 1.0, 2.0, 3.0), 0);
    // Starts from values that no getter should give, so a getter that wrote nothing would be
    // noticed.
    float gain = -1.0f, pitch = -1.0f;
    VVAL_EmitterGetGain(0, &gain);
    VVAL_EmitterGetPitch(0, &pitch);
    EXPECT_EQ(gain, 0.0f);
    EXPECT_EQ(pitch, 0.0f);

    EXPECT_EQ(VVAL_EmitterFree(0), 0);
    EXPECT_FALSE(VVAL_EmitterExists(0));
    // Changed between the free and the create: an emitter takes the current mask when it is made,
    // so the reused one must show 3 and not the mask it had before.
    CurrentListenerMask = 3;
    // Index 0 is handed out again although index 1 is still active. The checks below show that
    // none of the values set before the free survive.
    EXPECT_EQ(VVAL_EmitterCreate(), 0);
    AudioEmitter* e = Audio_GetEmitter(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->falloffReference, 100.0f);
    EXPECT_EQ(e->falloffMaximum, 100000.0f);
    EXPECT_EQ(e->falloffFactor, 1.0f);
    EXPECT_EQ(e->gain, 1.0f);
    EXPECT_EQ(e->pitch, 1.0f);
    EXPECT_EQ(e->position[0], 0.0f);
    EXPECT_EQ(e->listenerMask, 3u);
    EXPECT_EQ(e->GetBus(), Audio_BusManager()->MainBus());
}

TEST_F(Emitters, IndicesThatNameNoActiveEmitterFail) {
    VVAL_EmitterCreate();
    VVAL_EmitterCreate();
    // Emitter 0 stays active, so the last check of this test can fail only because of the bus.
    VVAL_EmitterFree(1);
    float x, y, z;
    uint32_t mask;
    struct Row {
        int32_t index;
        const char* printed;
    };
    // With two emitters made, index 1 is in range but freed and fails silently, as does -1. 2, the
    // first index past the end, and -5 print a warning.
    for (const Row& row :
         {Row{-1, ""}, Row{1, ""}, Row{2, "Warning: Invalid audio emitter index (2)\n"},
          Row{-5, "Warning: Invalid audio emitter index (-5)\n"}}) {
        SCOPED_TRACE(row.index);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(VVAL_EmitterExists(row.index));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        // For the remaining calls only the return codes are checked; what they print is dropped.
        testing::internal::CaptureStdout();
        EXPECT_EQ(VVAL_EmitterFree(row.index), 1);
        EXPECT_EQ(VVAL_EmitterSetPosition(row.index, 1, 1, 1), 1);
        EXPECT_EQ(VVAL_EmitterGetVelocity(row.index, &x, &y, &z), 1);
        EXPECT_EQ(VVAL_EmitterSetListenerMask(row.index, 2), 1);
        EXPECT_EQ(VVAL_EmitterGetListenerMask(row.index, &mask), 1);
        EXPECT_EQ(VVAL_EmitterSetBus(row.index, 0), 1);
        testing::internal::GetCapturedStdout();
    }
    // A bus that does not exist.
    EXPECT_EQ(VVAL_EmitterSetBus(0, 12345), 1);
}

TEST_F(Emitters, AVoiceOnAnEmitterTakesItsPlaceAndFollowsIt) {
    int32_t e = VVAL_EmitterCreate();
    VVAL_EmitterSetPosition(e, 10.0, 20.0, 30.0);
    VVAL_EmitterSetVelocity(e, 1.0, 0.0, 0.0);
    VVAL_EmitterSetFalloff(e, 5.0, 500.0, 0.5);
    // Set before the voice starts, because the voice takes its distance model when it is played;
    // model 3 is AL_LINEAR_DISTANCE.
    VVAL_SetFalloffModel(3);
    int32_t voice = PlayOn(e);
    ASSERT_GE(voice, VOICE_ID_BASE);
    VVAL_Source* s = SourceOf(voice);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position[2], 30.0f);
    EXPECT_EQ(s->velocity[0], 1.0f);
    EXPECT_EQ(s->referenceDistance, 5.0f);
    EXPECT_EQ(s->maxDistance, 500.0f);
    EXPECT_EQ(s->rolloffFactor, 0.5f);
    // The source is placed in the world and not relative to the listener.
    EXPECT_EQ(s->relative, 0);
    EXPECT_EQ(s->distanceModel, AL_LINEAR_DISTANCE);

    // Position waits for the frame update; falloff, gain, pitch and mask reach the source at once.
    VVAL_EmitterSetPosition(e, -4.0, 0.0, 0.0);
    // The source still has the old place; the emitter's new one arrives with the update that
    // follows.
    EXPECT_EQ(s->position[0], 10.0f);
    Update();
    EXPECT_EQ(s->position[0], -4.0f);
    VVAL_EmitterSetFalloff(e, 7.0, 70.0, 3.0);
    EXPECT_EQ(s->referenceDistance, 7.0f);
    EXPECT_EQ(s->maxDistance, 70.0f);
    EXPECT_EQ(s->rolloffFactor, 3.0f);
    VVAL_EmitterSetGain(e, 0.25);
    // The sound's gain and the emitter's multiply: 0.5 x 0.25 = 0.125.
    EXPECT_FLOAT_EQ(s->gain, 0.5f * 0.25f);
    // The voice's own pitch multiplies with the emitter's: 2 x 1.5 = 3.
    VVAL_SoundSetPitch(voice, 2.0f);
    VVAL_EmitterSetPitch(e, 1.5);
    EXPECT_FLOAT_EQ(s->pitch, 3.0f);
    VVAL_EmitterSetListenerMask(e, 6);
    EXPECT_EQ(s->listenerMask, 6u);
    // The mask is kept in the voice as well as in its source, and both must change together.
    EXPECT_EQ(Audio_FindVoice(voice)->listenerMask, 6u);

    // Freeing the emitter stops its voice softly and sends it back to the main bus.
    EXPECT_EQ(VVAL_EmitterFree(e), 0);
    EXPECT_FALSE(VVAL_SoundIsPlaying(voice));
    EXPECT_EQ(s->gain, 0.0f);
}

TEST_F(Emitters, AnEmittersGainIsHeardInTheMix) {
    int32_t e = VVAL_EmitterCreate();
    VVAL_EmitterSetGain(e, 0.5);
    // At the listener with no falloff: the voice is heard as a plain one.
    int32_t voice = PlayOn(e);
    ASSERT_GE(voice, VOICE_ID_BASE);
    // Each expected sample is the input over 32768, times the sound's gain 0.5, the emitter's 0.5
    // and kSpread: for 8000 that is 0.061 x kSpread.
    std::vector<float> left = Mix(5);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(left[k], kSpread * 0.5f * 0.5f * float(tone.samples[k]) / 32768.0f, 1e-6f) << k;
}

TEST_F(Emitters, AnEmitterRoutesItsVoicesToItsBus) {
    AudioBusManager* buses = Audio_BusManager();
    int32_t busId = buses->CreateBus();
    MixBus* bus = buses->FindBus(busId);
    int32_t e = VVAL_EmitterCreate();
    int32_t voice = PlayOn(e);
    VVAL_Source* s = SourceOf(voice);
    ASSERT_NE(s, nullptr);
    // A new emitter belongs to the main bus, and so does a voice started on it.
    EXPECT_EQ(s->bus, buses->MainBus());

    EXPECT_EQ(VVAL_EmitterSetBus(e, busId), 0);
    int32_t got = -1;
    VVAL_EmitterGetBus(e, &got);
    EXPECT_EQ(got, busId);
    // The voice was already playing when the bus changed, and its source is moved without a
    // restart.
    EXPECT_EQ(s->bus, bus);
    // An emitter is listed by one bus at a time: setting the new bus also takes it off the main
    // bus's list.
    EXPECT_EQ(bus->Emitters(), std::vector<AudioEmitter*>{Audio_GetEmitter(e)});
    EXPECT_TRUE(buses->MainBus()->Emitters().empty());
    // A voice started later on the emitter plays on its bus too.
    EXPECT_EQ(SourceOf(PlayOn(e))->bus, bus);

    VVAL_EmitterFree(e);
    // Freeing removes the emitter from the list of its bus, so the bus keeps no pointer to an
    // emitter that is no longer active.
    EXPECT_TRUE(bus->Emitters().empty());
    EXPECT_EQ(s->bus, buses->MainBus());
}

TEST_F(Emitters, FalloffModelsGiveTheirLayerModelToPositionedVoices) {
    // Indexed by falloff model, so entry 3 is the layer value expected for model 3.
    const int32_t layer[] = {0,
                             AL_INVERSE_DISTANCE,
                             AL_INVERSE_DISTANCE_CLAMPED,
                             AL_LINEAR_DISTANCE,
                             AL_LINEAR_DISTANCE_CLAMPED,
                             AL_EXPONENT_DISTANCE,
                             AL_EXPONENT_DISTANCE_CLAMPED,
                             VVAL_INVERSE_DISTANCE_FADE,
                             VVAL_EXPONENT_DISTANCE_FADE};
    VoicePlayParams at;
    at.soundId = 0;
    // A positioned voice takes the falloff model too, without an emitter.
    at.kind = 1;
    at.x = 3.0f;
    for (int32_t model = 0; model < 9; ++model) {
        SCOPED_TRACE(model);
        testing::internal::CaptureStdout();
        VVAL_SetFalloffModel(model);
        int32_t voice = VVAL_SoundPlay(at);
        // Neither setting a known model nor playing under it prints anything.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_GE(voice, VOICE_ID_BASE);
        EXPECT_EQ(SourceOf(voice)->distanceModel, layer[model]);
        EXPECT_EQ(Audio_GetALError(), AL_NO_ERROR);
    }

    testing::internal::CaptureStdout();
    // An unknown model is reported but still stored. Each voice started under it then reports it
    // again, which makes three lines for one call and two voices, and its source gets -1 as the
    // model.
    VVAL_SetFalloffModel(9);
    EXPECT_EQ(Audio_FalloffModel(), 9);
    int32_t positioned = VVAL_SoundPlay(at);
    int32_t onEmitter = PlayOn(VVAL_EmitterCreate());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Attempting to set audio falloff to unknown model\n"
              "Audio falloff is an unknown model\n"
              "Audio falloff is an unknown model\n");
    EXPECT_EQ(SourceOf(positioned)->distanceModel, -1);
    EXPECT_EQ(SourceOf(onEmitter)->distanceModel, -1);
}

TEST_F(Emitters, TheListenerReachesTheLayerAtTheFrameUpdate) {
    ListenerInfo info;
    EXPECT_EQ(VVAL_ListenerCount(), 1);
    EXPECT_EQ(VVAL_ListenerGetInfo(0, &info), 0);
    EXPECT_EQ(info.name, "default");
    EXPECT_EQ(info.mask, 1u);
    EXPECT_EQ(info.index, 0);
    // There is one listener, at index 0, so index 1 fails.
    EXPECT_EQ(VVAL_ListenerGetInfo(1, &info), 1);

    float data[12];
    ASSERT_EQ(VVAL_ListenerGetData(0, data), 0);
    // Four groups of three: position, velocity, the direction faced and up. By default the
    // listener faces along +z with +y up.
    EXPECT_EQ(std::vector<float>(data, data + 12),
              (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(VVAL_ListenerGetData(1, data), 1);

    AudioListener* listener = Audio_Listener();
    listener->SetPosition(5, 6, 7);
    listener->velocity[1] = 2;
    listener->SetOrientation(1, 0, 0, 0, 0, 1);
    // The setters above change only the game's listener; the layer's copy stays as it was until
    // Update.
    EXPECT_EQ(context->listenerPosition[0], 0.0f);
    EXPECT_EQ(Update(), "");
    EXPECT_EQ(context->listenerPosition[2], 7.0f);
    EXPECT_EQ(context->listenerVelocity[1], 2.0f);
    EXPECT_EQ(context->listenerAt[0], 1.0f);
    EXPECT_EQ(context->listenerUp[2], 1.0f);

    // A negative gain is stored as 0. Unlike the position, the gain reaches the layer without a
    // frame update.
    VVAL_ListenerSetGain(0, -1.0f);
    EXPECT_EQ(VVAL_ListenerGetGain(0), 0.0f);
    EXPECT_EQ(context->listenerGain, 0.0f);
    VVAL_ListenerSetGain(0, 0.75f);
    // A gain set on a listener that does not exist is ignored, and reading it gives 0; listener 0
    // keeps its 0.75.
    VVAL_ListenerSetGain(1, 0.1f);
    EXPECT_EQ(VVAL_ListenerGetGain(0), 0.75f);
    EXPECT_EQ(VVAL_ListenerGetGain(1), 0.0f);
    EXPECT_EQ(context->listenerGain, 0.75f);
}

// A position beyond a float's range (a far saved place) is refused with one console line; the
// layer keeps the last good one and reports no error.
TEST_F(Emitters, TheListenerRefusesAPositionThatIsNotFinite) {
    AudioListener* listener = Audio_Listener();
    listener->SetPosition(5, 6, 7);
    testing::internal::CaptureStdout();
    // 1e308 is far beyond a float's largest value, about 3.4e38, so it becomes infinity.
    listener->SetPosition(float(1e308), 6, 7);
    // One bad coordinate is enough to refuse the whole position: the finite x of 5 is not taken
    // over by itself.
    listener->SetPosition(5, -INFINITY, NAN);
    const std::string told = testing::internal::GetCapturedStdout();
    // Two positions are refused but only one line is printed, so repeated refusals do not fill the
    // console.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(Update(), "");
    EXPECT_EQ(std::vector<float>(context->listenerPosition, context->listenerPosition + 3),
              (std::vector<float>{5, 6, 7}));
    listener->SetPosition(0, 0, 0);
}

} // namespace
