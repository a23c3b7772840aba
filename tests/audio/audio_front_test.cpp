// The audio front end on a writer-built game: start-up through the host-hook routine, the frame
// step and its asynchronous events, and the playback and sound built-ins through the registry,
// with samples read from the null device.
#include "runner/audio/front/audio_async_events.h"
#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/sound_functions.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/lib/assets/asset_builtins.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/audio/sound_game_fixture.h"
#include "tests/core/gc_test_world.h"
#include "tests/core/manual_clock.h"
#include "tests/data/builtin_fixture.h"
#include "tests/data/map_snapshot.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The upper half of a sound reference; the asset index is the lower half, so sound 1 is this tag
// shifted up by 32 bits with 1 added.
constexpr uint32_t kSoundTag = REF_TAG_ASSET | ASSET_SOUND;

// The registry's calls and the error they raised.
struct Calls : BuiltinTest {
    using BuiltinTest::TakeError;
};

// One delivered event: its subtype and a copy of its map, taken while the event was being
// delivered.
struct Event {
    int32_t subtype;
    MapSnapshot map;
};

// Each test gets a game with two sounds: asset 0, "snd_tone", has its samples in the data file,
// and asset 1, "snd_music", names a file that the set-up does not write. SetUp loads the game but
// does not start the audio; the tests do that themselves, since one of them needs it switched off
// first.
class AudioFront : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        savedConsole = RunnerConsole;
        RunnerConsole = &console;
        // Clears what an earlier test may have left: a raised error, data structures, pending
        // requests and registered functions.
        Calls::TakeError();
        DS_FreeAll();
        RequestList = nullptr;
        Function_FreeAll();
        InitSoundFunctions();
        InitBufferFunctions();
        // Eight samples of alternating sign whose size halves with each pair, so a sample that is
        // skipped, repeated or played at the wrong gain shows up in the mixed output.
        tone = Wav("tone", {8000, -8000, 4000, -4000, 2000, -2000, 1000, -1000});
        datafile::DataFileWriter file;
        datafile::SoundRecord r;
        r.name = "snd_tone";
        // Eight samples at 48000 per second, the length in seconds that the queries and loop
        // points are compared with.
        r.length = 8 / 48000.0f;
        file.AddSound(r);
        datafile::SoundRecord music;
        music.name = "snd_music";
        music.kind = 100;
        music.fileName = "music.ogg";
        music.dataIndex = 1;
        file.AddSound(music);
        file.AddAudioGroup("audiogroup_default");
        file.AddAudioData(tone.wav);
        Load(file);
    }

    void TearDown() override {
        // Takes the events a test left undelivered, before the tables are torn down.
        Deliver();
        Buffer_FreeAll();
        Function_FreeAll();
        Calls::TakeError();
        // Set by the test that runs without audio; left on, it would silence the tests after it.
        g_RunnerSettings.noAudio = false;
        // The capturing console is a member of the fixture, so the global pointer must not outlive
        // it.
        RunnerConsole = savedConsole;
        Audio_Quit();
        started = false;
        SoundGameTest::TearDown();
    }

    static std::unique_ptr<TV> Call(const char* name, std::vector<RValue*> args) {
        return BuiltinTest::Call(name, std::move(args));
    }
    static double Number(const std::unique_ptr<TV>& r) { return BuiltinTest::Number(r); }

    // One frame's audio step, printing nothing.
    static void Frame() {
        testing::internal::CaptureStdout();
        Audio_ProcessAsyncEvents();
        testing::internal::GetCapturedStdout();
    }

    // Every event posted so far, in order.
    static std::vector<Event> Deliver() {
        // The callback captures nothing, so it reaches the list and the map's id through these
        // statics.
        static std::vector<Event>* events;
        static int32_t asyncLoad = -1;
        std::vector<Event> delivered;
        // Points at this call's local list; it is set again on each call and used only while the
        // delivery below runs.
        events = &delivered;
        RequestList_Deliver(&asyncLoad, [](int32_t subtype) {
            events->push_back({subtype, Map_Snapshot(asyncLoad)});
        });
        return delivered;
    }

    // Plays asset 0 with priority 0 and no loop, the extra arguments following those three, and
    // returns the voice's id.
    int32_t PlayTone(std::vector<RValue*> extra = {}) {
        TV sound = Ref(kSoundTag, 0), priority = Real(0), loop = Bool(false);
        std::vector<RValue*> args{&sound.v, &priority.v, &loop.v};
        args.insert(args.end(), extra.begin(), extra.end());
        return int32_t(Number(Call("audio_play_sound", args)));
    }

    StoredSound tone;
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;
};

// Follows one sound from the play call through the mixer to its end event. The voice's id ties the
// three together: the play returns it, the event names it, and the final query finds it no longer
// playing.
TEST_F(AudioFront, APlayedSoundIsMixedAndItsEndIsPostedByTheFrame) {
    Start(Audio_SetupHostHooks);
    // Posted before the sound plays, so it must come first among the events below.
    Audio_PostSystemStatus();
    const int32_t voice = PlayTone();
    ASSERT_GE(voice, VOICE_ID_BASE);
    // Seven of the eight samples, so the voice has not yet reached its end.
    std::vector<float> left = Mix(7);
    // The 16-bit samples are scaled to the range of -1 to 1 and by the fixture's spread factor:
    // 8000 becomes about 0.244 times kSpread.
    for (size_t k = 0; k < left.size(); ++k)
        EXPECT_NEAR(left[k], tone.samples[k] / 32768.0f * kSpread, 1e-4f) << k;
    // Four more frames make eleven, past the eight the sound has.
    Mix(4);
    Frame();
    Frame();
    std::vector<Event> events = Deliver();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].subtype, 75);
    EXPECT_EQ(events[0].map["event_type"].text, "audio_system_status");
    EXPECT_EQ(events[0].map["status"].text, "available");
    EXPECT_EQ(events[1].subtype, 80);
    EXPECT_EQ(events[1].map["sound_id"].real, voice);
    EXPECT_EQ(events[1].map["asset_id"].real, 0);
    // Zero because the sound ran out by itself; the stopping test below expects 1.
    EXPECT_EQ(events[1].map["was_stopped"].real, 0);
    TV id = Real(voice);
    EXPECT_EQ(Number(Call("audio_is_playing", {&id.v})), 0);
}

} // namespace

namespace {

// A real, or undefined for NaN.
void SetArg(TV& t, double d) {
    // NaN is equal to nothing, itself included, so the marker has to be found with isnan.
    if (std::isnan(d)) {
        t.v.kind = VALUE_UNDEFINED;
        return;
    }
    t.v.val = d;
    t.v.kind = VALUE_REAL;
}

// Stands for an undefined argument in the tables, whose columns hold plain doubles.
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// The extra values follow sound, priority and loop in the order gain, offset, pitch; the remaining
// fields are what the started voice must then report.
struct OptionalCase {
    const char* what;
    std::vector<double> extra;
    float gain;
    float pitch;
    bool startsLater;
};

TEST_F(AudioFront, OptionalPlayArgumentsAreClampedAndReadOnlyForFourToSevenArguments) {
    Start(Audio_SetupHostHooks);
    // The last row passes three plus five arguments. That is one more than the built-in accepts
    // with optional ones, so its gain of 0.5 and pitch of 2 must be ignored and both stay 1.
    const OptionalCase cases[] = {
        {"three arguments", {}, 1.0f, 1.0f, false},
        {"negative gain plays silently", {-0.5}, 0.0f, 1.0f, false},
        {"undefined gain keeps 1, offset read", {kUndefined, 4 / 48000.0}, 1.0f, 1.0f, true},
        {"negative offset starts at the beginning", {0.5, -3, 2}, 0.5f, 2.0f, false},
        {"eight arguments read no optional one", {0.5, 0.001, 2, 3, 9}, 1.0f, 1.0f, false},
    };
    for (const OptionalCase& c : cases) {
        // Sized for the longest row; the values must stay alive while the argument list points at
        // them.
        TV pool[5];
        std::vector<RValue*> extra;
        for (size_t i = 0; i < c.extra.size(); ++i) {
            SetArg(pool[i], c.extra[i]);
            extra.push_back(&pool[i].v);
        }
        const int32_t voice = PlayTone(extra);
        ASSERT_GE(voice, VOICE_ID_BASE) << c.what;
        TV id = Real(voice);
        EXPECT_FLOAT_EQ(Number(Call("audio_sound_get_gain", {&id.v})), c.gain) << c.what;
        EXPECT_FLOAT_EQ(Number(Call("audio_sound_get_pitch", {&id.v})), c.pitch) << c.what;
        // Nothing is mixed between the play and this query, so a position above zero can only come
        // from the offset argument, here four samples into the eight.
        EXPECT_EQ(Number(Call("audio_sound_get_track_position", {&id.v})) > 0, c.startsLater)
            << c.what;
        // Ends this row's voice and lets a few frames pass before the next row plays the same
        // sound.
        Call("audio_stop_sound", {&id.v});
        Frame();
        Frame();
        Frame();
    }
    EXPECT_EQ(Calls::TakeError(), "");
}

// One refused call: how many arguments it passes, what the first one is, and the exact text it
// must raise.
struct ErrorCase {
    const char* name;
    int32_t argc;
    double first; // a sound reference of that index when refFirst
    bool refFirst;
    const char* error;
};

TEST_F(AudioFront, PlayBuiltinsRefuseTooFewArgumentsNonStructsAndUnknownSounds) {
    Start(Audio_SetupHostHooks);
    // The first three rows pass one argument fewer than required: two of three, eight of nine and
    // three of four. The others pass enough of them but a wrong first one: a number where a struct
    // is expected, an index without a sound, and an undefined value.
    const ErrorCase cases[] = {
        {"audio_play_sound", 2, 0, true, "audio_play_sound requires at least 3 arguments"},
        {"audio_play_sound_at", 8, 0, true, "audio_play_sound_at requires at least 9 arguments"},
        {"audio_play_sound_on", 3, 0, false, "audio_play_sound_on requires at least 4 arguments"},
        {"audio_play_sound_ext", 1, 0, false,
         "Error: audio_play_sound_ext -> argument must be a struct"},
        {"audio_play_sound", 3, 7, false,
         "audio_play_sound argument 1 invalid reference to (sound) - requested 7"},
        {"audio_play_sound_at", 9, kUndefined, false,
         "audio_play_sound_at argument 1 incorrect type (undefined) expecting a sound"},
    };
    for (const ErrorCase& c : cases) {
        // Nine is the largest argument count in the table.
        TV pool[9];
        SetArg(pool[0], c.first);
        if (c.refFirst) {
            // Only the tag is written, so the reference names sound 0; the rows that ask for a
            // reference all use that index.
            pool[0].v.v64 = int64_t(uint64_t(kSoundTag) << 32);
            pool[0].v.kind = VALUE_REF;
        }
        std::vector<RValue*> args;
        for (int32_t i = 0; i < c.argc; ++i) {
            // The first argument is already set and must not be overwritten; the others are plain
            // zeros.
            if (i > 0) SetArg(pool[i], 0);
            args.push_back(&pool[i].v);
        }
        Call(c.name, args);
        EXPECT_EQ(Calls::TakeError(), c.error) << c.name;
    }
}

// Two voices of one asset are stopped through the asset's reference, and each has to post its own
// end event.
TEST_F(AudioFront, StoppingASoundStopsEveryVoiceAndReportsThemAsStopped) {
    Start(Audio_SetupHostHooks);
    const int32_t a = PlayTone(), b = PlayTone();
    TV sound = Ref(kSoundTag, 0), idA = Real(a), idB = Real(b);
    // Asked by asset, the answer covers its voices; below each voice is asked by its own id.
    EXPECT_EQ(Number(Call("audio_is_playing", {&sound.v})), 1);
    Call("audio_stop_sound", {&sound.v});
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Number(Call("audio_is_playing", {&idA.v})), 0);
    EXPECT_EQ(Number(Call("audio_is_playing", {&idB.v})), 0);
    std::vector<Event> events = Deliver();
    ASSERT_EQ(events.size(), 2u);
    for (Event& e : events) {
        EXPECT_EQ(e.subtype, 80);
        EXPECT_EQ(e.map["was_stopped"].real, 1);
        EXPECT_EQ(e.map["asset_id"].real, 0);
    }
    // The order of the two events is left open, so the ids are compared by their sum.
    EXPECT_EQ(events[0].map["sound_id"].real + events[1].map["sound_id"].real, a + b);
}

// The same built-ins take an asset index, a reference or a voice id, so each kind of handle is
// tried along with one that names nothing.
TEST_F(AudioFront, SoundQueriesAnswerForAssetsVoicesAndUnknownHandles) {
    Start(Audio_SetupHostHooks);
    const int32_t voice = PlayTone();
    // The game has sounds 0 and 1 only, so 7 names no asset, and 499999 stands for a voice that
    // was never handed out.
    TV tone0 = Real(0), music = Real(1), none = Real(7), id = Real(voice), unknown = Real(499999);
    TV toneRef = Ref(kSoundTag, 0), undefined = Undefined();
    EXPECT_EQ(Call("audio_get_name", {&tone0.v})->v.Kind(), uint32_t(VALUE_STRING));
    // A voice answers with the name of the sound it plays.
    EXPECT_EQ(TextOf(&Call("audio_get_name", {&id.v})->v), "snd_tone");
    EXPECT_EQ(TextOf(&Call("audio_get_name", {&none.v})->v), "<undefined>");
    EXPECT_EQ(Number(Call("audio_get_type", {&music.v})), 1);
    EXPECT_EQ(Number(Call("audio_get_type", {&tone0.v})), 0);
    EXPECT_EQ(Number(Call("audio_get_type", {&none.v})), -1);
    EXPECT_FLOAT_EQ(Number(Call("audio_sound_length", {&tone0.v})), 8 / 48000.0f);
    EXPECT_EQ(Number(Call("audio_sound_length", {&none.v})), -1);
    EXPECT_EQ(Number(Call("audio_sound_get_audio_group", {&tone0.v})), 0);
    EXPECT_EQ(Number(Call("audio_sound_get_audio_group", {&none.v})), -1);
    EXPECT_EQ(Number(Call("audio_exists", {&toneRef.v})), 1);
    // Undefined is answered with 0 and, as the last check shows, raises nothing.
    EXPECT_EQ(Number(Call("audio_exists", {&undefined.v})), 0);
    EXPECT_EQ(Number(Call("audio_exists", {&none.v})), 0);
    EXPECT_EQ(Number(Call("audio_sound_is_playable", {&id.v})), 1);
    std::unique_ptr<TV> asset = Call("audio_sound_get_asset", {&id.v});
    EXPECT_EQ(asset->v.Kind(), uint32_t(VALUE_REF));
    // The lower half is zero, so this is the reference to asset 0, the sound that the voice plays.
    EXPECT_EQ(uint64_t(asset->v.v64), uint64_t(kSoundTag) << 32);
    // An unknown voice gives undefined here, where the queries above answer unknown sounds with -1
    // or a text.
    EXPECT_EQ(Call("audio_sound_get_asset", {&unknown.v})->v.Kind(), uint32_t(VALUE_UNDEFINED));
    TV tenth = Real(0.1), minus20 = Real(-20);
    // Twenty times the base-ten logarithm: 0.1 gives -20, and the second call takes -20 back to
    // 0.1.
    EXPECT_NEAR(Number(Call("lin_to_db", {&tenth.v})), -20, 1e-9);
    EXPECT_NEAR(Number(Call("db_to_lin", {&minus20.v})), 0.1, 1e-9);
    EXPECT_EQ(Calls::TakeError(), "");
}

TEST_F(AudioFront, AStreamedSoundWithoutItsFileIsRefusedOnEveryPlay) {
    Start(Audio_SetupHostHooks);
    TV music = Ref(kSoundTag, 1), priority = Real(0), loop = Bool(false);
    // Played twice to show that the first failure leaves nothing behind that would let the second
    // play pass or fail differently.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Call("audio_play_sound", {&music.v, &priority.v, &loop.v});
        const std::string error = Calls::TakeError();
        // Finding the text at position 0 means that the message starts with it. The directory in
        // the middle depends on where the test runs, so only the start and the end are compared.
        EXPECT_EQ(error.rfind("Failed to find streamed sound with path '", 0), 0u) << error;
        EXPECT_NE(error.find("music.ogg'"), std::string::npos) << error;
    }
}

// With sound switched off the built-ins can still be called, but they answer with constants and
// know none of the game's sounds.
TEST_F(AudioFront, WithoutAudioOnlyTheFixedAnswersRemain) {
    // Must be set before the hooks are installed, which is when the start-up looks at it.
    g_RunnerSettings.noAudio = true;
    Audio_SetupHostHooks();
    Audio_PostSystemStatus();
    Frame();
    std::vector<Event> events = Deliver();
    // Only the status event arrives; the frame step adds none of its own.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].map["status"].text, "unavailable");
    EXPECT_EQ(Number(Call("audio_system", {})), 1);
    EXPECT_EQ(Call("audio_system_is_initialised", {})->v.Kind(), uint32_t(VALUE_BOOL));
    // Initialised answers 1 although available answers 0, so a script has to ask for the latter to
    // learn whether it can play.
    EXPECT_EQ(Number(Call("audio_system_is_initialised", {})), 1);
    EXPECT_EQ(Number(Call("audio_system_is_available", {})), 0);
    TV one = Real(1), voice = Real(VOICE_ID_BASE);
    // With audio running, a level of 1 would be 0 decibels; the constant given here is minus
    // infinity.
    EXPECT_EQ(Number(Call("lin_to_db", {&one.v})), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Number(Call("audio_sound_get_pitch", {&voice.v})), 1);
    // Index 1 is a sound of the loaded game, yet its name is not found.
    EXPECT_EQ(TextOf(&Call("audio_get_name", {&one.v})->v), "<undefined>");
    TV sound = Ref(kSoundTag, 0), priority = Real(0), loop = Bool(false);
    Call("audio_play_sound", {&sound.v, &priority.v, &loop.v});
    // Even reference 0, valid in the other tests, is refused as unknown.
    EXPECT_EQ(Calls::TakeError(),
              "audio_play_sound argument 1 invalid reference to (sound) - requested 0");
}

// These built-ins write one line to the console and do nothing else that is checked, so the audio
// is not started at all.
TEST_F(AudioFront, MusicBuiltinsOnlySayTheyAreDeprecated) {
    const char* names[] = {"audio_play_music",  "audio_stop_music",       "audio_pause_music",
                           "audio_resume_music", "audio_music_is_playing", "audio_music_gain"};
    TV a = Real(0), b = Real(0);
    for (const char* name : names) {
        // Two of the six take two arguments and the others none.
        const bool two = std::string(name) == "audio_play_music" ||
                         std::string(name) == "audio_music_gain";
        std::unique_ptr<TV> r = two ? Call(name, {&a.v, &b.v}) : Call(name, {});
        if (std::string(name) == "audio_music_is_playing") {
            EXPECT_EQ(Number(r), 0);
        }
        EXPECT_EQ(console.text, std::string(name) + " :: deprecated function\n");
        // Emptied so that the next comparison sees one line and not the sum of them.
        console.text.clear();
    }
}

} // namespace

namespace {

// Each setting is written once and read back through its own getter. The emitter is then freed,
// after which only the existence query may be called without an error.
TEST_F(AudioFront, EmittersAnswerTheirSettingsAndRefuseFreedSlots) {
    Start(Audio_SetupHostHooks);
    const int32_t e = int32_t(Number(Call("audio_emitter_create", {})));
    // The first emitter takes slot 0, the index that the error text below names.
    ASSERT_EQ(e, 0);
    TV id = Real(e), x = Real(3), y = Real(-4), z = Real(5), negative = Real(-2), mask = Real(6);
    EXPECT_EQ(Number(Call("audio_emitter_exists", {&id.v})), 1);
    Call("audio_emitter_position", {&id.v, &x.v, &y.v, &z.v});
    // The same three numbers in another order, 5, 3, -4 against 3, -4, 5, so a getter that mixes
    // up an axis or reads the position for the velocity gives a wrong value.
    Call("audio_emitter_velocity", {&id.v, &z.v, &x.v, &y.v});
    // A gain of -2 is expected to read back as 0.
    Call("audio_emitter_gain", {&id.v, &negative.v});
    Call("audio_emitter_pitch", {&id.v, &x.v});
    Call("audio_emitter_set_listener_mask", {&id.v, &mask.v});
    const struct {
        const char* name;
        double value;
    } reads[] = {
        {"audio_emitter_get_x", 3},  {"audio_emitter_get_y", -4},    {"audio_emitter_get_z", 5},
        {"audio_emitter_get_vx", 5}, {"audio_emitter_get_vy", 3},    {"audio_emitter_get_vz", -4},
        {"audio_emitter_get_gain", 0}, {"audio_emitter_get_pitch", 3},
        {"audio_emitter_get_listener_mask", 6},
    };
    for (const auto& r : reads)
        EXPECT_EQ(Number(Call(r.name, {&id.v})), r.value) << r.name;
    EXPECT_EQ(Calls::TakeError(), "");

    // A voice on the emitter takes the emitter's mask.
    TV sound = Ref(kSoundTag, 0), loop = Bool(false), priority = Real(0);
    const int32_t voice =
        int32_t(Number(Call("audio_play_sound_on", {&id.v, &sound.v, &loop.v, &priority.v})));
    ASSERT_GE(voice, VOICE_ID_BASE);
    TV voiceId = Real(voice);
    EXPECT_EQ(Number(Call("audio_sound_get_listener_mask", {&voiceId.v})), 6);

    Call("audio_emitter_free", {&id.v});
    EXPECT_EQ(Calls::TakeError(), "");
    // Asking about a freed slot is an ordinary question: it answers 0 and raises nothing.
    EXPECT_EQ(Number(Call("audio_emitter_exists", {&id.v})), 0);
    EXPECT_EQ(Calls::TakeError(), "");
    // Both the second free and the getters must refuse the slot with the same text.
    for (const char* name : {"audio_emitter_free", "audio_emitter_get_x", "audio_emitter_get_gain",
                             "audio_emitter_get_listener_mask"}) {
        Call(name, {&id.v});
        EXPECT_EQ(Calls::TakeError(), "Audio emitter with index 0 does not exist!\n") << name;
    }
}

// Calls that name a listener do nothing for index 1, and the calls without an index work on
// listener 0.
TEST_F(AudioFront, OnlyListenerZeroExists) {
    Start(Audio_SetupHostHooks);
    TV zero = Real(0), one = Real(1), x = Real(7), y = Real(8), z = Real(9);
    // Aimed at listener 1, so the x of listener 0 must still be 0 below.
    Call("audio_listener_set_position", {&one.v, &x.v, &y.v, &z.v});
    // Velocity 9, 8, 7: the 9 has to come back as "vx".
    Call("audio_listener_velocity", {&z.v, &y.v, &x.v});
    const int32_t data = int32_t(Number(Call("audio_listener_get_data", {&zero.v})));
    MapSnapshot d = Map_Snapshot(data);
    // Four vectors of three numbers: position, velocity, look-at and up. The last two still hold
    // their starting values, looking along z with y up.
    EXPECT_EQ(d.size(), 12u);
    EXPECT_EQ(d["x"].real, 0);
    EXPECT_EQ(d["vx"].real, 9);
    EXPECT_EQ(d["lookat_z"].real, 1);
    EXPECT_EQ(d["up_y"].real, 1);
    // The form without an index does move listener 0, whose y becomes 8.
    Call("audio_listener_position", {&x.v, &y.v, &z.v});
    EXPECT_EQ(Map_Snapshot(int32_t(Number(Call("audio_listener_get_data", {&zero.v}))))["y"].real,
              8);
    // An unknown listener gives -1 in place of a map's id, so a caller must check before using it.
    EXPECT_EQ(Number(Call("audio_listener_get_data", {&one.v})), -1);
    MapSnapshot info = Map_Snapshot(int32_t(Number(Call("audio_get_listener_info", {&zero.v}))));
    EXPECT_EQ(info["name"].text, "default");
    EXPECT_EQ(info["mask"].real, 1);
    EXPECT_EQ(info["index"].real, 0);
    EXPECT_EQ(Number(Call("audio_get_listener_info", {&one.v})), -1);
    EXPECT_EQ(Number(Call("audio_get_listener_count", {})), 1);
    TV mask = Real(5);
    Call("audio_set_listener_mask", {&mask.v});
    EXPECT_EQ(Number(Call("audio_get_listener_mask", {})), 5);
    // A plain play keeps mask 1 whatever the current mask.
    TV voice = Real(PlayTone());
    EXPECT_EQ(Number(Call("audio_sound_get_listener_mask", {&voice.v})), 1);
    // Puts the mask back to 1 so that the 5 cannot carry over into a later test.
    Call("audio_set_listener_mask", {&one.v});
}

// The default group holds both sounds of the game and needs no loading.
TEST_F(AudioFront, GroupZeroIsAlwaysLoadedAndListsItsSounds) {
    Start(Audio_SetupHostHooks);
    TV zero = Real(0), nine = Real(9), half = Real(0.5), now = Real(0);
    EXPECT_EQ(Number(Call("audio_group_is_loaded", {&zero.v})), 1);
    // Loading group 0 answers 0, the same as loading group 9, which does not exist; only the
    // loaded query tells that the former is ready.
    EXPECT_EQ(Number(Call("audio_group_load", {&zero.v})), 0);
    EXPECT_EQ(Number(Call("audio_group_load", {&nine.v})), 0);
    EXPECT_EQ(TextOf(&Call("audio_group_name", {&zero.v})->v), "audiogroup_default");
    std::unique_ptr<TV> assets = Call("audio_group_get_assets", {&zero.v});
    ASSERT_EQ(assets->v.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(assets->v.pRefArray->length, 2);
    // The entries are plain 32-bit indices and not tagged references, unlike the list from
    // asset_get_ids.
    EXPECT_EQ(assets->v.pRefArray->Item(1)->Kind(), uint32_t(VALUE_INT32));
    EXPECT_EQ(assets->v.pRefArray->Item(1)->v32, 1);
    // A fade time of 0 makes the new gain readable at once.
    Call("audio_group_set_gain", {&zero.v, &half.v, &now.v});
    EXPECT_FLOAT_EQ(Number(Call("audio_group_get_gain", {&zero.v})), 0.5f);
    EXPECT_EQ(Calls::TakeError(), "");
}

} // namespace

namespace {

// A buffer made and filled through the buffer built-ins: kind 0 fixed, 1 grow.
int32_t FilledBuffer(int32_t kind, int32_t size, int32_t filled) {
    TV bytes = Real(size), type = Real(kind), alignment = Real(1);
    const int32_t buffer =
        int32_t(BuiltinTest::Number(BuiltinTest::Call("buffer_create", {&bytes.v, &type.v,
                                                                         &alignment.v})));
    // With nothing filled the buffer has its size but no data, the state that the "empty" case
    // needs.
    if (filled > 0) {
        // 128 is the middle of an unsigned 8-bit sample's range and so silence.
        TV id = Real(buffer), offset = Real(0), u8 = Real(1), value = Real(128), count = Real(filled);
        BuiltinTest::Call("buffer_fill", {&id.v, &offset.v, &u8.v, &value.v, &count.v});
    }
    return buffer;
}

// A buffer to make, the arguments for the call and the error expected; a kind of -1 makes no
// buffer and passes an id that does not exist.
struct BufferSoundCase {
    const char* what;
    int32_t kind, size, filled;
    double format, rate, offset, length, channels;
    const char* error;
};

// Goes through the refusals in the order in which they are checked, then makes one sound from a
// region that just fits and follows its hold on the buffer until it is freed.
TEST_F(AudioFront, BufferSoundsCheckTheirRegionInOrder) {
    Start(Audio_SetupHostHooks);
    // The "empty" row also has a bad format, 9, and must still be told about the empty buffer,
    // which fixes the order of those two checks. The rates lie one outside the limits, 7999 and
    // 48001, while the last row passes with 48000 exactly. Offset 10 and length 7 need 17 bytes of
    // the 16 there are.
    const BufferSoundCase cases[] = {
        {"no buffer", -1, 0, 0, 1, 8000, 0, 4, 0, "audio_create_buffer_sound: invalid buffer id: 99\n"},
        {"grow buffer with data", 1, 16, 16, 1, 8000, 0, 4, 0,
         "audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n"},
        {"empty before the format", 0, 16, 0, 9, 8000, 0, 4, 0,
         "audio_create_buffer_sound: buffer with index 0 is empty\n"},
        {"format", 0, 16, 16, 2, 8000, 0, 4, 0,
         "audio_create_buffer_sound: unsupported format (use buffer_u8 or buffer_s16)\n"},
        {"rate below", 0, 16, 16, 1, 7999, 0, 4, 0,
         "audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and "
         "48kHz)\n"},
        {"rate above", 0, 16, 16, 4, 48001, 0, 4, 0,
         "audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and "
         "48kHz)\n"},
        {"negative offset", 0, 16, 16, 1, 8000, -1, 4, 0,
         "audio_create_buffer_sound: offset cannot be a negative value\n"},
        {"past the data", 0, 16, 16, 1, 8000, 10, 7, 0,
         "audio_create_buffer_sound: not enough data in buffer to create sound with offset 10 "
         "length 7"},
        {"channels -1", 0, 16, 16, 1, 8000, 0, 4, -1,
         "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d"},
        {"empty length", 0, 16, 16, 1, 48000, 0, 0, 0,
         "audio_create_buffer_sound: length must be greater than zero"},
    };
    // A refused call must not leave an entry in the table, so its size is compared after each row.
    const size_t sounds = Audio_Tables().bufferSounds.size();
    for (const BufferSoundCase& c : cases) {
        // Frees the previous row's buffer so that the next one gets index 0 again, which the
        // "empty" text names.
        Buffer_FreeAll();
        const int32_t buffer = c.kind < 0 ? 99 : FilledBuffer(c.kind, c.size, c.filled);
        TV id = Real(buffer), format = Real(c.format), rate = Real(c.rate), offset = Real(c.offset),
           length = Real(c.length), channels = Real(c.channels);
        Call("audio_create_buffer_sound",
             {&id.v, &format.v, &rate.v, &offset.v, &length.v, &channels.v});
        // A raised error ends the call, so its result is never seen by a script.
        EXPECT_EQ(Calls::TakeError(), c.error) << c.what;
        EXPECT_EQ(Audio_Tables().bufferSounds.size(), sounds) << c.what;
    }
    Buffer_FreeAll();
    const int32_t buffer = FilledBuffer(0, 16, 16);
    // Offset 2 and length 14 end exactly at byte 16, the last region that is still accepted.
    TV id = Real(buffer), u8 = Real(1), rate = Real(8000), offset = Real(2), length = Real(14),
       mono = Real(0);
    std::unique_ptr<TV> sound =
        Call("audio_create_buffer_sound", {&id.v, &u8.v, &rate.v, &offset.v, &length.v, &mono.v});
    EXPECT_EQ(Calls::TakeError(), "");
    // Buffer sounds are numbered from 100000, clear of the asset indices; the lower half of the
    // result is the handle.
    EXPECT_EQ(int32_t(sound->v.v64), 100000);
    EXPECT_EQ(Number(Call("audio_exists", {&sound->v})), 1);
    // The sound counts as a user of the buffer until it is freed, and the count must then be back
    // at 0.
    EXPECT_EQ(Buffer_Get(buffer)->refCount, 1);
    TV handle = Real(100000);
    EXPECT_EQ(Number(Call("audio_free_buffer_sound", {&handle.v})), 1);
    EXPECT_EQ(Buffer_Get(buffer)->refCount, 0);
    // The handle is gone by now, so a second free answers 0 and does not lower the count again.
    EXPECT_EQ(Number(Call("audio_free_buffer_sound", {&handle.v})), 0);
}

// A queue that is freed without ever having played must still report each region it held, so that
// a script learns it may use the buffer again.
TEST_F(AudioFront, FreeingAPlayQueueReportsItsQueuedRegions) {
    Start(Audio_SetupHostHooks);
    TV u8 = Real(1), rate = Real(48000), mono = Real(0), badRate = Real(48001);
    Call("audio_create_play_queue", {&u8.v, &badRate.v, &mono.v});
    EXPECT_EQ(Calls::TakeError(), "audio_create_play_queue: unsupported sample rate (use a value "
                                  "between 8kHz and 48kHz)\n");
    const int32_t queue = int32_t(Number(Call("audio_create_play_queue", {&u8.v, &rate.v, &mono.v})));
    // Play queues have their own range of handles, starting at 200000.
    ASSERT_EQ(queue, 200000);
    const int32_t buffer = FilledBuffer(0, 32, 32);
    // Offsets 0 and 16 with a length of 16 each split the 32 bytes into two regions without
    // overlap.
    TV q = Real(queue), id = Real(buffer), zero = Real(0), half = Real(16), sixteen = Real(16);
    EXPECT_GE(Number(Call("audio_queue_sound", {&q.v, &id.v, &zero.v, &sixteen.v})), VOICE_ID_BASE);
    EXPECT_GE(Number(Call("audio_queue_sound", {&q.v, &id.v, &half.v, &sixteen.v})), VOICE_ID_BASE);
    // One count for each queued region, although both lie in the same buffer.
    EXPECT_EQ(Buffer_Get(buffer)->refCount, 2);
    EXPECT_EQ(Number(Call("audio_free_play_queue", {&q.v})), 1);
    // The reports are collected after a frame step, which follows the free.
    Frame();
    std::vector<Event> events = Deliver();
    ASSERT_EQ(events.size(), 2u);
    for (Event& e : events) {
        EXPECT_EQ(e.subtype, 74);
        EXPECT_EQ(e.map["queue_id"].real, queue);
        EXPECT_EQ(e.map["buffer_id"].real, buffer);
        // Tells a region given back because its queue was freed from one that was played.
        EXPECT_EQ(e.map["queue_shutdown"].real, 1);
    }
    EXPECT_EQ(Buffer_Get(buffer)->refCount, 0);
    EXPECT_EQ(Calls::TakeError(), "");
}

TEST_F(AudioFront, AStreamOfAMissingFileRaisesItsText) {
    Start(Audio_SetupHostHooks);
    TV name = Str("nowhere.ogg");
    Call("audio_create_stream", {&name.v});
    EXPECT_EQ(Calls::TakeError(), "audio_create_stream: could not find file 'nowhere.ogg'\n");
    TV stream = Real(300000);
    // The failed create left no stream behind, so destroying the handle 300000 finds nothing and
    // answers -1.
    EXPECT_EQ(Number(Call("audio_destroy_stream", {&stream.v})), -1);
}

} // namespace

namespace {

TEST_F(AudioFront, LoopPointsAreBoundedByTheSoundAndReachItsVoices) {
    Start(Audio_SetupHostHooks);
    // Computed in float and then widened, as the length in the data file was, so the two agree
    // within the tight tolerance below.
    const double length = 8 / 48000.0f;
    const int32_t voice = PlayTone();
    // One call on the sound and both of its loop points afterwards. The rows build on one another:
    // each starts from the points that the row before it left.
    struct Step {
        const char* setter;
        double seconds;
        double start, end; // the sound's points after the call
    };
    // Points are kept between 0 and the length: -1 becomes 0, and 1 second becomes 8/48000. An end
    // before the start is raised to it, so 1/48000 becomes 2/48000. An end of 0 is the exception
    // and stays 0, even with the start behind it.
    const Step steps[] = {
        {"audio_sound_loop_start", -1, 0, 0},
        {"audio_sound_loop_end", 1, 0, length},
        {"audio_sound_loop_start", 1, length, length},
        {"audio_sound_loop_start", 2 / 48000.0, 2 / 48000.0, length},
        {"audio_sound_loop_end", 1 / 48000.0, 2 / 48000.0, 2 / 48000.0},
        {"audio_sound_loop_end", 0, 2 / 48000.0, 0},
    };
    TV sound = Real(0), id = Real(voice);
    for (const Step& s : steps) {
        TV seconds = Real(s.seconds);
        Call(s.setter, {&sound.v, &seconds.v});
        EXPECT_NEAR(Number(Call("audio_sound_get_loop_start", {&sound.v})), s.start, 1e-9)
            << s.setter << " " << s.seconds;
        EXPECT_NEAR(Number(Call("audio_sound_get_loop_end", {&sound.v})), s.end, 1e-9)
            << s.setter << " " << s.seconds;
        // The live voice follows its sound.
        EXPECT_NEAR(Number(Call("audio_sound_get_loop_start", {&id.v})), s.start, 1e-9);
    }
    TV quarter = Real(4 / 48000.0);
    // The other direction: a point set on the voice is its own, and the sound's end stays at the 0
    // from the last row.
    Call("audio_sound_loop_end", {&id.v, &quarter.v});
    EXPECT_NEAR(Number(Call("audio_sound_get_loop_end", {&id.v})), 4 / 48000.0, 1e-9);
    EXPECT_NEAR(Number(Call("audio_sound_get_loop_end", {&sound.v})), 0, 1e-9);
    TV none = Real(499999);
    // An unknown voice answers 0 without an error being expected.
    EXPECT_EQ(Number(Call("audio_sound_get_loop_start", {&none.v})), 0);
}

} // namespace

namespace {

void SetNumber(VVObjectBase* object, const char* name, double d) {
    TV value = Real(d);
    // Stores the number under the slot that belongs to the member's name.
    GC_StoreMember(object, gc_test::Slot(name), &value.v);
}

// The play call takes its settings from the members of a struct. The first struct sets them all;
// the second leaves the mask out to show where the voice then gets it from.
TEST_F(AudioFront, APlayStructGivesItsMembersOverTheDefaults) {
    Start(Audio_SetupHostHooks);
    // Called before the first struct is made.
    gc_test::World();
    VVObjectBase* request = gc_test::NewStruct();
    SetNumber(request, "sound", 0);
    SetNumber(request, "gain", 0.25);
    // Values that all differ from the defaults, so a member that is not read shows up in the
    // queries below.
    SetNumber(request, "pitch", 2);
    SetNumber(request, "loop", 1);
    SetNumber(request, "listener_mask", 3);
    TV arg;
    gc_test::ObjectValue(&arg.v, request);
    TV voice = Real(Number(Call("audio_play_sound_ext", {&arg.v})));
    ASSERT_GE(voice.v.val, VOICE_ID_BASE);
    EXPECT_FLOAT_EQ(Number(Call("audio_sound_get_gain", {&voice.v})), 0.25f);
    EXPECT_FLOAT_EQ(Number(Call("audio_sound_get_pitch", {&voice.v})), 2.0f);
    EXPECT_EQ(Number(Call("audio_sound_get_loop", {&voice.v})), 1);
    EXPECT_EQ(Number(Call("audio_sound_get_listener_mask", {&voice.v})), 3);

    // On an emitter the emitter's mask replaces the default, and listener_mask comes last.
    const int32_t emitter = int32_t(Number(Call("audio_emitter_create", {})));
    TV e = Real(emitter), six = Real(6);
    Call("audio_emitter_set_listener_mask", {&e.v, &six.v});
    // Has no listener_mask member, so the voice must end up with the emitter's 6.
    VVObjectBase* onEmitter = gc_test::NewStruct();
    SetNumber(onEmitter, "sound", 0);
    SetNumber(onEmitter, "emitter", emitter);
    TV arg2;
    gc_test::ObjectValue(&arg2.v, onEmitter);
    TV voice2 = Real(Number(Call("audio_play_sound_ext", {&arg2.v})));
    ASSERT_GE(voice2.v.val, VOICE_ID_BASE);
    EXPECT_EQ(Number(Call("audio_sound_get_listener_mask", {&voice2.v})), 6);
    EXPECT_EQ(Calls::TakeError(), "");
    // Takes the structs out of the values before these go out of scope.
    arg.v.kind = arg2.v.kind = VALUE_UNDEFINED;
}

} // namespace

namespace {

// Runs the same steps twice, first with the voice's id as the handle and then with the asset's
// reference, and compares the samples that come out after each of them.
TEST_F(AudioFront, PausingResumingAndGainReachTheVoicesOfAHandle) {
    // Time stands still, so a sound starts on the first frame the mixer mixes after it.
    ManualClock clock(1000000);
    ScopedClock scoped(&clock);
    Start(Audio_SetupHostHooks);
    struct Case {
        const char* what;
        bool byAsset;
    };
    for (const Case c : {Case{"voice", false}, Case{"asset", true}}) {
        const int32_t voice = PlayTone();
        ASSERT_GE(voice, VOICE_ID_BASE) << c.what;
        // The handle under test changes with the case, while id is the voice in both, so the
        // paused state is checked on the voice itself.
        TV handle = c.byAsset ? Ref(kSoundTag, 0) : Real(voice), id = Real(voice);
        const auto played = [&](size_t k) { return tone.samples[k] / 32768.0f * kSpread; };
        // Takes samples 0 and 1; the second of them is compared.
        std::vector<float> left = Mix(2);
        EXPECT_NEAR(left[1], played(1), 1e-4f) << c.what;
        Call("audio_pause_sound", {&handle.v});
        EXPECT_EQ(Number(Call("audio_is_paused", {&id.v})), 1) << c.what;
        // Exact zeros: a paused voice adds nothing to the mix and must not move on either.
        for (float sample : Mix(2))
            EXPECT_EQ(sample, 0.0f) << c.what;
        Call("audio_resume_sound", {&handle.v});
        EXPECT_EQ(Number(Call("audio_is_paused", {&id.v})), 0) << c.what;
        // It goes on where it stood.
        EXPECT_NEAR(Mix(1)[0], played(2), 1e-4f) << c.what;

        TV half = Real(0.5), now = Real(0);
        Call("audio_sound_gain", {&handle.v, &half.v, &now.v});
        EXPECT_FLOAT_EQ(Number(Call("audio_sound_get_gain", {&handle.v})), 0.5f) << c.what;
        // The gain was already readable from the handle; the frame step carries it to the mixer's
        // source, which is checked next.
        Frame();
        EXPECT_FLOAT_EQ(SourceOf(voice)->gain, 0.5f) << c.what;
        // Uses up sample 3, so the two samples read next are 4 and 5, at half their level.
        Mix(1); // the pass that ramps to the new gain
        left = Mix(2);
        for (size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(left[k], 0.5f * played(4 + k), 1e-4f) << c.what << " " << k;
        Call("audio_stop_sound", {&id.v});
        TV full = Real(1);
        // In the asset case the gain belongs to the sound and would outlast the voice, so it is
        // set back to 1.
        Call("audio_sound_gain", {&handle.v, &full.v, &now.v});
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    EXPECT_EQ(Calls::TakeError(), "");
}

// A queue's handle is not a voice id, so the track position built-ins have to find the voice that
// plays the queue.
TEST_F(AudioFront, AQueueHandleInTheTrackPositionBuiltinsNamesItsPlayingVoice) {
    ManualClock clock(1000000);
    ScopedClock scoped(&clock);
    Start(Audio_SetupHostHooks);
    TV u8 = Real(1), rate = Real(48000), mono = Real(0);
    TV queue = Real(Number(Call("audio_create_play_queue", {&u8.v, &rate.v, &mono.v})));
    const int32_t buffer = FilledBuffer(0, 64, 64);
    // The region is the whole buffer, 64 one-byte samples, so the 24 frames mixed below stay well
    // inside it.
    TV id = Real(buffer), zero = Real(0), all = Real(64);
    ASSERT_GE(Number(Call("audio_queue_sound", {&queue.v, &id.v, &zero.v, &all.v})), VOICE_ID_BASE);
    // The region is queued but the queue is not playing yet, so there is no voice whose position
    // could be told.
    EXPECT_EQ(Number(Call("audio_sound_get_track_position", {&queue.v})), 0);
    TV priority = Real(0), loop = Bool(false);
    ASSERT_GE(Number(Call("audio_play_sound", {&queue.v, &priority.v, &loop.v})), VOICE_ID_BASE);
    Mix(24);
    // 24 frames at the queue's own rate of 48000, which is half a millisecond.
    EXPECT_NEAR(Number(Call("audio_sound_get_track_position", {&queue.v})), 24 / 48000.0, 1e-7);

    TV later = Real(0.0005);
    testing::internal::CaptureStdout();
    Call("audio_sound_set_track_position", {&queue.v, &later.v});
    // The refusal is printed and not raised as an error, so the script goes on; the final check
    // confirms that no error is pending.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: audio_sound_set_track_position not supported on sound queues.\n");
    EXPECT_NEAR(Number(Call("audio_sound_get_track_position", {&queue.v})), 24 / 48000.0, 1e-7);
    EXPECT_EQ(Calls::TakeError(), "");
}

// Playing audio reads straight from the buffer's memory, so a resize, which could move that
// memory, is refused for as long as a sound or a queue holds the buffer.
TEST_F(AudioFront, ABufferThatASoundOrAQueuePlaysIsNotResized) {
    Start(Audio_SetupHostHooks);
    // A way of holding the buffer and the matching way of letting it go; the test's steps in
    // between are the same for both.
    struct User {
        const char* what;
        std::function<void(int32_t buffer)> take;
        std::function<void()> release;
    };
    // Shared by the functions below: take stores the handle that release frees.
    TV handle;
    const User users[] = {
        {"buffer sound",
         [&](int32_t buffer) {
             TV id = Real(buffer), u8 = Real(1), rate = Real(8000), offset = Real(0),
                length = Real(16), mono = Real(0);
             handle = Real(Number(Call("audio_create_buffer_sound",
                                       {&id.v, &u8.v, &rate.v, &offset.v, &length.v, &mono.v})));
             // Looped, because 16 bytes at 8000 per second last just 2 milliseconds.
             TV priority = Real(0), loop = Bool(true);
             Call("audio_play_sound", {&handle.v, &priority.v, &loop.v});
         },
         [&] { Call("audio_free_buffer_sound", {&handle.v}); }},
        {"play queue",
         [&](int32_t buffer) {
             TV u8 = Real(1), rate = Real(8000), mono = Real(0);
             handle = Real(Number(Call("audio_create_play_queue", {&u8.v, &rate.v, &mono.v})));
             TV id = Real(buffer), offset = Real(0), length = Real(16);
             Call("audio_queue_sound", {&handle.v, &id.v, &offset.v, &length.v});
             TV priority = Real(0), loop = Bool(false);
             Call("audio_play_sound", {&handle.v, &priority.v, &loop.v});
         },
         [&] {
             Call("audio_free_play_queue", {&handle.v});
             // The queue's hold on the buffer is given back through the frame step and its events,
             // so both run before the resize is tried again.
             Frame();
             Deliver();
         }},
    };
    for (const User& user : users) {
        const int32_t buffer = FilledBuffer(0, 16, 16);
        user.take(buffer);
        ASSERT_EQ(Calls::TakeError(), "") << user.what;
        // Remembered to show that the refused resize did not move the data.
        const uint8_t* bytes = Buffer_Get(buffer)->data;
        TV id = Real(buffer), larger = Real(4096);
        Call("buffer_resize", {&id.v, &larger.v});
        EXPECT_EQ(Calls::TakeError(), "Cannot resize buffer, it's in use by 1 others") << user.what;
        EXPECT_EQ(Buffer_Get(buffer)->size, 16) << user.what;
        EXPECT_EQ(Buffer_Get(buffer)->data, bytes) << user.what;
        // Mixes from the buffer after the refusal, while the voice still uses it.
        Mix(8);
        user.release();
        // The same call with the same size now succeeds, so the hold was the only obstacle.
        Call("buffer_resize", {&id.v, &larger.v});
        EXPECT_EQ(Calls::TakeError(), "") << user.what;
        EXPECT_EQ(Buffer_Get(buffer)->size, 4096) << user.what;
    }
}

// Sounds can be looked up like other assets, by name in both directions, and the list of sound ids
// contains those made at run time as well.
TEST_F(AudioFront, SoundsAreAssetsByNameAndInTheListOfAssets) {
    Start(Audio_SetupHostHooks);
    // Adds the asset built-ins to the registry; the fixture registers only the sound and buffer
    // functions.
    AssetBuiltins_AddRows();
    TV music = Str("snd_music"), unknown = Str("snd_none"), sounds = Real(ASSET_SOUND);
    std::unique_ptr<TV> found = Call("asset_get_index", {&music.v});
    ASSERT_EQ(found->v.Kind(), uint32_t(VALUE_REF));
    // The tag in the upper half and index 1 in the lower, as snd_music is the second sound added.
    EXPECT_EQ(uint64_t(found->v.v64), (uint64_t(kSoundTag) << 32) | 1u);
    EXPECT_EQ(Number(Call("asset_get_type", {&music.v})), ASSET_SOUND);
    // An unknown name gives the number -1 and not a reference.
    EXPECT_EQ(Number(Call("asset_get_index", {&unknown.v})), -1);
    int32_t type = -1;
    EXPECT_STREQ(Asset_GetName(1, ASSET_SOUND), "snd_music");
    EXPECT_EQ(Asset_FindByName("snd_tone", &type), 0);
    EXPECT_EQ(type, ASSET_SOUND);

    // Buffer sounds follow the assets, each by its handle.
    const int32_t buffer = FilledBuffer(0, 16, 16);
    TV id = Real(buffer), u8 = Real(1), rate = Real(8000), offset = Real(0), length = Real(16),
       mono = Real(0);
    Call("audio_create_buffer_sound", {&id.v, &u8.v, &rate.v, &offset.v, &length.v, &mono.v});
    std::unique_ptr<TV> ids = Call("asset_get_ids", {&sounds.v});
    ASSERT_EQ(ids->v.Kind(), uint32_t(VALUE_ARRAY));
    std::vector<uint64_t> listed;
    for (int32_t i = 0; i < ids->v.pRefArray->Length(); ++i)
        listed.push_back(uint64_t(ids->v.pRefArray->Item(i)->v64));
    const uint64_t tag = uint64_t(kSoundTag) << 32;
    // The two assets come first by index, then the buffer sound under its handle of 100000, each
    // with the same sound tag.
    EXPECT_EQ(listed, (std::vector<uint64_t>{tag | 0, tag | 1, tag | 100000}));
    EXPECT_EQ(Calls::TakeError(), "");
}

} // namespace
