// The entry points for buses, effects, the device format and the debug data on a started sound
// manager: buses made and destroyed with their emitters, parameters, effect slots, an effect heard
// in the mix, decibels and the source rows of the debug view.
#include "runner/audio/effects/audio_bus_entry.h"
#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/sounds/audio_emitter.h"
#include "tests/audio/sound_game_fixture.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

namespace {

// The fixture loads a data file with one short tone as sound 0 and starts the manager, keeping the
// tone's samples so that a test can compare the mix with them. Emitters are routed to buses, and
// the main bus takes in those whose own bus is cleared or destroyed. Effects live in a numbered
// table and are heard once they sit in a slot of a bus.
class BusEntries : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        tone = Wav("tone", {4000, 8000, 12000, 16000, 20000, 24000});
        datafile::DataFileWriter file;
        datafile::SoundRecord r;
        r.name = "snd_tone";
        r.kind = 101;
        // This length does not match the six samples of the tone; the debug rows below reckon with
        // the samples.
        r.length = 0.1f;
        file.AddSound(r);
        file.AddAudioGroup("audiogroup_default");
        file.AddAudioData(tone.wav);
        Load(file);
        Start();
    }

    // The main bus's id: 0 in a fresh process, later ones count on.
    static int32_t Main() { return Audio_BusManager()->MainBus()->GetId(); }

    std::vector<int32_t> EmittersOf(int32_t bus) {
        std::vector<int32_t> out;
        VVAL_BusGetEmitters(bus, &out);
        return out;
    }

    StoredSound tone;
};

TEST_F(BusEntries, BusesTakeAndGiveBackTheirEmitters) {
    int32_t bus = VVAL_BusCreate(), other = VVAL_BusCreate();
    EXPECT_GT(bus, 0);
    EXPECT_EQ(other, bus + 1);
    int32_t e0 = VVAL_EmitterCreate(), e1 = VVAL_EmitterCreate(), e2 = VVAL_EmitterCreate();
    // The emitters are routed out of order on purpose, to show that the list does not follow the
    // routing.
    VVAL_EmitterSetBus(e2, bus);
    VVAL_EmitterSetBus(e0, bus);
    VVAL_EmitterSetBus(e1, other);
    // Table order, not routing order.
    EXPECT_EQ(EmittersOf(bus), (std::vector<int32_t>{e0, e2}));
    EXPECT_EQ(VVAL_BusGetEmitterCount(bus), 2);
    // An unknown bus counts as having no emitters.
    EXPECT_EQ(VVAL_BusGetEmitterCount(12345), 0);

    // Clearing the main bus leaves the emitters of other buses where they are.
    VVAL_BusClearEmitters(Main());
    EXPECT_EQ(EmittersOf(bus), (std::vector<int32_t>{e0, e2}));
    VVAL_BusClearEmitters(bus);
    EXPECT_TRUE(EmittersOf(bus).empty());
    // Cleared emitters fall back to the main bus; e1 is missing here because it still belongs to
    // the other bus.
    EXPECT_EQ(EmittersOf(Main()), (std::vector<int32_t>{e0, e2}));

    // The main bus cannot be destroyed: the call leaves it in place and it is still found by its
    // id.
    VVAL_BusDestroy(Main());
    EXPECT_EQ(Audio_BusManager()->FindBus(Main()), Audio_BusManager()->MainBus());
    // Destroying a bus hands its emitters to the main bus, so e1 is not left pointing at a bus
    // that is gone.
    VVAL_BusDestroy(other);
    EXPECT_EQ(Audio_BusManager()->FindBus(other), nullptr);
    int32_t busOf = -1;
    VVAL_EmitterGetBus(e1, &busOf);
    EXPECT_EQ(busOf, Main());
    EXPECT_EQ(EmittersOf(Main()), (std::vector<int32_t>{e0, e1, e2}));

    int32_t highest = 0, slots = 0;
    // Freeing the middle emitter leaves a hole: two are alive, but the highest stays 2 and the
    // table keeps its three slots.
    VVAL_EmitterFree(e1);
    EXPECT_EQ(VVAL_EmitterCounts(&highest, &slots), 2);
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(slots, 3);
}

TEST_F(BusEntries, ParametersAndEffectSlots) {
    int32_t bus = VVAL_BusCreate();
    double value = -1.0;
    // Parameter 0 is held to at most 1, so 2.0 reads back as 1.0, while 0.25 is kept as it is.
    VVAL_BusSetParam(bus, 0, 2.0);
    VVAL_BusSetParam(bus, 1, 0.25);
    EXPECT_EQ(VVAL_BusGetParam(bus, 0, &value), 0);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(VVAL_BusGetParam(bus, 1, &value), 0);
    EXPECT_EQ(value, 0.25);
    // The getters return 0 on success and pass the value through the pointer; an unknown bus gives
    // 1.
    EXPECT_EQ(VVAL_BusGetParam(999, 1, &value), 1);

    const double gain[] = {0, 0.5};
    int32_t effect = VVAL_EffectCreate(AUDIO_EFFECT_GAIN, gain);
    // Taking from an empty slot gives -1, the same answer as for an unknown bus.
    EXPECT_EQ(VVAL_BusTakeEffect(bus, 3), -1);
    EXPECT_EQ(Audio_BusManager()->FindBus(bus)->GetSlotEffect(3), nullptr);
    EXPECT_EQ(VVAL_BusSetEffect(bus, 3, effect), 0);
    // Both an unknown effect and an unknown bus make the call fail with a nonzero result.
    EXPECT_NE(VVAL_BusSetEffect(bus, 4, effect + 100), 0);
    EXPECT_NE(VVAL_BusSetEffect(999, 4, effect), 0);
    // Taking returns the effect's table number and empties the slot.
    EXPECT_EQ(VVAL_BusTakeEffect(bus, 3), effect);
    EXPECT_EQ(Audio_BusManager()->FindBus(bus)->GetSlotEffect(3), nullptr);
    EXPECT_EQ(VVAL_BusTakeEffect(999, 3), -1);
}

TEST_F(BusEntries, AnEffectOnTheMainBusIsHeard) {
    const double gain[] = {0, 0.5};
    int32_t effect = VVAL_EffectCreate(AUDIO_EFFECT_GAIN, gain);
    ASSERT_EQ(VVAL_BusSetEffect(Main(), 0, effect), 0);
    // The gain is changed after the effect went into its slot, so the mix shows that the slot
    // follows later changes. The first sample already has the new gain: 4000 / 32768 * 0.25 is
    // about 0.0305, times kSpread.
    VVAL_EffectSetParam(effect, 1, 0.25);
    ASSERT_GE(Play(0), VOICE_ID_BASE);
    std::vector<float> left = Mix(5);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(left[k], 0.25f * kSpread * float(tone.samples[k]) / 32768.0f, 1e-6f) << k;
    // Destroyed from the table, the effect lives on in its slot.
    VVAL_EffectDestroy(effect);
    EXPECT_NE(Audio_BusManager()->MainBus()->GetSlotEffect(0), nullptr);
}

TEST_F(BusEntries, DeviceFormatAndDecibels) {
    EXPECT_EQ(VVAL_GetDeviceSampleRate(), 48000);
    // The rate is in the low 32 bits and the 2 above them; the cast comes first because shifting a
    // 32-bit int by 32 is undefined.
    EXPECT_EQ(Audio_GetDeviceFormat(), (int64_t(2) << 32) | 48000);
    // Decibels are taken as amplitude: 10^(-6 / 20) is about 0.501, where a power ratio would give
    // 0.251.
    EXPECT_NEAR(VVAL_DbToLin(-6.0), 0.501, 1e-3);
    EXPECT_EQ(VVAL_LinToDb(1.0), 0.0);
    EXPECT_NEAR(VVAL_LinToDb(VVAL_DbToLin(-12.5)), -12.5, 1e-12);
}

TEST_F(BusEntries, TheDebugRowsShowEverySource) {
    int32_t voice = Play(0);
    ASSERT_GE(voice, VOICE_ID_BASE);
    Mix(3);
    EXPECT_EQ(VVAL_GetSourceCount(), 128);
    std::vector<SourceDebugRow> rows;
    ASSERT_EQ(VVAL_GetSourceDebugInfo(&rows), 0);
    // The rows are indexed below, so a wrong size has to end the test here.
    ASSERT_EQ(rows.size(), 128u);
    const SourceDebugRow& playing = rows[0];
    EXPECT_EQ(playing.bufferName, "snd_tone");
    EXPECT_EQ(playing.state, 1);
    // Three of the six frames have been mixed, so the position is 3 and the fraction 0.5.
    EXPECT_EQ(playing.position, 3);
    EXPECT_FLOAT_EQ(playing.fraction, 3.0f / 6.0f);
    EXPECT_EQ(playing.gain, 65535);
    // Idle sources have rows too, with buffer id -1, the name "none" and state 0.
    EXPECT_EQ(rows[1].bufferId, -1);
    EXPECT_EQ(rows[1].bufferName, "none");
    EXPECT_EQ(rows[1].state, 0);
}

} // namespace
