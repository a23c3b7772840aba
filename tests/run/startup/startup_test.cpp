// The runner end to end: a runner linked with a tiny compiled game starts on small data files
// built with the writer, on SDL's offscreen driver, and is judged by what it printed, the
// files it wrote and its exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/run/e2e/e2e_process.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace fs = std::filesystem;

namespace {

// Runs the test runner in the folder with the arguments.
E2ERun RunRunner(const std::string& folder, const std::vector<std::string>& args,
                 const char* videoDriver = "offscreen") {
    return E2E_Run(STARTUP_GAME, folder, args, videoDriver);
}

// Whether the lines appear in the text in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "no \"" << line << "\" in order in:\n" << text;
        // The search goes on behind the match, so a line listed twice must occur twice, as the
        // main loop banner does in a run of two games. Other output may lie between the lines.
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

// A missing file reads as "", so the checks on its contents fail without a separate test for its
// existence.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fixture that gives each test its own temporary folder, which serves as the runner's working
// folder and takes the data files, the logs and the runner's own temporary folder. Tests build a
// game with Game, change their copy if needed, write it with Save and start the runner on it.
class Startup : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/startup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A game data file in the folder: header, variables and functions of the test game, a
    // timeline, and one room with an instance whose Step event ends the game on the third
    // frame and a persistent instance that the game's end carries out of the room.
    DataFileWriter Game() const {
        DataFileWriter w;
        w.Header().gameName = "StartupGame";
        w.Header().gameSpeed = 30.0f;
        // Lies above the ids 100001 and 100002 of the instances placed below.
        w.Header().lastObjectId = 100010;
        w.Header().roomOrder = {0};
        w.SetVariableCounts({1, 2, 0});
        // "points" and the function below are names that the compiled game's link record asks for.
        // Its other two, own_counter and no_such_builtin, are left out on purpose:
        // BindsTheCompiledGamesNames checks what becomes of them.
        w.AddVariable({"points", -5, 0, {}});
        w.AddFunction({"@@Global@@", {}});
        ObjectRecord ender;
        // The compiled game's code entry is lfc_Object_obj_end_Step_0, so this name and the Step
        // event below connect the object to the code that ends the game.
        ender.name = "obj_end";
        ender.events = {{3, 0, 0}};
        w.AddObject(ender);
        ObjectRecord keeper;
        keeper.name = "obj_keep";
        // Gives the end of the game an instance to carry, so that "carried=0" after the shut-down
        // shows that it was freed. The timeline below does the same for "timelines=0".
        keeper.persistent = true;
        w.AddObject(keeper);
        w.AddTimeline({"tl_one", {{0, -1}}});
        RoomRecord room;
        room.name = "rm_only";
        room.format = 1;
        RoomInstance placed;
        // Objects are numbered in the order they were added: 0 is obj_end and 1 is obj_keep.
        placed.object = 0;
        placed.id = 100001;
        RoomInstance kept;
        kept.object = 1;
        kept.id = 100002;
        room.instances = {placed, kept};
        w.AddRoom(room);
        return w;
    }
    // Returns the name so that a call can stand inside an argument list. It uses EXPECT_TRUE
    // because the ASSERT macros only work in functions that return void.
    std::string Save(const DataFileWriter& w, const std::string& name = "game.win") const {
        EXPECT_TRUE(w.Save(m_folder + "/" + name));
        return name;
    }

    std::string m_folder;
};

TEST_F(Startup, RunsTheStartUpSequenceAndTheMainLoop) {
    const E2ERun r = RunRunner(m_folder, {"-game", Save(Game()), "-debugoutput", "debug.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The scheduler period frames the whole run: it is set before the first start-up step in this
    // list and unset after the main loop.
    EXPECT_TRUE(InOrder(r.output, {"Setting scheduler resolution to 1\n",
                                   "Create Error Form\n",
                                   "*     Vumo Games Runner v2024.6(0)[r205]    *\n",
                                   "RunnerLoadGame: " + m_folder + "/game.win\n",
                                   "Get Resolution\n",
                                   "InitLFCFunctions\n",
                                   "HighScore..",
                                   "Game..Math..",
                                   "Multiplayer..Fini\n",
                                   "Create Window\n",
                                   "Init Graphics\n",
                                   "GR_D3D_Init()\n",
                                   "IO Init\n",
                                   "Process Messages\n",
                                   "Splash!\n",
                                   "Start Frame\n",
                                   "VM Init\n",
                                   "Create Load Form\n",
                                   "Do The Work\n",
                                   "LoadGameData()\n",
                                   "Variable_Global_Init()\n",
                                   "PrepareGame()\n",
                                   "Finished PrepareGame() \n",
                                   "Run_Start\n",
                                   "**********************************.\n"
                                   "Entering main loop.\n"
                                   "**********************************.\n",
                                   "Unsetting previous scheduler resolution of 1\n"}));
    EXPECT_TRUE(InOrder(ReadFile(m_folder + "/debug.txt"), {"Create Error Form\n", "VM Init\n"}));
    EXPECT_EQ(r.output.find("Failed"), std::string::npos);
    // The rate comes from the header's gameSpeed of 30. The next check makes sure that frames were
    // really run.
    EXPECT_NE(r.output.find("rate=30\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("frames=0 "), std::string::npos) << r.output;
    // The temporary folder lives from start-up to shut-down.
    EXPECT_NE(r.output.find("temp folder made\n"), std::string::npos) << r.output;
    // The runner's "tmp" folder itself stays; what the run made inside it must be gone.
    EXPECT_TRUE(fs::is_empty(m_folder + "/tmp"));
}

TEST_F(Startup, FramesServeTheJobManagerAndShutDownFreesWhatThePassMade) {
    const std::string game = Save(Game());
    struct Case {
        std::vector<std::string> args;
        const char* jobRan;
    };
    // The job is queued by the first Step event, so a headless run, which has no frame, does not
    // even queue it. Both ways of ending must leave the same empty tables.
    const Case cases[] = {
        {{"-game", game}, "job ran=1\n"},
        {{"-game", game, "-headless"}, "job ran=0\n"}, // no frame: the live room stays to the end
    };
    for (const Case& c : cases) {
        const E2ERun r = RunRunner(m_folder, c.args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(
            InOrder(r.output, {c.jobRan, "left rooms=0 timelines=0 carried=0 job manager=0\n"}));
    }
}

TEST_F(Startup, BindsTheCompiledGamesNames) {
    const E2ERun r = RunRunner(m_folder, {"-game", Save(Game()), "-headless"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const size_t at = r.output.find("bound points=");
    ASSERT_NE(at, std::string::npos) << r.output;
    // -9 is a value that none of the checks below accepts, so it cannot pass for a bound index.
    int points = -9, own = -9, global = -9, missing = -9;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at,
                          "bound points=%d own_counter=%d @@Global@@=%d no_such_builtin=%d", &points,
                          &own, &global, &missing),
              4);
    EXPECT_GE(points, 100000); // a user variable of the variable chunk
    EXPECT_EQ(own, 100001);   // kept: the compiled game numbered it
    EXPECT_GE(global, 0);
    EXPECT_EQ(missing, -1); // unbound references stay -1 and are no error
}

TEST_F(Startup, WithoutDebugOutputOnlyTheStartUpConsoleSpeaks) {
    const E2ERun r = RunRunner(m_folder, {"-game", Save(Game()), "-output", "out.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The sequence test sees this line when -debugoutput is given; without that switch it must not
    // appear.
    EXPECT_EQ(r.output.find("Create Error Form"), std::string::npos);
    const std::string file = ReadFile(m_folder + "/out.txt");
    EXPECT_TRUE(InOrder(file, {"Variable_Global_Init()\n", "PrepareGame()\n", "Run_Start\n",
                               "Entering main loop.\n"}));
    // -output redirects the start-up console only, so text of the runner console stays out of the
    // file.
    EXPECT_EQ(file.find("Setting scheduler resolution"), std::string::npos); // runner console
}

TEST_F(Startup, HeadlessStartsTheGameAndRunsNoFrame) {
    const E2ERun r = RunRunner(m_folder, {"-game", Save(Game()), "-headless"}, nullptr);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The room is started and the loop banner printed although no frame follows, so headless mode
    // still covers the whole start-up.
    EXPECT_TRUE(InOrder(r.output, {"Run_Start\n", "Entering main loop.\n", "frames=0 "}));
}

// The generator is seeded before the game runs: with the calendar time, or under input playback
// with the played-back clock, so that every played-back run draws the same numbers.
TEST_F(Startup, SeedsTheRandomGeneratorBeforeTheGame) {
    Save(Game());
    // Opening the stream is enough to create the file. The recording may be empty, since the test
    // needs only the clock of playback mode and no recorded input.
    std::ofstream(m_folder + "/empty.rec").flush();
    const auto seedAndDraw = [this](const std::vector<std::string>& args) {
        const E2ERun r = RunRunner(m_folder, args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        unsigned seed = 0, draw = 0;
        const size_t at = r.output.find("random seed=");
        // The lambda returns a value, so ASSERT_NE cannot be used here; the if below keeps sscanf
        // from starting at npos.
        EXPECT_NE(at, std::string::npos) << r.output;
        if (at != std::string::npos) {
            EXPECT_EQ(std::sscanf(r.output.c_str() + at, "random seed=%u draw=%u", &seed, &draw),
                      2);
        }
        return std::pair{seed, draw};
    };
    // The seed is the calendar time in whole seconds, so it must lie between the times taken just
    // before and just after the run.
    const unsigned before = unsigned(std::time(nullptr));
    const auto [seed, draw] = seedAndDraw({"-game", "game.win"});
    const unsigned after = unsigned(std::time(nullptr));
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    EXPECT_NE(draw, 0u); // the unseeded generator draws 0
    const auto played = seedAndDraw({"-game", "game.win", "-playback", "empty.rec"});
    EXPECT_NE(played.second, 0u);
    // Compares seed and draw together: two playback runs must agree in both. The last check shows
    // that playback does not take the calendar time.
    EXPECT_EQ(seedAndDraw({"-game", "game.win", "-playback", "empty.rec"}), played);
    EXPECT_NE(played.first, seed);
}

TEST_F(Startup, FailuresNeverExitWithZero) {
    // Three data files: one with a chunk the loader does not know, one that names a function the
    // runner does not have, and a good one for the failing video driver.
    DataFileWriter unknownChunk = Game();
    unknownChunk.AddRawChunk("QQQQ", {1, 2, 3, 4});
    Save(unknownChunk, "unknown.win");
    DataFileWriter unboundFunction = Game();
    unboundFunction.AddFunction({"no_such_function", {}});
    Save(unboundFunction, "unbound.win");
    Save(Game(), "good.win");

    struct Case {
        std::vector<std::string> args;
        const char* videoDriver;
        std::vector<std::string> lines;
    };
    // The chunk's number is its name read as four bytes: 'Q' is 0x51, so QQQQ is 0x51515151,
    // printed in decimal. The case without arguments shows that the runner then looks for
    // data.win.
    const Case cases[] = {
        {{"-game", "unknown.win"},
         "offscreen",
         {"unknown Chunk QQQQ:" + std::to_string(0x51515151) + "\n", "Failed to load the game\n"}},
        {{"-game", "unbound.win"}, "offscreen", {"Unable to find function no_such_function"}},
        {{"-game", "missing.win"}, "offscreen", {"Unable to find game!!: "}},
        {{}, "offscreen", {"Unable to find game!!: ", "/data.win\n"}},
        {{"-game", "good.win"}, "no_such_driver", {"Unable to start the window system"}},
    };
    for (const Case& c : cases) {
        const E2ERun r = RunRunner(m_folder, c.args, c.videoDriver);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(InOrder(r.output, c.lines));
        // The exit code alone would not tell when the run failed; this shows that it stopped
        // before the main loop.
        EXPECT_EQ(r.output.find("Entering main loop."), std::string::npos) << r.output;
    }
}

// A skeleton of the data file that cannot be read stops the game once it has started.
TEST_F(Startup, UnreadableSkeletonsAreReportedAfterTheStart) {
    DataFileWriter w = Game();
    for (const char* name : {"spr_first", "spr_second"}) {
        SpriteRecord s;
        s.name = name;
        s.width = s.height = 8;
        s.kind = 2; // skeleton
        // Neither text can be parsed, so both sprites fail, and the error count below must be 2.
        s.skeleton = SpriteSkeleton{1, "not json", "not an atlas", {{16, 16}}};
        PageEntryRecord e;
        e.width = e.targetWidth = e.frameWidth = 8;
        e.height = e.targetHeight = e.frameHeight = 8;
        // The page entry is added before its sprite because the sprite's frame refers to it by the
        // index returned here.
        s.frames.push_back(int32_t(w.AddPageEntry(e)));
        w.AddSprite(s);
    }
    const E2ERun r = RunRunner(m_folder, {"-game", Save(w)});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // Loading goes on after the first bad skeleton, so the second is reported too. The summary
    // with the count comes only after the main loop banner.
    EXPECT_TRUE(InOrder(r.output, {"Spine Error Detected: spr_second", "Entering main loop.\n",
                                   "Spine Errors Detected: 2 errors found - last error:\n"}));
    // The test game prints "frames=" after WinMain returns, so its absence shows that the process
    // ended inside WinMain.
    EXPECT_EQ(r.output.find("frames="), std::string::npos) << r.output;
}

TEST_F(Startup, ExitRunsTheNamedGameInASecondPass) {
    Save(Game(), "first.win");
    DataFileWriter second = Game();
    // A different speed tells the passes apart: "rate=45" at the end can only come from the second
    // game.
    second.Header().gameSpeed = 45.0f;
    Save(second, "second.win");
    const E2ERun r = RunRunner(m_folder, {"-game", "first.win", "-exit", m_folder + "/second.win",
                                       "-debugoutput", "debug.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The step counter runs on through both passes, three steps in each, which gives 6. The first
    // pass records a view port on its last step, so the second "view ports=0" shows that it was
    // cleared in between.
    EXPECT_TRUE(InOrder(r.output, {"RunnerLoadGame: " + m_folder + "/first.win\n",
                                   "Entering main loop.\n", "view ports=0\n",
                                   "RunnerLoadGame: " + m_folder + "/second.win\n",
                                   "Entering main loop.\n", "view ports=0\n",
                                   "rate=45\n", "steps=6\n"}));
    // The first game's end request is not carried into the second.
    EXPECT_EQ(r.output.find("Game ended before loading first room"), std::string::npos) << r.output;
}

TEST_F(Startup, UnpacksAtNamesOfTheWorkingFolderFirst) {
    Save(Game());
    std::ofstream(m_folder + "/saves@slot1.txt") << "slot";
    // Unpacked, this name would be ../outside.txt, outside the working folder, so the file has to
    // stay as it is.
    std::ofstream(m_folder + "/..@outside.txt") << "stay";
    const E2ERun r = RunRunner(m_folder, {"-game", "game.win", "-headless"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The folder "saves" did not exist, so the runner made it. The run is headless, so the
    // unpacking does not depend on a frame.
    EXPECT_EQ(ReadFile(m_folder + "/saves/slot1.txt"), "slot");
    EXPECT_EQ(ReadFile(m_folder + "/..@outside.txt"), "stay");
}

} // namespace
