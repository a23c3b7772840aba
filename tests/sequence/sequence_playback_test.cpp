// Sequences played on a layer of a writer-built room through the runner's own update and draw
// passes on the real device: the head, its direction, the loop modes, the instance an instance
// track makes, the messages and moments in the order the head meets them, and the squares the
// tracks put on the screen, read back and checked against where the keys say they are.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "runner/audio/front/audio_front.h"
#include "runner/audio/front/audio_host_hooks.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/sounds/audio_chunks.h"
#include "runner/audio/sounds/sound_manager.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/code_link.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/device/display_device.h"
#include "runner/layer/pass/draw_all.h"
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
    void Start(int32_t loopmode) {
        g_log.clear();
        ASSERT_TRUE(TestGame_Load(SequenceGame_Build(loopmode), FillCode));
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

} // namespace
