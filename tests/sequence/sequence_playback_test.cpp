// Sequences played on a layer of a writer-built room through the runner's own update and draw
// passes on the real device: the head, its direction, the loop modes, the instance an instance
// track makes, the messages and moments in the order the head meets them, and the squares the
// tracks put on the screen, read back and checked against where the keys say they are.
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/audio/effects/audio_effect_struct.h"
#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_front_world.h"
#include "runner/audio/front/audio_host_hooks.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/device/display_device.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/frame.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/sequence/event_data.h"
#include "runner/sequence/sequence_events.h"
#include "runner/sequence/sequence_instance.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_playback.h"
#include "runner/sequence/sequence_track.h"
#include "tests/data/map_snapshot.h"
#include "tests/layer/layer_gl_fixture.h"
#include "tests/layer/picture_expected.h"
#include "tests/sequence/sequence_game.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

namespace {

std::vector<std::string> g_log;

CSequenceInstance* g_instance = nullptr;

// The listener's broadcast-message event: the message, its element and the head it came at.
void Listen(VVObjectBase*, VVObjectBase*) {
    const MapSnapshot map = Map_Snapshot(g_EventDataMap);
    auto text = [&](const char* key) {
        auto found = map.find(key);
        if (found == map.end()) return std::string("?");
        return found->second.isText ? found->second.text
                                    : std::to_string(int32_t(found->second.real));
    };
    g_log.push_back(text("event_type") + " " + text("message") + " " + text("element_id") + " @" +
                    std::to_string(int32_t(g_instance->headPosition)));
}

// scr_moment, with the sequence instance as self.
RValue* Moment(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    g_log.push_back(std::string(self == g_instance ? "moment" : "moment of a stranger") + " @" +
                    std::to_string(int32_t(g_instance->headPosition)));
    return result;
}

CodeEntry g_entries[] = {
    {kSequenceGameCodeNames[0], {.event = Listen}, nullptr},
    {kSequenceGameCodeNames[1], {.script = Moment}, nullptr},
};
static_assert(std::size(g_entries) == std::size(kSequenceGameCodeNames));

int32_t FillCode(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = int32_t(std::size(g_entries));
    return 0;
}

class SequencePlaybackTest : public LayerGlTest {
  protected:
    void Start(int32_t loopmode, const SequenceGameOptions& options = {}) {
        g_log.clear();
        ASSERT_TRUE(TestGame_Load(SequenceGame_Build(loopmode, options), FillCode));
        ASSERT_TRUE(Sequence_Prepare());
        ObjectLists_Build(0);
        Room_Start(0, false);
        ASSERT_NE(Run_CurrentRoom, nullptr);
        ASSERT_EQ(Run_CurrentRoom->sequenceElementIds.size(), 1u);
        element = double(Run_CurrentRoom->sequenceElementIds[0]);
        g_instance = SequenceManager_GetInstance(0);
        ASSERT_NE(g_instance, nullptr);
    }

    void TearDown() override {
        g_instance = nullptr;
        Run_FreeLiveRooms();
        Sequence_Shutdown();
        LayerGlTest::TearDown();
    }

    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Run_Update();
    }

    double Call(const char* name, std::initializer_list<double> numbers) {
        std::vector<RValue> args(numbers.size());
        std::vector<RValue*> pointers;
        size_t n = 0;
        for (double number : numbers) {
            args[n].val = number;
            args[n].kind = VALUE_REAL;
            pointers.push_back(&args[n++]);
        }
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        RValue result{};
        RValue_InitUnset(&result);
        Builtin_Call(nullptr, nullptr, &result, int32_t(n), index, pointers.data());
        const double value = result.val;
        RValue_Free(&result);
        return value;
    }

    // The sequence's actor: its one track instance.
    CInstance* Actor() {
        if (g_instance->trackInstances.size() != 1) return nullptr;
        return Instance_FindById(g_instance->trackInstances.begin()->second.instanceId);
    }

    // Draws a frame; the pixels that are not what the two squares (graphic square of the given
    // colour, or none for -1; the actor's blue square) over the room's colour make.
    int32_t WrongPixels(int32_t graphicColour) {
        GR_D3D_BeginFrame();
        Run_DrawAll();
        const std::vector<Pixel> screen = ReadScreen();
        if (screen.size() != size_t(kWidth * kHeight)) return -1;
        auto inside = [](int32_t x, int32_t y, int32_t left, int32_t top) {
            return x >= left && x < left + 8 && y >= top && y < top + 8;
        };
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                Pixel want = PixelFromWord(0xFF000000u | kSequenceRoomColour);
                if (inside(x, y, kActorX, kActorY)) want = PixelFromWord(kSquareColours[2]);
                if (graphicColour >= 0 && inside(x, y, kGraphicX, kGraphicY))
                    want = PixelFromWord(kSquareColours[graphicColour]);
                const Pixel got = screen[size_t(y * kWidth + x)];
                if (!Near(got, want, 2) && wrong++ < 6)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                                  << want;
            }
        return wrong;
    }

    double element = -1;
};

TEST_F(SequencePlaybackTest, APlayOnceSequenceShowsItsKeysFiresItsEventsAndFinishes) {
    Start(0);
    Steps(10);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 10);
    CInstance* actor = Actor();
    ASSERT_NE(actor, nullptr) << "the instance track made its instance";
    EXPECT_EQ(actor->x, kActorX);
    EXPECT_EQ(actor->y, kActorY);
    EXPECT_TRUE(actor->IsInSequence());
    EXPECT_EQ(WrongPixels(0), 0) << "red from frame 0";
    Steps(25);
    EXPECT_EQ(WrongPixels(1), 0) << "green from frame 30";
    Steps(30);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), kSequenceLength);
    EXPECT_EQ(Call("layer_sequence_is_finished", {element}), 1);
    EXPECT_EQ(WrongPixels(1), 0) << "the last key still shows at the very end";
    const std::string id = std::to_string(int32_t(element));
    const std::vector<std::string> want = {"sequence event hello " + id + " @16", "moment @21",
                                           "sequence event bye " + id + " @46",
                                           "sequence event again " + id + " @46"};
    EXPECT_EQ(g_log, want);
    // Played again from the start.
    Call("layer_sequence_play", {element});
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 0);
    EXPECT_EQ(Call("layer_sequence_is_finished", {element}), 0);
}

TEST_F(SequencePlaybackTest, ALoopingSequenceWrapsAndMeetsItsKeysAgain) {
    Start(1);
    Steps(81);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 21);
    EXPECT_EQ(Call("layer_sequence_is_finished", {element}), 0);
    const std::string id = std::to_string(int32_t(element));
    const std::vector<std::string> want = {
        "sequence event hello " + id + " @16", "moment @21",
        "sequence event bye " + id + " @46",   "sequence event again " + id + " @46",
        "sequence event hello " + id + " @16", "moment @21"};
    EXPECT_EQ(g_log, want);
    EXPECT_EQ(WrongPixels(0), 0);
}

TEST_F(SequencePlaybackTest, APingPongSequenceTurnsAtTheEndAndMeetsItsKeysOnTheWayBack) {
    Start(2);
    Steps(80);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 40);
    EXPECT_EQ(Call("layer_sequence_get_headdir", {element}), -1);
    const std::string id = std::to_string(int32_t(element));
    const std::vector<std::string> want = {
        "sequence event hello " + id + " @16", "moment @21",
        "sequence event bye " + id + " @46",   "sequence event again " + id + " @46",
        "sequence event bye " + id + " @44",   "sequence event again " + id + " @44"};
    EXPECT_EQ(g_log, want);
    EXPECT_EQ(WrongPixels(1), 0);
}

// The room's own list: the sequences that exist play from a layer "Sequence" at depth 0 that
// the room makes, above every id of its data-file layers.
TEST_F(SequencePlaybackTest, TheRoomsOwnSequencesPlayFromALayerOfTheirOwn) {
    Start(0, {.roomSequences = {7, 0, -1}, .flippers = false, .extras = false});
    CLayer* layer = nullptr;
    ASSERT_NE(Layer_FindElement(Run_CurrentRoom, int32_t(element), &layer), nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->name, "Sequence");
    EXPECT_EQ(layer->depth, 0);
    EXPECT_GT(layer->id, 2);
    EXPECT_EQ(Layer_FindByName(Run_CurrentRoom, "Seq")->elements.count, 0);
    EXPECT_EQ(Run_CurrentRoom->sequenceList.size(), 0u);
    Steps(40);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 40);
    EXPECT_EQ(WrongPixels(1), 0);
    EXPECT_EQ(g_log.size(), 2u) << "hello and the moment";
}

// A sprite whose frames its own sequence plays: the instance showing it and a sprite element of
// it follow the frames track, wrap with its loop, and send its message as a sprite event with
// their element's id once per pass of the key.
TEST_F(SequencePlaybackTest, ASpritesOwnSequencePlaysItsFramesAndSendsItsMessages) {
    Start(1, {.roomSequences = {}, .flippers = true, .extras = false});
    CInstance* flipper = Instance_FindById(100002);
    ASSERT_NE(flipper, nullptr);
    CLayerInstanceElement** held = Run_CurrentRoom->layers->instanceElementMap.FindInt(100002);
    ASSERT_TRUE(held && *held);
    const std::string instanceElement = std::to_string((*held)->id);
    CLayer* seq = Layer_FindByName(Run_CurrentRoom, "Seq");
    auto* sprite = static_cast<CLayerSpriteElement*>(seq->elements.first);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->kind, LAYER_ELEMENT_SPRITE);
    const std::string spriteElement = std::to_string(sprite->id);
    struct Row {
        int32_t steps;      // taken before the row is checked
        float imageIndex;   // the instance's
        float elementIndex; // the sprite element's
        int32_t colour;     // of both squares: 0 red, 1 green
    };
    const Row rows[] = {{2, 0.4f, 0, 0}, {3, 1.0f, 1, 1}, {4, 1.8f, 1, 1}, {1, 0.0f, 0, 0}};
    for (const Row& row : rows) {
        Steps(row.steps);
        EXPECT_NEAR(flipper->image_index, row.imageIndex, 1e-5) << "after " << row.steps;
        EXPECT_EQ(sprite->index, row.elementIndex);
        GR_D3D_BeginFrame();
        Run_DrawAll();
        const std::vector<Pixel> screen = ReadScreen();
        ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
        for (int32_t x : {kFlipperX + 3, kFlipElementX + 3})
            EXPECT_TRUE(Near(screen[size_t((kFlipperY + 3) * kWidth + x)],
                             PixelFromWord(kSquareColours[row.colour]), 2))
                << "square at x " << x << " in frame " << row.colour;
    }
    // Met on the step that leaves the key's frame, as sequence messages are.
    std::vector<std::string> want = {"sprite event tock " + instanceElement + " @6",
                                     "sprite event tock " + spriteElement + " @6"};
    EXPECT_EQ(g_log, want);
    Steps(6);
    want.push_back("sequence event hello " + std::to_string(int32_t(element)) + " @16");
    want.push_back("sprite event tock " + instanceElement + " @16");
    want.push_back("sprite event tock " + spriteElement + " @16");
    EXPECT_EQ(g_log, want) << "the key met again on the next loop";
}

// A clip mask shows its subject only where its mask covers, and draws no mask itself; a particle
// track's system is made by the draw, stepped only by the track and goes with the element.
TEST_F(SequencePlaybackTest, AClipMaskCutsItsSubjectAndAParticleTrackRunsItsSystem) {
    Start(1, {.roomSequences = {1}, .flippers = false, .extras = true});
    Steps(1);
    GR_D3D_BeginFrame();
    Run_DrawAll();
    std::vector<Pixel> screen = ReadScreen();
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    const Pixel room = PixelFromWord(0xFF000000u | kSequenceRoomColour);
    const Pixel green = PixelFromWord(kSquareColours[1]);
    int32_t wrong = 0;
    for (int32_t y = kClipY - 2; y < kClipY + 14; ++y)
        for (int32_t x = kClipX - 2; x < kClipX + 14; ++x) {
            const bool both =
                x >= kClipX + 4 && x < kClipX + 8 && y >= kClipY + 4 && y < kClipY + 8;
            const Pixel got = screen[size_t(y * kWidth + x)];
            if (!Near(got, both ? green : room, 2) && wrong++ < 6)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got;
        }
    EXPECT_EQ(wrong, 0) << "green only where the red mask lies under it";

    ASSERT_EQ(g_instance->particleSystems.size(), 1u);
    const int32_t system = g_instance->particleSystems.begin()->second;
    ParticleSystemInstance* ps = ParticleSystem_Get(system);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->automaticUpdate);
    EXPECT_FALSE(ps->automaticDraw);
    Steps(5);
    EXPECT_EQ(ParticleSystem_CountParticles(system), 5) << "one a step, by the track only";
    EXPECT_FLOAT_EQ(ps->matrix[12], kParticleX);
    EXPECT_FLOAT_EQ(ps->matrix[13], kParticleY);
    Call("layer_sequence_destroy", {element});
    EXPECT_FALSE(ParticleSystem_Exists(system));
    g_instance = nullptr;
}

TEST_F(SequencePlaybackTest, BackwardsPausedAndMovedByScripts) {
    Start(0);
    Steps(34);
    Call("layer_sequence_headdir", {element, -0.5});
    Steps(4);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 30);
    EXPECT_EQ(WrongPixels(1), 0);
    Call("layer_sequence_pause", {element});
    EXPECT_EQ(Call("layer_sequence_is_paused", {element}), 1);
    EXPECT_FALSE(Actor()->IsInSequence()) << "pausing lets the instances go";
    Steps(5);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 30);
    // Moved while paused: drawn at the new head in this frame, with no events on the way.
    g_log.clear();
    Call("layer_sequence_headpos", {element, 12});
    EXPECT_EQ(WrongPixels(0), 0);
    EXPECT_TRUE(g_log.empty());
    Call("layer_sequence_play", {element});
    Steps(12);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 0);
    EXPECT_EQ(Call("layer_sequence_is_finished", {element}), 1) << "finished at 0 going back";
    // The scripts' setters and their limits.
    Call("layer_sequence_headpos", {element, 75});
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), kSequenceLength);
    Call("layer_sequence_headpos", {element, -5});
    EXPECT_EQ(Call("layer_sequence_get_headpos", {element}), 0);
    EXPECT_EQ(Call("layer_sequence_get_length", {element}), kSequenceLength);
}

// The sound manager on the null device, its threads never run.
class SequenceAudioTest : public SequencePlaybackTest {
  protected:
    static void HeldCreate(void** handle, VVAL_ThreadEntry, void*) {
        static int token;
        *handle = &token;
    }
    static void HeldJoin(void*) {}
    static void HeldSleep(int32_t) {}
    static bool HeldShouldStop(void*) { return true; }

    void SetUp() override {
        SequencePlaybackTest::SetUp();
        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        VVAL_ThreadHooks held{HeldCreate, HeldJoin, HeldSleep, HeldShouldStop};
        ASSERT_EQ(VVAL_SetThreadHooks(&held), 0);
        Audio_SetHostThreadHooks(&held);
    }

    void StartAudio() {
        testing::internal::CaptureStdout();
        Audio_Init();
        testing::internal::GetCapturedStdout();
        audioStarted = true;
    }

    void TearDown() override {
        // The instances free their emitters while the sound manager still runs.
        Run_FreeLiveRooms();
        if (audioStarted) Audio_Shutdown();
        Audio_FreeSoundChunks();
        VVAL_SetAllocatorHooks(nullptr);
        VVAL_SetFileHooks(nullptr);
        VVAL_SetMutexHooks(nullptr);
        VVAL_SetThreadHooks(nullptr);
        Audio_SetHostThreadHooks(nullptr);
        unsetenv("SDL_AUDIODRIVER");
        SequencePlaybackTest::TearDown();
    }

    bool audioStarted = false;
};

// The audio track's node names the voice that plays while the head is inside its key.
TEST_F(SequenceAudioTest, TheAudioTrackPlaysItsSoundInsideItsKeyOnly) {
    Start(0);
    StartAudio();
    ASSERT_TRUE(Audio_IsAvailable());
    auto voice = [] {
        for (TrackEvalNode* n = g_instance->firstEvalNode; n; n = n->next)
            if (n->track && n->track->type == SEQ_TRACK_AUDIO) return n->soundIndex;
        return -2;
    };
    Steps(int32_t(kTickFrame) - 1);
    EXPECT_EQ(voice(), -1) << "before the key";
    Steps(2);
    const int32_t playing = voice();
    ASSERT_GE(playing, 0);
    EXPECT_TRUE(Audio_IsPlaying(playing));
    Steps(3);
    EXPECT_EQ(voice(), playing) << "the same voice goes on";
    Call("layer_sequence_pause", {element});
    EXPECT_TRUE(Audio_IsPaused(playing));
    Call("layer_sequence_play", {element});
    EXPECT_FALSE(Audio_IsPaused(playing));
    Steps(int32_t(kTickLength));
    EXPECT_EQ(voice(), -1) << "after the key";
    EXPECT_FALSE(Audio_IsPlaying(playing));
}

// The audio track's effect tracks put their effects on the track's bus from slot 7 down and set
// their parameters from their keys; the bus takes its own; the playing emitter goes to the bus.
TEST_F(SequenceAudioTest, AudioEffectTracksFillTheTracksBus) {
    Start(0);
    StartAudio();
    CSequenceBaseTrack* tick = nullptr;
    for (CSequenceBaseTrack* t : SequenceManager_GetSequence(0)->tracks)
        if (t->type == SEQ_TRACK_AUDIO) tick = t;
    ASSERT_NE(tick, nullptr);
    AudioEffectStruct *gain = nullptr, *reverb = nullptr;
    Steps(5);
    for (CSequenceBaseTrack* t : tick->subTracks) {
        if (t->subType == 38) gain = t->effectStruct;
        if (t->subType == 44) reverb = t->effectStruct;
    }
    ASSERT_TRUE(gain && reverb && tick->audioBus);
    std::set<AudioEffectStruct*> placed = {AudioBus_GetEffect(tick->audioBus, 7),
                                           AudioBus_GetEffect(tick->audioBus, 6)};
    EXPECT_EQ(placed, (std::set<AudioEffectStruct*>{gain, reverb}));
    for (int32_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(AudioBus_GetEffect(tick->audioBus, slot), nullptr) << slot;
    EXPECT_DOUBLE_EQ(AudioBus_GetParams(tick->audioBus)[1], kBusGain);
    // Before its first key a channel runs from the parameter's default (0.5) towards it; the
    // bypass is never interpolated.
    EXPECT_DOUBLE_EQ(gain->Params()[1], 0.5 + (kEffectGain - 0.5) * 5 / kTickFrame);
    EXPECT_EQ(gain->Params()[0], 0);
    Steps(int32_t(kTickFrame));
    EXPECT_DOUBLE_EQ(gain->Params()[1], kEffectGain);
    EXPECT_EQ(gain->Params()[0], 0) << "bypass holds until its key";
    const TrackEmitterEntry& entry = g_instance->trackEmitters.begin()->second;
    ASSERT_GE(entry.voice, 0);
    EXPECT_EQ(Audio_EmitterGetBus(entry.emitter), tick->audioBus);
    Steps(int32_t(kBypassFrame - kTickFrame));
    EXPECT_EQ(gain->Params()[0], 1);
}

TEST_F(SequencePlaybackTest, DestroyingTheElementTakesItsInstanceAndItsActor) {
    Start(0);
    Steps(3);
    CInstance* actor = Actor();
    ASSERT_NE(actor, nullptr);
    const int32_t actorId = actor->id;
    EXPECT_EQ(Call("sequence_instance_exists", {0}), 1);
    Call("layer_sequence_destroy", {element});
    EXPECT_EQ(Call("layer_sequence_exists", {2, element}), 0);
    EXPECT_EQ(Call("sequence_instance_exists", {0}), 0);
    EXPECT_EQ(SequenceManager_GetInstance(0), nullptr);
    CInstance* gone = Instance_FindById(actorId);
    EXPECT_TRUE(!gone || gone->IsDead()) << "the sequence destroys the instance it made";
    g_instance = nullptr;
}

// An override names the replacement of the keys of every object (`all`): an object, made at the
// set-up and destroyed with the sequence or by the next override, or an instance that stays.
TEST_F(SequencePlaybackTest, AnOverrideReplacesTheActorOfEveryObject) {
    constexpr double kAll = -3, kListenerObject = 1, kPlacedListener = 100001;
    Start(0);
    auto override = [&](double replacement) {
        RValue args[3] = {};
        RValue_SetObject(&args[0], g_instance);
        args[1].val = kAll;
        args[1].kind = VALUE_REAL;
        args[2].val = replacement;
        args[2].kind = VALUE_REAL;
        RValue* pointers[3] = {&args[0], &args[1], &args[2]};
        int32_t index = -1;
        ASSERT_TRUE(Function_Find("sequence_instance_override_object", &index));
        RValue result{};
        RValue_InitUnset(&result);
        EXPECT_EQ(ScriptError_Of([&] {
                      Builtin_Call(nullptr, nullptr, &result, 3, index, pointers);
                  }),
                  "");
        RValue_Free(&result);
        RValue_Free(&args[0]);
    };
    override(kListenerObject);
    Steps(2);
    CInstance* made = Actor();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object_index, int32_t(kListenerObject));
    const int32_t madeId = made->id;
    EXPECT_NE(madeId, int32_t(kPlacedListener));

    override(kPlacedListener);
    CInstance* gone = Instance_FindById(madeId);
    EXPECT_TRUE(!gone || gone->IsDead()) << "the next override destroys what the last one made";
    Steps(1);
    ASSERT_NE(Actor(), nullptr);
    EXPECT_EQ(Actor()->id, int32_t(kPlacedListener));
    Call("layer_sequence_destroy", {element});
    CInstance* placed = Instance_FindById(int32_t(kPlacedListener));
    EXPECT_TRUE(placed && !placed->IsDead()) << "an instance it did not make stays";
    g_instance = nullptr;
}

} // namespace
