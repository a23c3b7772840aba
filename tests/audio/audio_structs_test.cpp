// Buses and effects as script structs on a writer-built game: the built-ins through the
// registry, members through the script's property access, engine effects built from the
// structs, and samples read from the null device where a bus or an effect changes the mix.
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/audio/effects/audio_effect_struct.h"
#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/front/audio_async_events.h"
#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_host_hooks.h"
#include "runner/audio/front/sound_functions.h"
#include "runner/audio/sounds/sound_tables.h"
#include "runner/audio/streams/ogg_audio.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/lib/assets/asset_names.h"
#include "runner/lib/system/debug_builtins.h"
#include "tests/audio/sound_game_fixture.h"
#include "tests/core/gc_test_world.h"
#include "tests/core/manual_clock.h"
#include "tests/data/builtin_fixture.h"
#include "tests/data/map_snapshot.h"
#include "tests/support/script_error.h"
#include "tools/datafile/data_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// AudioStructs doesn't derive from BuiltinTest. The using declaration in a struct makes TakeError
// public, so that fixture can read and clear the pending error text through this type.
struct Calls : BuiltinTest {
    using BuiltinTest::TakeError;
};

// Ref(kSoundTag, 0) is a script reference to sound 0, which is the game's one sound.
constexpr uint32_t kSoundTag = REF_TAG_ASSET | ASSET_SOUND;

// What a "playback ended" event carries, as read from its map. Both fields stay doubles because
// that is how the map's numbers are read.
struct PlaybackEnd {
    double voice;
    double wasStopped;
};

// Reads a member the way a script would, so getters, clamping and conversions are part of what is
// tested. With no index the whole member is read; with one, a single array element.
std::unique_ptr<TV> PropRead(VVObjectBase* o, const char* name, int32_t index = ARRAY_INDEX_NONE) {
    auto out = std::make_unique<TV>();
    Variable_GetFromObject(o, Variable_GetIdOrAdd(name), index, &out->v, false, false);
    return out;
}

void PropWrite(VVObjectBase* o, const char* name, const RValue* value,
               int32_t index = ARRAY_INDEX_NONE) {
    // The setter takes a non-const pointer, so the const is cast away here to let callers pass
    // constant values.
    Variable_SetOnObject(o, Variable_GetIdOrAdd(name), index, const_cast<RValue*>(value));
}

double Num(VVObjectBase* o, const char* name) {
    return BuiltinTest::Number(PropRead(o, name));
}

// A plain struct with number members.
VVObjectBase* Init(std::initializer_list<std::pair<const char*, double>> members) {
    VVObjectBase* o = gc_test::NewStruct();
    for (const auto& [name, value] : members)
        o->AddReal(name, value, 0);
    return o;
}

// Runs the sound built-ins on a game with one eight-sample sound. SetUp loads the game but doesn't
// start the audio layer: each test calls Start itself, so it can choose the hooks or run without
// audio.
class AudioStructs : public SoundGameTest {
  protected:
    void SetUp() override {
        SoundGameTest::SetUp();
        // An error text, data structures or queued events left by an earlier test would show up in
        // this one's checks, so all of them are dropped first.
        Calls::TakeError();
        DS_FreeAll();
        RequestList = nullptr;
        // The registry is emptied before the sound functions are added, so the indices the first
        // test compares come from this registration alone.
        Function_FreeAll();
        InitSoundFunctions();
        tone = Wav("tone", {8000, -8000, 4000, -4000, 2000, -2000, 1000, -1000});
        datafile::DataFileWriter file;
        datafile::SoundRecord r;
        r.name = "snd_tone";
        // Eight samples at 48000 a second, about 0.17 ms.
        r.length = 8 / 48000.0f;
        file.AddSound(r);
        file.AddAudioGroup("audiogroup_default");
        file.AddAudioData(tone.wav);
        Load(file);
        gc_test::World();
        // Remembered so that TearDown can put the collector's switch back, since one test turns it
        // on.
        collecting = GC_IsEnabled();
    }

    void TearDown() override {
        // Events still queued are delivered and dropped while the state they belong to is still
        // there.
        Deliver();
        Function_FreeAll();
        Calls::TakeError();
        g_RunnerSettings.noAudio = false;
        DebugOverlay_State().flags = 0;
        Audio_Quit();
        // The layer was just shut down here, so the base class's flag is cleared before its own
        // TearDown runs. A test that quits by itself does the same.
        started = false;
        GC_SetEnabled(collecting);
        SoundGameTest::TearDown();
    }

    static std::unique_ptr<TV> Call(const char* name, std::vector<RValue*> args = {}) {
        return BuiltinTest::Call(name, std::move(args));
    }
    static double Number(const std::unique_ptr<TV>& r) { return BuiltinTest::Number(r); }

    // Gives null for anything but an object, so a built-in that returned undefined shows up as a
    // null pointer in the test.
    static VVObjectBase* Object(const std::unique_ptr<TV>& r) {
        return r->v.Kind() == VALUE_OBJECT ? r->v.pObj : nullptr;
    }

    static AudioEffectStruct* Effect(int32_t type, VVObjectBase* init = nullptr) {
        TV t = Real(type), arg;
        gc_test::ObjectValue(&arg.v, init);
        // Without an init struct the built-in gets one argument, not two with an empty second one,
        // so the default path is the one a script takes.
        std::unique_ptr<TV> r = init ? Call("audio_effect_create", {&t.v, &arg.v})
                                     : Call("audio_effect_create", {&t.v});
        // The value merely borrows the init struct. Turning it back to undefined means that
        // nothing done when it goes out of scope can touch the struct.
        arg.v.kind = VALUE_UNDEFINED;
        return static_cast<AudioEffectStruct*>(Object(r));
    }

    static AudioBusStruct* NewBus() {
        return static_cast<AudioBusStruct*>(Object(Call("audio_bus_create")));
    }

    // Delivers the queued events and returns the "playback ended" ones, subtype 80, in delivery
    // order; other subtypes are delivered too but dropped.
    static std::vector<PlaybackEnd> Deliver() {
        // The callback captures nothing, so it reaches the result through a static pointer, set
        // anew on each call. It points at a local vector and is valid only while the delivery
        // runs.
        static std::vector<PlaybackEnd>* ends;
        static int32_t asyncLoad = -1;
        std::vector<PlaybackEnd> delivered;
        ends = &delivered;
        RequestList_Deliver(&asyncLoad, [](int32_t subtype) {
            MapSnapshot map = Map_Snapshot(asyncLoad);
            if (subtype == 80) ends->push_back({map["sound_id"].real, map["was_stopped"].real});
        });
        return delivered;
    }

    // Runs one pass of the front end's event processing and throws away what it prints. Output
    // capture can't be nested, so this must not be called while a test is capturing.
    static void Frame() {
        testing::internal::CaptureStdout();
        Audio_ProcessAsyncEvents();
        testing::internal::GetCapturedStdout();
    }

    // A voice of the tone on the emitter: the left channel of its seven mixed frames, then
    // frames until it has ended.
    std::vector<float> HearOn(int32_t emitter) {
        TV e = Real(emitter), sound = Ref(kSoundTag, 0), loop = Bool(false), priority = Real(0);
        EXPECT_GE(Number(Call("audio_play_sound_on", {&e.v, &sound.v, &loop.v, &priority.v})),
                  VOICE_ID_BASE);
        std::vector<float> left = Mix(7);
        // Seven frames and four more make eleven, past the tone's eight samples, so the voice has
        // run out before the frames that clear it away. The next call then hears a new voice
        // alone.
        Mix(4);
        Frame();
        Frame();
        return left;
    }

    StoredSound tone;
    bool collecting = true;
};

TEST_F(AudioStructs, TheSoundRowsTakeTheirIndicesInTheirListedOrder) {
    // A sample of the rows, not the full table. It pins the order, so a row put in the wrong place
    // shifts an index and fails here.
    const char* order[] = {"audio_listener_position",
                           "audio_emitter_get_bus",
                           "audio_emitter_bus",
                           "audio_system",
                           "audio_get_type",
                           "audio_channel_num",
                           "audio_play_music",
                           "audio_sync_group_debug",
                           "audio_sync_group_is_playing",
                           "audio_create_stream",
                           "audio_destroy_stream",
                           "audio_bus_create",
                           "audio_effect_create",
                           "audio_bus_get_emitters",
                           "audio_bus_clear_emitters",
                           "audio_debug",
                           "lin_to_db",
                           "db_to_lin"};
    int32_t first = -1, last = -1;
    ASSERT_TRUE(Function_Find("audio_listener_position", &first));
    ASSERT_TRUE(Function_Find("db_to_lin", &last));
    // A distance of 115 means 116 rows, counting both ends.
    EXPECT_EQ(last - first, 115);
    int32_t previous = -1;
    for (const char* name : order) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        EXPECT_GT(index, previous) << name;
        previous = index;
    }
    const std::pair<const char*, int32_t> counts[] = {
        {"audio_emitter_get_bus", 1},  {"audio_emitter_bus", 2},        {"audio_channel_num", 1},
        {"audio_sync_group_debug", 1}, {"audio_bus_create", 0},         {"audio_effect_create", -1},
        {"audio_bus_get_emitters", 1}, {"audio_bus_clear_emitters", 1}, {"audio_debug", 1}};
    for (const auto& [name, count] : counts) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(name, &index));
        const char* registered = nullptr;
        BuiltinHandler handler = nullptr;
        // Starts at a value no row has, so a lookup that fills in nothing can't be mistaken for
        // -1, which stands for a varying number of arguments.
        int32_t argc = -2;
        Builtin_GetInfo(index, &registered, &handler, &argc);
        EXPECT_EQ(argc, count) << name;
    }
}

// One write and the value expected on reading it back. When text is set it is written and the
// number is ignored.
struct ParamCase {
    int32_t type;
    const char* member;
    double written;
    const char* text; // written instead of the number when set
    double read;
};

TEST_F(AudioStructs, StartUpInstallsTheRunnersHooksAndMakesTheMainBusStruct) {
    // The hooks are put back to the defaults first, so the comparisons below show that this start
    // installed the runner's hooks, not an earlier test.
    VVAL_SetAllocatorHooks(nullptr);
    VVAL_SetMutexHooks(nullptr);
    Start(Audio_SetupHostHooks);
    EXPECT_EQ(VVAL_Allocator().alloc, Audio_HostAllocatorHooks().alloc);
    EXPECT_EQ(VVAL_Allocator().free, Audio_HostAllocatorHooks().free);
    AudioBusStruct* main = Audio_GetMainBus();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->kind, OBJECT_KIND_AUDIO_BUS);
    // The struct and the engine bus are separate objects tied by the id, which is how the other
    // tests get from one to the other.
    EXPECT_EQ(main->busId, Audio_BusManager()->MainBus()->GetId());
    EXPECT_EQ(Num(main, "gain"), 1);
    Audio_Quit();
    started = false;
    EXPECT_EQ(Audio_GetMainBus(), nullptr);
}

TEST_F(AudioStructs, EffectParametersAreClampedFlooredAndStoredAtSinglePrecision) {
    Start(Audio_SetupHostHooks);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = std::numeric_limits<double>::max();
    // Whole-number parameters are floored, so 3.7 gives 3, and the rest are clamped: 40 gives 16
    // and -2 gives 0. NaN ends at the minimum. 0.1 reads back with its single-precision error. The
    // cutoff limit of 21600 is 0.45 of a 48000 rate. 1e300 is too large for a float and reads back
    // as the largest double, not as infinity.
    const ParamCase cases[] = {
        {0, "factor", 3.7, nullptr, 3},
        {0, "resolution", 40, nullptr, 16},
        {0, "mix", 0, "0.5", 0.5},
        {1, "time", 0.1, nullptr, 0.10000000149011612},
        {1, "feedback", -2, nullptr, 0},
        {6, "shape", 9, nullptr, 4},
        {11, "ratio", 0.5, nullptr, 1},
        {11, "threshold", nan, nullptr, 0.001},
        {4, "cutoff", 30000, nullptr, 21600},
        {3, "cutoff", 5, nullptr, 10},
        {7, "gain", 0, nullptr, 0.000001},
        {2, "gain", 1e300, nullptr, max},
    };
    for (const ParamCase& c : cases) {
        AudioEffectStruct* fx = Effect(c.type);
        ASSERT_NE(fx, nullptr);
        TV value = c.text ? Str(c.text) : Real(c.written);
        PropWrite(fx, c.member, &value.v);
        EXPECT_EQ(Num(fx, c.member), c.read) << c.type << " " << c.member;
    }
    // The device's rate bounds the filter frequencies; without a device the minimum remains.
    AudioEffectStruct* lpf = Effect(4);
    TV high = Real(30000);
    // The rate changes after the effect was made, so this shows that the limit is worked out on
    // each write: 44100 * 0.45 is 19845.
    device->frequency = 44100;
    PropWrite(lpf, "cutoff", &high.v);
    EXPECT_EQ(Num(lpf, "cutoff"), 19845);
    EXPECT_EQ(Calls::TakeError(), "");
}

TEST_F(AudioStructs, EffectsTakeTheirInitStructOrTheirDefaults) {
    Start(Audio_SetupHostHooks);
    AudioEffectStruct* plain = Effect(2);
    EXPECT_EQ(Num(plain, "gain"), 0.5);
    EXPECT_EQ(std::string(plain->className), "GainEffect");
    AudioEffectStruct* loud = Effect(2, Init({{"gain", 2}}));
    EXPECT_EQ(Num(loud, "gain"), 2);
    std::unique_ptr<TV> bypass = PropRead(loud, "bypass");
    // The kinds are checked as well as the values, because a script can tell a bool or an integer
    // from a real.
    EXPECT_EQ(bypass->v.Kind(), uint32_t(VALUE_BOOL));
    EXPECT_EQ(Number(bypass), 0);
    std::unique_ptr<TV> type = PropRead(loud, "type");
    EXPECT_EQ(type->v.Kind(), uint32_t(VALUE_INT32));
    EXPECT_EQ(Number(type), 2);
    // Read only: the write changes nothing.
    TV seven = Real(7);
    // The write is wrapped so that an error it may raise doesn't end the test. What counts is that
    // the type still reads 2.
    ScriptError_Of([&] { PropWrite(loud, "type", &seven.v); });
    EXPECT_EQ(Number(PropRead(loud, "type")), 2);

    // A text member is converted; the init struct keeps it.
    VVObjectBase* texts = Init({});
    TV time = Str("0.3");
    texts->AddRValue("time", &time.v, 0);
    AudioEffectStruct* delay = Effect(1, texts);
    // The text becomes a number and is then rounded to single precision, so the expected value is
    // 0.3f widened to double, not 0.3.
    EXPECT_EQ(Num(delay, "time"), double(0.3f));
    EXPECT_EQ(TextOf(texts->FindVarByName("time")), "0.3");

    // Init members are looked up along the prototype chain.
    VVObjectBase* parent = Init({{"size", 0.25}});
    VVObjectBase* child = Init({{"mix", 0.5}});
    // The child gives mix and its prototype gives size, while damp is in neither and must fall
    // back to its default of 0.1f. The three checks together cover each step of the lookup.
    child->prototype = parent;
    AudioEffectStruct* reverb = Effect(5, child);
    EXPECT_EQ(Num(reverb, "size"), 0.25);
    EXPECT_EQ(Num(reverb, "damp"), double(0.1f));
    EXPECT_EQ(Num(reverb, "mix"), 0.5);

    // Listed by type number, so a name's place in the array is the number passed to
    // audio_effect_create. The prototype's class is the same name with "Prototype" added.
    const char* classes[] = {"BitcrusherEffect", "DelayEffect",  "GainEffect",
                             "HPF2Effect",       "LPF2Effect",   "Reverb1Effect",
                             "TremoloEffect",    "PeakEQEffect", "HiShelfEffect",
                             "LoShelfEffect",    "EQEffect",     "CompressorEffect"};
    for (int32_t t = 0; t < 12; ++t) {
        AudioEffectStruct* fx = Effect(t);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->kind, OBJECT_KIND_AUDIO_EFFECT);
        EXPECT_EQ(std::string(fx->className), classes[t]);
        EXPECT_EQ(std::string(fx->prototype->className), std::string(classes[t]) + "Prototype");
    }
    // One past the last type. An unknown type gives undefined without an error, while leaving the
    // argument out, as below, does raise one.
    TV twelve = Real(12);
    EXPECT_EQ(Call("audio_effect_create", {&twelve.v})->v.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Calls::TakeError(), "");
    Call("audio_effect_create");
    EXPECT_EQ(Calls::TakeError(), "audio_effect_create requires at least 1 argument");
}

TEST_F(AudioStructs, AnEqualiserSetsDefaultsOnlyOnBandsThatWereNotGiven) {
    Start(Audio_SetupHostHooks);
    // Bands are effect structs read as members of the equaliser. The pointer stays usable after
    // the temporary read is gone, because the equaliser still holds the band.
    auto band = [](AudioEffectStruct* eq, const char* name) {
        return static_cast<AudioEffectStruct*>(PropRead(eq, name)->v.pObj);
    };
    // Decibels to a linear factor, rounded through float as a written parameter is: -40 gives
    // 10^-2, stored as 0.01f.
    auto db = [](double x) { return double(float(std::pow(10.0, x / 20.0))); };
    AudioEffectStruct* bare = Effect(10);
    EXPECT_EQ(Num(band(bare, "loshelf"), "freq"), 200);
    // 12 dB is a factor of about 3.981. The tolerance of 1e-12 is far finer than a float's
    // rounding of about 1e-7, so this default must have been kept in double precision.
    EXPECT_NEAR(Num(band(bare, "loshelf"), "gain"), std::pow(10.0, 12 / 20.0), 1e-12);
    EXPECT_EQ(Num(band(bare, "eq1"), "freq"), 500);
    EXPECT_NEAR(Num(band(bare, "eq1"), "gain"), std::pow(10.0, -24 / 20.0), 1e-12);
    EXPECT_EQ(Num(band(bare, "hishelf"), "freq"), 5000);
    EXPECT_NEAR(Num(band(bare, "hishelf"), "gain"), std::pow(10.0, 18 / 20.0), 1e-12);
    EXPECT_EQ(Num(band(bare, "locut"), "cutoff"), 10);
    EXPECT_EQ(Num(band(bare, "hicut"), "cutoff"), 21600);
    EXPECT_EQ(std::string(band(bare, "eq4")->className), "PeakEQEffect");

    VVObjectBase* init = Init({});
    VVObjectBase* eq1 = Init({{"freq", 800}});
    init->AddObject("eq1", eq1, 0);
    AudioEffectStruct* given = Effect(10, init);
    // Once an init struct is given, the bands it leaves out are neutral, with gain 1, unlike the
    // shaped curve of an equaliser made without one.
    for (const char* name : {"loshelf", "eq2", "eq3", "eq4", "hishelf"})
        EXPECT_EQ(Num(band(given, name), "gain"), 1.0) << name;
    EXPECT_EQ(Num(band(given, "eq1"), "freq"), 800);
    // The given band named just its frequency, so its gain comes from the band's own default of
    // -40 dB. A script that sets freq alone therefore gets a deep cut, not a neutral band.
    EXPECT_EQ(Num(band(given, "eq1"), "gain"), db(-40));
    EXPECT_EQ(Num(band(given, "eq1"), "gain"), double(0.01f));

    // One EQ in a slot: nine engine effects, the bands held in the EQ's band slots.
    AudioBusStruct* bus = NewBus();
    RValue value{};
    gc_test::ObjectValue(&value, given);
    PropWrite(bus, "effects", &value, 0);
    // Storing the equaliser in one slot makes one engine effect for itself and one for each band,
    // and each struct records the id of its own.
    ASSERT_EQ(given->engineIds.size(), 1u);
    AudioBusManager* buses = Audio_BusManager();
    for (int32_t i = 0; i < EQ_BAND_COUNT; ++i) {
        auto* sub = static_cast<EQEffectStruct*>(static_cast<AudioEffectStruct*>(given))->bands[i];
        ASSERT_EQ(sub->engineIds.size(), 1u) << i;
        EXPECT_NE(buses->FindEffect(sub->engineIds[0]), nullptr) << i;
    }
    // The bus slot holds the equaliser's own engine effect; the bands are reached through it and
    // take no slots of the bus.
    EXPECT_EQ(buses->FindBus(bus->busId)->GetSlotEffect(0), buses->FindEffect(given->engineIds[0]));
    // A band's member reaches the band's engine effect.
    AudioEffectStruct* eq2 = band(given, "eq2");
    TV freq = Real(1234);
    PropWrite(eq2, "freq", &freq.v);
    // Gives null when the engine effect isn't a biquad, so the check after it also confirms the
    // kind.
    auto engineBand = std::dynamic_pointer_cast<BiquadEffect>(buses->FindEffect(eq2->engineIds[0]));
    ASSERT_NE(engineBand, nullptr);
    EXPECT_EQ(engineBand->Frequency(), 1234);
}

// Checks that a bus struct and its engine bus stay in step, and that a refused write to an element
// changes neither.
TEST_F(AudioStructs, BusMembersReachTheEngineBusAndCheckTheirElements) {
    Start(Audio_SetupHostHooks);
    AudioBusStruct* bus = NewBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(std::string(bus->className), "AudioBus");
    EXPECT_EQ(std::string(bus->prototype->className), "AudioBusPrototype");
    MixBus* engine = Audio_BusManager()->FindBus(bus->busId);
    ASSERT_NE(engine, nullptr);
    TV gain = Real(0.3), on = Real(1), huge = Real(-5);
    PropWrite(bus, "gain", &gain.v);
    // Reading gives the single-precision value the engine uses, while the struct's own store keeps
    // the 0.3 that was written.
    EXPECT_EQ(Num(bus, "gain"), 0.30000001192092896);
    EXPECT_EQ(bus->params[1], 0.3);
    PropWrite(bus, "bypass", &on.v);
    EXPECT_TRUE(engine->GetBypass());
    EXPECT_EQ(PropRead(bus, "bypass")->v.Kind(), uint32_t(VALUE_BOOL));
    PropWrite(bus, "gain", &huge.v);
    // A negative gain is clamped to 0, so a bus can be silenced but its signal can't be inverted.
    EXPECT_EQ(Num(bus, "gain"), 0);

    std::unique_ptr<TV> whole = PropRead(bus, "effects");
    ASSERT_EQ(whole->v.Kind(), uint32_t(VALUE_ARRAY));
    // Reading the member without an index gives an array of all eight slots, and an empty slot
    // reads as undefined.
    ASSERT_EQ(whole->v.pRefArray->Length(), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(whole->v.pRefArray->Item(i)->Kind(), uint32_t(VALUE_UNDEFINED));

    AudioEffectStruct* fx = Effect(2);
    RValue effect{};
    gc_test::ObjectValue(&effect, fx);
    TV number = Real(3), undefined = Undefined();
    RValue plain{};
    gc_test::ObjectValue(&plain, Init({}));
    const std::string elements =
        "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.";
    // The element's type is checked even for index -1: a number there raises the element error,
    // while an effect at -1 raises nothing and is dropped. Index 8 is the first one past the end.
    // A plain struct fails like a number, because being an object is not enough.
    const struct {
        std::function<void()> access;
        std::string error;
    } errors[] = {
        {[&] { PropWrite(bus, "effects", &effect, 8); }, "Invalid index 8 for array of size 8."},
        {[&] { PropRead(bus, "effects", 9); }, "Invalid index 9 for array of size 8."},
        {[&] { PropWrite(bus, "effects", &effect); },
         "Cannot overwrite Struct.AudioBus.effects - access elements by index."},
        {[&] { PropWrite(bus, "effects", &plain, 0); }, elements},
        {[&] { PropWrite(bus, "effects", &number.v, 0); }, elements},
        {[&] { PropWrite(bus, "effects", &number.v, -1); }, elements},
        {[&] { PropWrite(bus, "effects", &effect, -1); }, ""},
    };
    for (const auto& e : errors)
        EXPECT_EQ(ScriptError_Of(e.access), e.error);
    // Looks at the engine after all the rows: none of them, including the accepted write to -1,
    // may have put an effect in slot 0.
    EXPECT_EQ(engine->GetSlotEffect(0), nullptr);
    EXPECT_EQ(PropRead(bus, "effects", -1)->v.Kind(), uint32_t(VALUE_UNDEFINED));

    // Storing, reading back, and emptying one element keeps the others.
    PropWrite(bus, "effects", &effect, 2);
    PropWrite(bus, "effects", &effect, 5);
    EXPECT_EQ(PropRead(bus, "effects", 2)->v.pObj, fx);
    // The same struct sits in two slots of one bus and drives a separate engine effect in each, so
    // it holds two ids.
    EXPECT_EQ(fx->engineIds.size(), 2u);
    PropWrite(bus, "effects", &undefined.v, 2);
    EXPECT_EQ(PropRead(bus, "effects", 2)->v.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(engine->GetSlotEffect(2), nullptr);
    EXPECT_EQ(PropRead(bus, "effects", 5)->v.pObj, fx);
    // Emptying slot 2 removed that slot's engine effect and its id from the struct; the id that is
    // left must be the one in slot 5.
    ASSERT_EQ(fx->engineIds.size(), 1u);
    EXPECT_EQ(engine->GetSlotEffect(5), Audio_BusManager()->FindEffect(fx->engineIds[0]));
}

TEST_F(AudioStructs, OneEffectStructInTwoBusesDrivesBothEngineEffects) {
    Start(Audio_SetupHostHooks);
    AudioBusStruct* a = NewBus();
    AudioBusStruct* b = NewBus();
    AudioEffectStruct* reverb = Effect(5);
    RValue value{};
    gc_test::ObjectValue(&value, reverb);
    PropWrite(a, "effects", &value, 0);
    PropWrite(b, "effects", &value, 0);
    ASSERT_EQ(reverb->engineIds.size(), 2u);
    // Ids are appended in the order of the stores, so index 0 belongs to bus a and index 1 to bus
    // b. The checks on the buses confirm it.
    const int32_t first = reverb->engineIds[0], second = reverb->engineIds[1];
    AudioBusManager* buses = Audio_BusManager();
    EXPECT_EQ(buses->FindBus(a->busId)->GetSlotEffect(0), buses->FindEffect(first));
    EXPECT_EQ(buses->FindBus(b->busId)->GetSlotEffect(0), buses->FindEffect(second));
    // Storing it again replaces that bus's engine effect with a fresh one.
    PropWrite(a, "effects", &value, 0);
    ASSERT_EQ(reverb->engineIds.size(), 2u);
    // The old id was removed and the new one appended, so b's id moves to the front. Code that
    // holds a position in this list can't rely on it after a store.
    EXPECT_EQ(reverb->engineIds[0], second);
    EXPECT_EQ(buses->FindEffect(first), nullptr);
    TV undefined = Undefined();
    PropWrite(b, "effects", &undefined.v, 0);
    ASSERT_EQ(reverb->engineIds.size(), 1u);
    EXPECT_EQ(buses->FindEffect(second), nullptr);
    // The struct goes on driving the effect in a, although b has let its own go.
    EXPECT_EQ(buses->FindBus(a->busId)->GetSlotEffect(0), buses->FindEffect(reverb->engineIds[0]));
}

TEST_F(AudioStructs, ABusesGainBypassAndEffectsAreHeard) {
    // Time stands still: each sound starts on the first frame mixed after it, however long the
    // test takes between passes.
    ManualClock clock(1000000);
    // Declared after the clock, so it is destroyed first and the clock outlives its use.
    ScopedClock scoped(&clock);
    Start(Audio_SetupHostHooks);
    const int32_t emitter = int32_t(Number(Call("audio_emitter_create")));
    // Heard on the main bus before the emitter is moved, as the reference for the factors below.
    const std::vector<float> plain = HearOn(emitter);
    // With a silent reference the scaled comparisons would be close to 0 against 0 and could hide
    // a fault.
    ASSERT_NE(plain[0], 0.0f);
    AudioBusStruct* bus = NewBus();
    TV e = Real(emitter), half = Real(0.5);
    RValue busValue{};
    gc_test::ObjectValue(&busValue, bus);
    Call("audio_emitter_bus", {&e.v, &busValue});
    PropWrite(bus, "gain", &half.v);
    AudioEffectStruct* gain = Effect(2, Init({{"gain", 0.25}}));
    RValue effect{};
    gc_test::ObjectValue(&effect, gain);
    // Slot 3 with empty slots before it, so an empty slot must pass the sound on and not end the
    // chain.
    PropWrite(bus, "effects", &effect, 3);
    TV on = Bool(true), off = Bool(false), twice = Real(2);
    // The changes add up from row to row. Bus gain 0.5 times effect gain 0.25 is 0.125, and with
    // the effect at 2 it is 1. Bypassing the effect leaves the bus's 0.5. Bypassing the bus skips
    // its gain as well and gives 1. When the bus is heard again the effect is still bypassed, so
    // the factor returns to 0.5.
    const struct {
        const char* what;
        std::function<void()> change;
        float factor;
    } steps[] = {
        {"bus gain and gain effect", [] {}, 0.125f},
        {"effect gain written", [&] { PropWrite(gain, "gain", &twice.v); }, 1.0f},
        {"effect bypassed", [&] { PropWrite(gain, "bypass", &on.v); }, 0.5f},
        {"bus bypassed", [&] { PropWrite(bus, "bypass", &on.v); }, 1.0f},
        {"bus heard again", [&] { PropWrite(bus, "bypass", &off.v); }, 0.5f},
    };
    for (const auto& s : steps) {
        s.change();
        // Each step plays a new voice, and the one before has ended, so a change is heard from the
        // first frame with no older sound mixed in.
        const std::vector<float> heard = HearOn(emitter);
        for (size_t k = 0; k < plain.size(); ++k)
            EXPECT_NEAR(heard[k], plain[k] * s.factor, 1e-6f) << s.what << " " << k;
    }
    EXPECT_EQ(Calls::TakeError(), "");
}

TEST_F(AudioStructs, EmittersMoveBetweenBusStructs) {
    Start(Audio_SetupHostHooks);
    TV e0 = Real(Number(Call("audio_emitter_create")));
    TV e1 = Real(Number(Call("audio_emitter_create")));
    // A new emitter belongs to the main bus, and the built-in returns the main bus's own struct,
    // not a new one for the same bus.
    EXPECT_EQ(Object(Call("audio_emitter_get_bus", {&e0.v})), Audio_GetMainBus());
    ASSERT_NE(Audio_GetMainBus(), nullptr);
    EXPECT_EQ(Audio_GetMainBus()->busId, Audio_BusManager()->MainBus()->GetId());
    AudioBusStruct* bus = NewBus();
    RValue busValue{}, mainValue{};
    gc_test::ObjectValue(&busValue, bus);
    gc_test::ObjectValue(&mainValue, Audio_GetMainBus());
    Call("audio_emitter_bus", {&e1.v, &busValue});
    // The second emitter was moved first on purpose: the list below still comes out as 0, 1, so
    // its order is that of the emitters and not that of the moves.
    Call("audio_emitter_bus", {&e0.v, &busValue});
    EXPECT_EQ(Object(Call("audio_emitter_get_bus", {&e1.v})), bus);
    std::unique_ptr<TV> list = Call("audio_bus_get_emitters", {&busValue});
    ASSERT_EQ(list->v.Kind(), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(list->v.pRefArray->Length(), 2);
    EXPECT_EQ(list->v.pRefArray->Item(0)->val, 0);
    EXPECT_EQ(list->v.pRefArray->Item(1)->val, 1);
    EXPECT_EQ(Call("audio_bus_get_emitters", {&mainValue})->v.pRefArray->Length(), 0);

    // Clearing a bus sends back just its own emitters. The main bus has none here, so e0 must stay
    // where it is.
    Call("audio_bus_clear_emitters", {&mainValue});
    EXPECT_EQ(Object(Call("audio_emitter_get_bus", {&e0.v})), bus);
    Call("audio_bus_clear_emitters", {&busValue});
    // An emitter is not left without a bus: clearing its bus puts it back on the main one.
    EXPECT_EQ(Object(Call("audio_emitter_get_bus", {&e0.v})), Audio_GetMainBus());
    EXPECT_EQ(Call("audio_bus_get_emitters", {&busValue})->v.pRefArray->Length(), 0);
    EXPECT_EQ(Calls::TakeError(), "");

    // Two emitters exist, so index 9 is out of range, and both built-ins report it with the same
    // text.
    TV missing = Real(9);
    Call("audio_emitter_get_bus", {&missing.v});
    EXPECT_EQ(Calls::TakeError(), "Audio emitter with index 9 does not exist!\n");
    Call("audio_emitter_bus", {&missing.v, &busValue});
    EXPECT_EQ(Calls::TakeError(), "Audio emitter with index 9 does not exist!\n");
    // Anything but a bus struct is ignored.
    TV number = Real(0);
    Call("audio_emitter_bus", {&e1.v, &number.v});
    // A value that isn't a bus gives an empty array, not undefined, so a script can still take its
    // length.
    EXPECT_EQ(Call("audio_bus_get_emitters", {&number.v})->v.pRefArray->Length(), 0);
    EXPECT_EQ(Calls::TakeError(), "");
}

TEST_F(AudioStructs, ACollectedBusStructTakesItsEngineBusAndSlotsKeepTheirEffects) {
    GC_SetEnabled(true);
    // The global object is put in the oldest generation's remembered set, so the collector finds
    // what the test stores in globals.
    g_GCGenerations[4].Remember(g_GlobalObject);
    Start(Audio_SetupHostHooks);
    AudioBusStruct* kept = NewBus();
    // The global is what keeps this bus alive. The delay effect is reachable just through the
    // bus's slot, and the other bus through nothing the collector follows: C++ locals don't count.
    gc_test::SetGlobal("kept_bus", kept);
    AudioEffectStruct* delay = Effect(1);
    RValue value{};
    gc_test::ObjectValue(&value, delay);
    PropWrite(kept, "effects", &value, 1);
    const int32_t engineEffect = delay->engineIds[0];
    // Keeps the id alone, since the struct is about to be collected and a pointer to it would
    // dangle.
    const int32_t dropped = NewBus()->busId;
    TV e = Real(Number(Call("audio_emitter_create")));
    RValue droppedValue{};
    gc_test::ObjectValue(&droppedValue, AudioBus_FindStructById(dropped));
    // An emitter on the bus must not keep the struct alive, and it must not be left on a bus that
    // is gone.
    Call("audio_emitter_bus", {&e.v, &droppedValue});
    gc_test::CollectEverything();
    gc_test::CollectEverything();
    AudioBusManager* buses = Audio_BusManager();
    // Collecting the struct also removes its engine bus and its entry in the lookup by id, and the
    // emitter falls back to the main bus.
    EXPECT_EQ(buses->FindBus(dropped), nullptr);
    EXPECT_EQ(AudioBus_FindStructById(dropped), nullptr);
    EXPECT_EQ(Object(Call("audio_emitter_get_bus", {&e.v})), Audio_GetMainBus());
    EXPECT_EQ(AudioBus_FindStructById(kept->busId), kept);
    EXPECT_EQ(AudioBus_GetEffect(kept, 1), delay);
    // The same engine id as before: the effect outlived the collections and was not rebuilt.
    EXPECT_EQ(delay->engineIds, std::vector<int32_t>{engineEffect});
    EXPECT_EQ(buses->FindBus(kept->busId)->GetSlotEffect(1), buses->FindEffect(engineEffect));
    // Lets go of the bus, so the global doesn't hold it into later tests.
    gc_test::SetGlobal("kept_bus", nullptr);
}

TEST_F(AudioStructs, AChannelCountChangeRebuildsThePoolAndEndsEveryVoice) {
    Start(Audio_SetupHostHooks);
    // The sounds loop, so the two voices can't end by themselves and an end event must come from
    // the rebuild.
    TV sound = Ref(kSoundTag, 0), priority = Real(0), loop = Bool(true);
    const double a = Number(Call("audio_play_sound", {&sound.v, &priority.v, &loop.v}));
    const double b = Number(Call("audio_play_sound", {&sound.v, &priority.v, &loop.v}));
    const struct {
        int32_t asked;
        size_t pool;
        bool printed;
    } cases[] = {{128, 128, false}, {1, 4, true}, {2, 4, false}, {5, 6, true}, {130, 132, true}};
    bool first = true;
    for (const auto& c : cases) {
        TV count = Real(c.asked);
        testing::internal::CaptureStdout();
        Call("audio_channel_num", {&count.v});
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Audio_Tables().pool.size(), c.pool) << c.asked;
        EXPECT_EQ(printed, c.printed
                               ? "Audio setting channel count to " + std::to_string(c.pool) + "\n"
                               : "")
            << c.asked;
        // The first rebuild is the one that finds the two voices playing. Their end events may
        // come in either order, so the ids are compared by their sum, and a sum of 2 means both
        // were marked as stopped.
        if (first && c.printed) {
            Frame();
            std::vector<PlaybackEnd> ends = Deliver();
            ASSERT_EQ(ends.size(), 2u);
            EXPECT_EQ(ends[0].voice + ends[1].voice, a + b);
            EXPECT_EQ(ends[0].wasStopped + ends[1].wasStopped, 2);
            first = false;
        }
    }
    // The new pool must work too: a sound played after the last change still gets a voice.
    EXPECT_GE(Number(Call("audio_play_sound", {&sound.v, &priority.v, &loop.v})), VOICE_ID_BASE);
}

TEST_F(AudioStructs, DebugSwitchesSetTheOverlayWord) {
    Start(Audio_SetupHostHooks);
    TV on = Bool(true), off = Bool(false), group = Real(3), none = Real(-1);
    Call("audio_debug", {&on.v});
    // Both switches set 0x40000000 and add a bit of their own, 0x10 here and 0x20 for the sync
    // group. Switching off clears the shared bit as well.
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000010u);
    Call("audio_debug", {&off.v});
    EXPECT_EQ(DebugOverlay_State().flags, 0u);
    std::unique_ptr<TV> r = Call("audio_sync_group_debug", {&group.v});
    EXPECT_EQ(r->v.Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(Number(r), 0);
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000020u);
    EXPECT_EQ(Audio_OggAudio().debugSyncGroup, 3);
    // A group of -1 is the off switch and is also what the stored group then reads.
    Call("audio_sync_group_debug", {&none.v});
    EXPECT_EQ(DebugOverlay_State().flags, 0u);
    EXPECT_EQ(Audio_OggAudio().debugSyncGroup, -1);
}

TEST_F(AudioStructs, WithoutAudioNoStructIsMade) {
    // Set before the hooks are installed, and Start is not called, so each built-in below runs
    // with no audio layer behind it. They return undefined or do nothing, and raise no error, so a
    // game's script can go on. TearDown puts the setting back.
    g_RunnerSettings.noAudio = true;
    Audio_SetupHostHooks();
    EXPECT_EQ(Audio_GetMainBus(), nullptr);
    TV type = Real(2), zero = Real(0), on = Bool(true), count = Real(8);
    EXPECT_EQ(Call("audio_bus_create")->v.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("audio_effect_create", {&type.v})->v.Kind(), uint32_t(VALUE_UNDEFINED));
    EXPECT_EQ(Call("audio_emitter_get_bus", {&zero.v})->v.Kind(), uint32_t(VALUE_UNDEFINED));
    Call("audio_debug", {&on.v});
    Call("audio_channel_num", {&count.v});
    EXPECT_EQ(DebugOverlay_State().flags, 0u);
    EXPECT_EQ(Calls::TakeError(), "");
}

} // namespace
