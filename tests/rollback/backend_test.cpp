// The back ends on a listener of the test's own: the start of the game, preferences and inputs
// of both, the sync test's check on a tiny game, the saved-frame ring, the checksum and the log.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "runner/rollback/rollback_backend.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/sync_ring.h"
#include "runner/rollback/sync_test_backend.h"

namespace {

// A game of one number: each frame adds player 0's first input byte (and, when told, a value
// the state does not hold).
class CTinyGame : public SessionListener {
  public:
    // Not owned. It must be set before a frame is run, because AdvanceFrame uses it without a
    // check.
    Backend* backend = nullptr;
    // The whole saved state: SaveState copies these four bytes out and LoadState copies them back.
    int32_t value = 0;
    // Counts up on each simulation that reads it and is left alone by LoadState, so a replayed
    // frame adds a different number than it did the first time.
    int32_t hidden = 0;
    bool readsHidden = false;
    std::vector<int32_t> events;
    std::vector<std::vector<uint8_t>> prefs;
    int32_t simulated = 0;
    int32_t compared = 0;
    // Blocks handed out and not yet freed. Zero at the end means that each one was returned
    // through Free.
    int32_t blocks = 0;
    std::vector<uint8_t> lastInputs;

    // Each save hands over two blocks, the state and a zeroed table. The receiver has to give both
    // back through Free.
    bool SaveState(uint8_t** state, int32_t* size, uint8_t** table, int32_t* tableSize) override {
        *state = Allocate(4);
        std::memcpy(*state, &value, 4);
        *size = 4;
        *table = Allocate(4);
        std::memset(*table, 0, 4);
        *tableSize = 4;
        return true;
    }
    bool CompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    bool DecompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    // Only value is restored. Leaving hidden as it is makes the broken game of the sync test
    // drift.
    bool LoadState(const uint8_t* state, int32_t, const uint8_t*, int32_t) override {
        std::memcpy(&value, state, 4);
        return true;
    }
    bool LogState(const char*, const uint8_t*, int32_t) override { return false; }
    bool CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override {
        ++compared;
        return true;
    }
    uint8_t* Allocate(size_t size) override {
        ++blocks;
        return static_cast<uint8_t*>(std::malloc(size));
    }
    void Free(uint8_t* block) override {
        --blocks;
        std::free(block);
    }
    // Frame calls this for a new frame and the back end calls it to replay one, so simulated
    // counts both. If the inputs are refused, neither the value nor the frame moves on.
    bool AdvanceFrame() override {
        uint8_t inputs[8] = {};
        int32_t flags[8] = {1};
        if (backend->SynchronizeInputs(inputs, 2, flags) != 0) return false;
        lastInputs.assign(inputs, inputs + 2);
        value += inputs[0] + (readsHidden ? ++hidden : 0);
        ++simulated;
        // The back end is told last, when value already holds the result of the frame.
        backend->AdvanceFrame();
        return true;
    }
    // Keeps the type of each event in order of arrival. For preferences it also copies the
    // payload, whose length is in field b.
    bool OnEvent(const RollbackEventRecord& record) override {
        events.push_back(record.type);
        if (record.type == ROLLBACK_EVENT_PREFS)
            prefs.emplace_back(record.data, record.data + record.b);
        return true;
    }
    bool IsReady() override { return true; }

    // One frame as the runner runs it: poll, local input, simulate.
    void Frame(uint8_t input) {
        backend->DoPoll();
        // A refused local input skips the simulation, so the game stands still until input is
        // accepted.
        if (backend->AddLocalInput(0, &input, 1) == 0) AdvanceFrame();
    }
};

// Both sums start at 0xFFFF, which is the result for no input. For abc the words are 0x6261 and
// 0x0063, low byte first with the odd byte padded by zero: the first sum is 0xFFFF + 0x6261 +
// 0x0063 = 0x162C3, which folds to 0x62C4, the low half of the expected value.
TEST(RollbackChecksum, FletcherOfTheEdgeInputs) {
    const struct {
        std::vector<uint8_t> bytes;
        uint32_t expected;
    } kCases[] = {
        {{}, 0xFFFFFFFFu},
        {{0x01}, 0x00000001u},
        {{'a', 'b', 'c'}, 0xC52562C4u},
        {{0xFF, 0xFF}, 0xFFFEFFFEu},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Rollback_Fletcher32(c.bytes.data(), c.bytes.size()), c.expected);
    // Long inputs fold their sums every 360 words; a block of the largest words takes the
    // second sum past 2^31, where it wraps.
    for (uint8_t high : {0xAB, 0x7F}) {
        // These 5000 bytes make 2500 words, six full blocks of 360 and a rest of 340. With 0x7F
        // each word is 0x7FFF, and the second sum of the first block reaches about 2.15 billion,
        // just over 2^31.
        std::vector<uint8_t> long_(5000, 0xFF);
        for (size_t i = 1; i < long_.size(); i += 2)
            long_[i] = high;
        // No fixed value is expected here, only that dropping the last word changes the checksum.
        EXPECT_NE(Rollback_Fletcher32(long_.data(), long_.size()),
                  Rollback_Fletcher32(long_.data(), long_.size() - 2));
    }
}

TEST(RollbackBackend, TheSinglePlayerGameStartsAtOnceOrWhenAskedWithItsPreferences) {
    CTinyGame game;
    // The first flag makes the game wait for StartGame, the second makes it wait for preferences.
    // With both off, the first poll starts it.
    SinglePlayerBackend plain(&game, false, false);
    game.backend = &plain;
    int32_t handle = -1;
    EXPECT_EQ(plain.AddPlayer({0, 1}, &handle), ROLLBACK_OK);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(plain.AddPlayer({1, 2}, &handle), ROLLBACK_INVALID_PLAYER);
    const uint8_t early = 1;
    // Input before that first poll is refused, as the game is not running yet.
    EXPECT_EQ(plain.AddLocalInput(0, &early, 1), ROLLBACK_NOT_RUNNING);
    plain.DoPoll();
    EXPECT_EQ(game.events, std::vector<int32_t>{ROLLBACK_EVENT_RUNNING});
    plain.DoPoll();
    EXPECT_EQ(game.events.size(), 1u);
    game.Frame(3);
    game.Frame(4);
    EXPECT_EQ(game.value, 7);
    // Frames count from 0, so after two frames the last confirmed one is 1.
    EXPECT_EQ(plain.GetConfirmedFrame(), 1);

    CTinyGame waiting;
    SinglePlayerBackend manual(&waiting, true, false);
    manual.DoPoll();
    EXPECT_TRUE(waiting.events.empty());
    EXPECT_EQ(manual.StartGame(), ROLLBACK_OK);
    manual.DoPoll();
    EXPECT_EQ(waiting.events, std::vector<int32_t>{ROLLBACK_EVENT_RUNNING});

    CTinyGame preferring;
    SinglePlayerBackend prefs(&preferring, false, true);
    // Preferences are required but not set yet, so the start is refused. After SetPlayerPrefs the
    // same call succeeds.
    EXPECT_EQ(prefs.StartGame(), ROLLBACK_INVALID_REQUEST);
    // One byte over the limit of 800, which is itself accepted below.
    std::vector<uint8_t> bytes(801, 7);
    EXPECT_EQ(prefs.SetPlayerPrefs(bytes.data(), 801), ROLLBACK_TOO_LARGE);
    EXPECT_EQ(prefs.SetPlayerPrefs(bytes.data(), 800), ROLLBACK_OK);
    ASSERT_EQ(preferring.prefs.size(), 1u);
    EXPECT_EQ(preferring.prefs[0].size(), 800u);
    EXPECT_EQ(prefs.StartGame(), ROLLBACK_OK);
    prefs.DoPoll();
    EXPECT_EQ(preferring.events.back(), ROLLBACK_EVENT_RUNNING);
    // Once the game runs, preferences can no longer be changed.
    EXPECT_EQ(prefs.SetPlayerPrefs(bytes.data(), 1), ROLLBACK_INVALID_REQUEST);
    // Chat goes to the local listener.
    EXPECT_EQ(prefs.SendChat("hello", -1), ROLLBACK_OK);
    EXPECT_EQ(preferring.events.back(), ROLLBACK_EVENT_CHAT);
}

TEST(RollbackBackend, TheHolderAnswersNoSessionWithoutABackEnd) {
    RollbackSession session;
    int32_t handle = 0;
    EXPECT_EQ(session.Poll(), ROLLBACK_NO_SESSION_RESULT);
    EXPECT_EQ(session.AddPlayer({0, 1}, &handle), ROLLBACK_NO_SESSION_RESULT);
    EXPECT_EQ(session.StartGame(), ROLLBACK_NO_SESSION_RESULT);
    // There is no result code for this call; -1 stands for no confirmed frame.
    EXPECT_EQ(session.GetConfirmedFrame(), -1);
    CTinyGame game;
    EXPECT_EQ(session.CreateSinglePlayer(&game, false, false), ROLLBACK_OK);
    // The single-player back end has no random input, the base answer.
    EXPECT_EQ(session.SetRandomInput(true), ROLLBACK_UNSUPPORTED);
    EXPECT_EQ(session.SetInputFrameDelay(2), ROLLBACK_UNSUPPORTED);
    EXPECT_EQ(session.Poll(), ROLLBACK_OK);
    EXPECT_EQ(game.events, std::vector<int32_t>{ROLLBACK_EVENT_RUNNING});
}

TEST(RollbackBackend, ASyncTestSimulatesEachFrameAgainAndComparesOnlyWhenItDiffers) {
    CTinyGame game;
    // One player and a check distance of one frame: a frame is simulated, then run again from the
    // saved state and its checksum compared.
    SyncTestBackend sync(&game, 1, 1, false, false);
    game.backend = &sync;
    testing::internal::CaptureStderr();
    for (uint8_t input = 1; input <= 5; ++input)
        game.Frame(input);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The replays do not add their input a second time, because each starts from the loaded state.
    // Nine simulations still give 15.
    EXPECT_EQ(game.value, 1 + 2 + 3 + 4 + 5);
    EXPECT_EQ(game.simulated, 1 + 4 * 2); // frame 1 is not checked
    EXPECT_EQ(game.compared, 0);
    EXPECT_EQ(sync.GetConfirmedFrame(), 4);

    CTinyGame broken;
    // With zero input only hidden changes the value. Frame 1 adds 1, frame 2 adds 2 and its replay
    // adds 3, so the two results differ. Frame 3 differs in the same way, which makes two
    // comparisons.
    broken.readsHidden = true;
    SyncTestBackend check(&broken, 1, 1, false, false);
    broken.backend = &check;
    testing::internal::CaptureStderr();
    for (int32_t frame = 0; frame < 3; ++frame)
        broken.Frame(0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(broken.compared, 2);
    // Finding the text at position 0 means that the output starts with it, so frame 2 is the first
    // one reported.
    EXPECT_EQ(errors.rfind("Checksum for frame 2 does not match saved (", 0), 0u) << errors;
}

TEST(RollbackBackend, RandomInputReplacesTheOtherPlayersBytesAndOffLeavesThemZero) {
    for (bool random : {true, false}) {
        CTinyGame game;
        SyncTestBackend sync(&game, 2, 1, false, false);
        game.backend = &sync;
        // Set before the first frame, so that all eight frames are played under the same setting.
        sync.SetRandomInput(random);
        std::vector<uint8_t> seen;
        for (int32_t frame = 0; frame < 8; ++frame) {
            game.Frame(0x5A);
            EXPECT_EQ(game.lastInputs[0], 0x5A);
            seen.push_back(game.lastInputs[1]);
        }
        const bool allZero = std::all_of(seen.begin(), seen.end(), [](uint8_t b) { return !b; });
        // Any byte that differs from the first will do, since the random values themselves are not
        // fixed.
        const bool varied =
            std::any_of(seen.begin(), seen.end(), [&](uint8_t b) { return b != seen[0]; });
        EXPECT_EQ(allZero, !random);
        EXPECT_EQ(varied, random);
    }
}

TEST(RollbackRing, FramesAreKeptTwentyTwoDeepAndEveryBlockIsFreed) {
    CTinyGame game;
    {
        // The inner scope destroys the ring before the block count is checked for zero.
        Sync ring(&game);
        for (int32_t frame = 0; frame < 30; ++frame) {
            game.value = frame * 10;
            // Frame 0 has to be saved by hand. IncrementFrame steps to the next frame and saves
            // it, so value must be set first: frame 8 holds 80.
            if (frame == 0)
                ring.SaveCurrentFrame();
            else
                ring.IncrementFrame();
        }
        // Two blocks for each kept frame. Thirty frames were saved, so the blocks of the eight
        // overwritten ones must have been freed by now.
        EXPECT_EQ(game.blocks, 2 * SYNC_RING_FRAMES);
        EXPECT_EQ(ring.GetLastSavedFrame().frame, 29);
        // The ring holds frames 8 to 29, so 29 - 21 = 8 is the oldest that can still be loaded.
        // Loading it also sets the frame count back to 8.
        ring.LoadFrame(29 - 21);
        EXPECT_EQ(game.value, 80);
        EXPECT_EQ(ring.FrameCount(), 8);
        // Frame 7 was overwritten by frame 29. The death test runs the failing load in a child
        // process, so the ring here is not affected.
        EXPECT_DEATH(ring.LoadFrame(7), "Assertion: state->frame == frame");
    }
    EXPECT_EQ(game.blocks, 0);
}

TEST(RollbackLog, TheEnvironmentSendsSavedFramesToTheProcessLogFile) {
    setenv("ggpo_log", "1", 1);
    setenv("ggpo_log_file", "TRUE", 1);
    EXPECT_TRUE(Rollback_EnvFlag("ggpo_log_file"));
    setenv("rollback_flag_probe", "0", 1);
    EXPECT_FALSE(Rollback_EnvFlag("rollback_flag_probe"));
    // The reset comes after the variables are set and before the ring saves its first frame, since
    // those saves are what the test looks for in the file.
    Rollback_ResetLog();
    CTinyGame game;
    {
        Sync ring(&game);
        ring.SaveCurrentFrame();
        ring.IncrementFrame();
    }
    Rollback_ResetLog();
    unsetenv("ggpo_log");
    unsetenv("ggpo_log_file");
    // The process id in the name keeps test processes that run side by side from sharing a file.
    const std::string name = "log-" + std::to_string(getpid()) + ".log";
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    // The text is already in memory, so the file can go before the checks and is not left behind
    // when one fails.
    std::remove(name.c_str());
    EXPECT_NE(text.str().find("=== Saved frame info 0 (size: 4  checksum: "), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("=== Saved frame info 1 (size: 4  checksum: "), std::string::npos);
}

} // namespace
