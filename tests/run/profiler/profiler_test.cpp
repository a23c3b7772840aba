// The profiler on a loaded game's frames: the passes and event code nest into a call tree, the
// report merges equal markers and is parsed back here; a runner started with -profiledump
// writes it at shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/core/threads/timing.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/profiler/profiler.h"
#include "runner/run/profiler/profiler_state.h"
#include "runner/run/rooms/game_flow.h"
#include "tests/core/manual_clock.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/run/rooms/room_test_fixture.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

namespace fs = std::filesystem;

namespace {

struct ReportLine {
    double msPerFrame = -1;
    double msPerCall = -1;
    double callsPerFrame = -1;
};

struct Report {
    bool valid = false;
    std::string title;
    int frames = -1;
    int totalMs = -1;
    double averageFrame = -1;
    double averageStep = -1;
    std::vector<std::string> order;          // the entries' names, as listed
    std::vector<double> msPerFrame;          // in the same order
    std::map<std::string, ReportLine> lines; // by name; of equal names the last one
};

// Reads the report; every line has its fixed layout or the report is not valid.
Report ParseReport(const std::string& path) {
    std::ifstream in(path);
    Report r;
    std::string line;
    const auto field = [&](const char* label, const char* format, void* value) {
        if (!std::getline(in, line) || line.rfind(label, 0) != 0) return false;
        if (line.size() < 31 || line.substr(0, 31).find_first_not_of(
                                    ' ', std::string(label).size()) != std::string::npos)
            return false;
        return std::sscanf(line.c_str() + 31, format, value) == 1;
    };
    if (!std::getline(in, r.title)) return r;
    if (!field("Frame Count:", "%d", &r.frames) || !field("Frame total ms:", "%d", &r.totalMs) ||
        !field("Average frame time(ms):", "%lf", &r.averageFrame) ||
        !field("Average step time(ms):", "%lf", &r.averageStep))
        return r;
    if (!std::getline(in, line) || !line.empty()) return r;
    char heading[200];
    std::snprintf(heading, sizeof heading, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL",
                  "CALLS/FRAME");
    if (!std::getline(in, line) || line != heading) return r;
    while (std::getline(in, line)) {
        if (line.size() < 51 || line[50] != ' ') return r;
        std::string name = line.substr(0, 50);
        name.erase(name.find_last_not_of(' ') + 1);
        ReportLine l;
        if (std::sscanf(line.c_str() + 51, "%lf %lf %lf", &l.msPerFrame, &l.msPerCall,
                        &l.callsPerFrame) != 3)
            return r;
        r.order.push_back(name);
        r.msPerFrame.push_back(l.msPerFrame);
        r.lines[name] = l;
    }
    r.valid = true;
    return r;
}

class Profiler : public testing::Test {
  protected:
    void TearDown() override {
        Profiler_Shutdown();
        fs::remove_all(m_folder.Path());
    }
    std::string File() const { return m_folder.Path() + "/profile.txt"; }

    E2EFolder m_folder;
};

// Set by a test: the next Alarm event pauses the profiler, as the debugger does mid-frame.
bool g_pauseInAlarm = false;

// The code of obj_ticker's Create, Step and Alarm 0: sets alarm 0 to ring again next frame,
// calling a built-in on the way.
void lfc_Object_Tick(VVObjectBase* self, VVObjectBase*) {
    static_cast<CInstance*>(self)->alarm[0] = 1;
    int32_t index = -1;
    if (Function_Find("abs", &index)) {
        RValue argument{};
        argument.kind = VALUE_REAL;
        RValue* arguments[] = {&argument};
        RValue result{};
        Builtin_Call(self, self, &result, 1, index, arguments);
    }
    if (g_EventType == EVENT_ALARM && g_pauseInAlarm) {
        g_pauseInAlarm = false;
        Profiler_SetPaused(true);
    }
}

CodeEntry g_entries[] = {{"lfc_Object_Tick", {.event = lfc_Object_Tick}, nullptr}};

int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = 1;
    return 0;
}

// A room with one obj_ticker, whose Step and Alarm 0 run every frame.
std::vector<uint8_t> TickerGame() {
    datafile::DataFileWriter w;
    w.Header().roomOrder = {0};
    datafile::ObjectRecord ticker;
    ticker.name = "obj_ticker";
    ticker.events = {{0, 0, 0}, {3, 0, 0}, {2, 0, 0}};
    w.AddObject(ticker);
    datafile::RoomRecord room;
    room.name = "rm_ticker";
    datafile::RoomInstance placed;
    placed.object = 0;
    placed.x = 10;
    placed.y = 10;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    return w.Build();
}

// The ticker game started as the runner starts it; frames run through the frame tick on a
// clock that moves only by hand.
class ProfiledGame : public RoomGameTest {
  protected:
    void SetUp() override {
        RoomGameTest::SetUp();
        ASSERT_TRUE(TestGame_Load(TickerGame(), FillLink));
        Run_InitGame();
        g_TimingMethod = TIMING_METHOD_SLEEP;
        Run_ResetFrameTiming();
    }
    void TearDown() override {
        Profiler_Shutdown();
        Profiler_SetEnabled(false);
        Profiler_SetPaused(false);
        g_pauseInAlarm = false;
        g_TimingMethod = TIMING_METHOD_VBLANK;
        g_FrameClock.SetFPS(0);
        RoomGameTest::TearDown();
        fs::remove_all(m_folder.Path());
    }
    std::string File() const { return m_folder.Path() + "/profile.txt"; }

    static int32_t NodesWithId(uint32_t category, uint32_t section) {
        const uint32_t id = Profiler_MakeId(category, section);
        return int32_t(std::count_if(g_Profiler.nodes.begin(), g_Profiler.nodes.end(),
                                     [id](const ProfilerNode& n) { return n.id == id; }));
    }

    ManualClock m_clock{5000000, 1};
    ScopedClock m_scope{&m_clock};
    E2EFolder m_folder;
};

TEST_F(ProfiledGame, EachPassIsALineAndCodeRunUnderTwoPassesIsOneMergedLine) {
    Profiler_StartDump(File().c_str(), 0);
    for (int frame = 0; frame < 4; ++frame)
        Run_FrameTick();
    // The event code ran under the Step pass and under the alarm pass: two nodes.
    EXPECT_EQ(NodesWithId(PROFILER_CODE, 0), 2);
    // Interval 0: nothing is written before shut-down.
    EXPECT_FALSE(fs::exists(File()));
    Profiler_Shutdown();

    const Report r = ParseReport(File());
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.frames, 4);
    const std::map<std::string, double> callsPerFrame = {
        {"[DoAStep]", 1.0},     {"[RoomSpeedSync]", 1.0},
        {"[HandleStep]", 3.0}, // Begin Step, Step and End Step
        {"[HandleAlarm]", 1.0}, {"[HandleInstanceMovement]", 1.0},
        {"[HandleOther]", 1.0}, {"[HandleCollision]", 1.0},
        {"[HandleMouse]", 1.0}, {"lfc_Object_Tick", 2.0},
        {"abs", 2.0}, // called by the event code
    };
    for (const auto& [name, calls] : callsPerFrame) {
        SCOPED_TRACE(name);
        ASSERT_EQ(std::count(r.order.begin(), r.order.end(), name), 1);
        EXPECT_DOUBLE_EQ(r.lines.at(name).callsPerFrame, calls);
    }
    ASSERT_EQ(r.lines.count("[UpdateActiveLists]"), 1u);
    EXPECT_GE(r.lines.at("[UpdateActiveLists]").callsPerFrame, 8.0);
    EXPECT_TRUE(std::is_sorted(r.msPerFrame.rbegin(), r.msPerFrame.rend()));
}

TEST_F(ProfiledGame, MarkersLeftOpenWhenProfilingStopsAreDroppedAtTheNextFrame) {
    Profiler_StartDump(File().c_str(), 0);
    Run_FrameTick();
    // The alarm's code pauses the profiler: the frame, the alarm pass and the code stay open.
    g_pauseInAlarm = true;
    Run_FrameTick();
    EXPECT_FALSE(g_ProfilerActive);
    EXPECT_EQ(g_Profiler.stack.size(), 3u);
    Profiler_SetPaused(false);
    Run_FrameTick();
    // The next frame began from the root: its markers found the first frame's nodes again.
    EXPECT_EQ(NodesWithId(PROFILER_RUNNER, PROFILE_DO_A_STEP), 1);
    EXPECT_EQ(NodesWithId(PROFILER_CODE, 0), 2);
    Profiler_Shutdown();

    const Report r = ParseReport(File());
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.frames, 2); // the paused frame is not counted
    // Frame bodies, alarm passes and code closed in the two counted frames only; of the paused
    // frame just the Begin Step pass before the alarms counts.
    EXPECT_DOUBLE_EQ(r.lines.at("[DoAStep]").callsPerFrame, 1.0);
    EXPECT_DOUBLE_EQ(r.lines.at("[HandleAlarm]").callsPerFrame, 1.0);
    EXPECT_DOUBLE_EQ(r.lines.at("lfc_Object_Tick").callsPerFrame, 2.0);
    EXPECT_DOUBLE_EQ(r.lines.at("[HandleStep]").callsPerFrame, 3.5);
}

// The draw pass is a section of the frame body, and the drawing of the room's one view (a room
// without views draws as one) a section of the draw pass.
TEST_F(ProfiledGame, TheDrawPassAndItsViewsNestInTheFrameBody) {
    Profiler_StartDump(nullptr, 0);
    Profiler_SetEnabled(true);
    for (int frame = 0; frame < 3; ++frame)
        Run_FrameTick();
    const auto only = [](uint32_t section) {
        const uint32_t id = Profiler_MakeId(PROFILER_RUNNER, section);
        std::vector<const ProfilerNode*> found;
        for (const ProfilerNode& n : g_Profiler.nodes)
            if (n.id == id) found.push_back(&n);
        return found.size() == 1 ? found[0] : nullptr;
    };
    const ProfilerNode* body = only(PROFILE_DO_A_STEP);
    const ProfilerNode* pass = only(PROFILE_DRAW_ROOM);
    const ProfilerNode* view = only(PROFILE_DRAW_THE_ROOM);
    ASSERT_TRUE(body && pass && view);
    const auto childOf = [](const ProfilerNode* parent, const ProfilerNode* child) {
        for (int32_t n = parent->firstChild; n >= 0; n = g_Profiler.nodes[size_t(n)].nextSibling)
            if (&g_Profiler.nodes[size_t(n)] == child) return true;
        return false;
    };
    EXPECT_TRUE(childOf(body, pass));
    EXPECT_TRUE(childOf(pass, view));
    EXPECT_EQ(pass->calls, 3u);
    EXPECT_EQ(view->calls, 3u);
}

TEST_F(ProfiledGame, WithoutADumpFileNothingIsProfiledUntilEnabled) {
    Profiler_StartDump(nullptr, 0);
    Run_FrameTick();
    EXPECT_FALSE(g_ProfilerActive);
    EXPECT_EQ(g_Profiler.nodes.size(), 1u); // the root alone
    EXPECT_FALSE(Profiler_SetEnabled(true));
    Run_FrameTick();
    EXPECT_TRUE(g_ProfilerActive);
    EXPECT_EQ(NodesWithId(PROFILER_RUNNER, PROFILE_DO_A_STEP), 1);
    EXPECT_TRUE(Profiler_SetEnabled(false));
    EXPECT_FALSE(g_ProfilerActive);
}

// Ids no table names: a code unit beyond the code table and a section beyond the runner's.
TEST_F(Profiler, IdsWithoutANameAreReportedAsUnknown) {
    Profiler_StartDump(File().c_str(), 0);
    {
        ProfilerFrame tick;
        Profiler_Begin(PROFILER_CODE, 999999);
        Profiler_End();
        Profiler_Begin(PROFILER_RUNNER, 99);
        Profiler_End();
    }
    Profiler_Shutdown();
    const Report r = ParseReport(File());
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.order, (std::vector<std::string>{"<?>", "<?>"}));
}

TEST_F(Profiler, ARunnerWithProfileDumpWritesTheReportOfItsFrames) {
    datafile::DataFileWriter w;
    w.Header().gameName = "ProfiledGame";
    w.Header().gameSpeed = 30.0f;
    w.Header().roomOrder = {0};
    w.SetVariableCounts({1, 2, 0});
    w.AddVariable({"points", -5, 0, {}});
    w.AddFunction({"@@Global@@", {}});
    datafile::ObjectRecord ender;
    ender.name = "obj_end";
    ender.events = {{3, 0, 0}};
    w.AddObject(ender);
    datafile::RoomRecord room;
    room.name = "rm_only";
    room.format = 1;
    datafile::RoomInstance placed;
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    const std::string folder = m_folder.Path();
    ASSERT_TRUE(w.Save(folder + "/game.win"));

    // A name without a folder goes to the save area.
    const E2ERun run =
        E2E_Run(STARTUP_GAME, folder, {"-game", "game.win", "-profiledump", "profile.txt", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string file = folder + "/xdg/ProfiledGame/profile.txt";
    EXPECT_NE(run.output.find("Dumping profile data to " + file + "\n"), std::string::npos)
        << run.output;
    const Report r = ParseReport(file);
    ASSERT_TRUE(r.valid) << run.output;
    EXPECT_EQ(r.title, folder + "/game.win (Linux)");
    EXPECT_GE(r.frames, 3);
    ASSERT_EQ(r.lines.count("lfc_Object_obj_end_Step_0"), 1u);
    ASSERT_EQ(r.lines.count("[DoAStep]"), 1u);
    // The Step event ran once in each of three frame bodies.
    EXPECT_DOUBLE_EQ(r.lines.at("lfc_Object_obj_end_Step_0").callsPerFrame * r.frames, 3.0);
    EXPECT_DOUBLE_EQ(r.lines.at("[DoAStep]").callsPerFrame * r.frames, 3.0);
    // The graphics frame's begin and its end with the present bracket every frame body.
    for (const char* bracket : {"[Start_Frame]", "[End_Frame]"}) {
        ASSERT_EQ(r.lines.count(bracket), 1u) << bracket;
        EXPECT_DOUBLE_EQ(r.lines.at(bracket).callsPerFrame * r.frames, 3.0) << bracket;
    }
    // Largest first: the frame body outranks the code it ran (the present may outrank both).
    const auto rank = [&r](const std::string& name) {
        return std::find(r.order.begin(), r.order.end(), name) - r.order.begin();
    };
    EXPECT_LT(rank("[DoAStep]"), rank("lfc_Object_obj_end_Step_0"));
}

} // namespace
