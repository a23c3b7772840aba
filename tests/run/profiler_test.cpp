// The profiler: markers nest into a call tree, the report merges equal markers and is parsed
// back here; a runner started with -profiledump writes it at shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runner/run/profiler/profiler.h"
#include "tests/run/e2e_process.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace fs = std::filesystem;

namespace {

// Drives the profiler with markers set by the tests, lets it write a report into a folder and
// reads that text back to compare frame and call counts. ParseReport sets valid only when the
// whole layout fits, so tests check it before they look at a number. The profiler's state is
// global: Profiler_StartDump names the file, frames and scopes fill the tree, and
// Profiler_Shutdown writes it, so parsing comes after that call. The last test goes through a
// runner process instead.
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
        // Values start at column 31 with only blanks before them: "Frame Count:" is 12 characters
        // long, so columns 12 to 30 must be spaces.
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
        // Names fill columns 0 to 49 and column 50 separates them from the numbers, so a longer
        // name that runs into it makes the report invalid.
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
        // Shutting down comes first, since it can still write the report into the folder that is
        // removed next. Tests that already called it get here a second time.
        Profiler_Shutdown();
        fs::remove_all(m_folder.Path());
    }
    std::string File() const { return m_folder.Path() + "/profile.txt"; }

    E2EFolder m_folder;
};

TEST_F(Profiler, ASectionUnderTwoParentsIsOneMergedLineAndTheLinesGoByTime) {
    Profiler_StartDump(File().c_str(), 0);
    for (int frame = 0; frame < 4; ++frame) {
        ProfilerFrame tick;
        ProfilerStepScope step;
        {
            ProfilerScope handleStep(PROFILER_RUNNER, PROFILE_HANDLE_STEP);
            // HandleOther is opened here and again under HandleAlarm. Both nodes merge into one
            // line: 2 calls in each of 4 frames give 8 / 4 = 2.0 calls per frame.
            ProfilerScope other(PROFILER_RUNNER, PROFILE_HANDLE_OTHER);
        }
        {
            ProfilerScope alarm(PROFILER_RUNNER, PROFILE_HANDLE_ALARM);
            ProfilerScope other(PROFILER_RUNNER, PROFILE_HANDLE_OTHER);
            ProfilerScope unknownCode(PROFILER_CODE, 999999);
        }
        ProfilerScope unknownSection(PROFILER_RUNNER, 99);
    }
    // Interval 0: nothing is written before shut-down.
    EXPECT_FALSE(fs::exists(File()));
    Profiler_Shutdown();

    const Report r = ParseReport(File());
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.frames, 4);
    const std::map<std::string, double> callsPerFrame = {
        {"[DoAStep]", 1.0},     {"[HandleStep]", 1.0}, {"[HandleAlarm]", 1.0},
        {"[HandleOther]", 2.0}, {"<?>", 1.0},
    };
    // Five names stand for six listed lines, because the two "<?>" entries share one key in the
    // map.
    ASSERT_EQ(r.lines.size(), callsPerFrame.size());
    // An unknown code unit and an unknown section: two lines of their own.
    EXPECT_EQ(std::count(r.order.begin(), r.order.end(), "<?>"), 2);
    for (const auto& [name, calls] : callsPerFrame) {
        SCOPED_TRACE(name);
        ASSERT_EQ(r.lines.count(name), 1u);
        EXPECT_DOUBLE_EQ(r.lines.at(name).callsPerFrame, calls);
    }
    EXPECT_EQ(r.order.front(), "[DoAStep]"); // it holds every other marker
    EXPECT_EQ(r.order.size(), 6u);
    // Read backwards the times must not fall, so the file lists the largest first; equal times are
    // allowed.
    EXPECT_TRUE(std::is_sorted(r.msPerFrame.rbegin(), r.msPerFrame.rend()));
}

TEST_F(Profiler, MarkersLeftOpenWhenProfilingStopsAreDroppedAtTheNextFrame) {
    Profiler_StartDump(File().c_str(), 0);
    {
        ProfilerFrame tick;
        ProfilerScope handleStep(PROFILER_RUNNER, PROFILE_HANDLE_STEP);
        // The scopes end while the profiler is paused, so HandleStep's marker is not closed and
        // stays open past this block.
        Profiler_SetPaused(true);
    }
    Profiler_SetPaused(false);
    {
        ProfilerFrame tick;
        ProfilerScope alarm(PROFILER_RUNNER, PROFILE_HANDLE_ALARM);
        EXPECT_EQ(Profiler_End(), 0u); // the root: the open HandleStep marker is gone
        // Replaces the marker ended by hand, so that the alarm scope has one to close when the
        // block ends. That makes two HandleAlarm calls in the one counted frame.
        Profiler_Begin(PROFILER_RUNNER, PROFILE_HANDLE_ALARM);
    }
    Profiler_Shutdown();
    const Report r = ParseReport(File());
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.frames, 1); // the paused frame is not counted
    ASSERT_EQ(r.lines.count("[HandleStep]"), 1u);
    // The node from the paused frame is kept and gets a line, but without a completed call.
    EXPECT_DOUBLE_EQ(r.lines.at("[HandleStep]").callsPerFrame, 0.0);
    EXPECT_DOUBLE_EQ(r.lines.at("[HandleStep]").msPerCall, 0.0); // never closed: no division by 0
    EXPECT_DOUBLE_EQ(r.lines.at("[HandleAlarm]").callsPerFrame, 2.0);
}

TEST_F(Profiler, WithoutADumpFileNothingIsProfiled) {
    Profiler_StartDump(nullptr, 0);
    {
        ProfilerFrame tick;
        EXPECT_FALSE(g_ProfilerActive);
    }
    // The result is the previous state: false here, true at the call below. Switching off takes
    // effect at once, without waiting for a frame.
    EXPECT_FALSE(Profiler_SetEnabled(true));
    {
        ProfilerFrame tick;
        EXPECT_TRUE(g_ProfilerActive);
    }
    EXPECT_TRUE(Profiler_SetEnabled(false));
    EXPECT_FALSE(g_ProfilerActive);
}

TEST_F(Profiler, ARunnerWithProfileDumpWritesTheReportOfItsFrames) {
    DataFileWriter w;
    w.Header().gameName = "ProfiledGame";
    w.Header().gameSpeed = 30.0f;
    w.Header().roomOrder = {0};
    w.SetVariableCounts({1, 2, 0});
    w.AddVariable({"points", -5, 0, {}});
    w.AddFunction({"@@Global@@", {}});
    ObjectRecord ender;
    ender.name = "obj_end";
    ender.events = {{3, 0, 0}};
    w.AddObject(ender);
    RoomRecord room;
    room.name = "rm_only";
    room.format = 1;
    RoomInstance placed;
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
    // The folder inside the save area carries the game name set in the header above.
    const std::string file = folder + "/xdg/ProfiledGame/profile.txt";
    EXPECT_NE(run.output.find("Dumping profile data to " + file + "\n"), std::string::npos)
        << run.output;
    const Report r = ParseReport(file);
    ASSERT_TRUE(r.valid) << run.output;
    EXPECT_EQ(r.title, folder + "/game.win (Linux)");
    // More frames may be counted than frame bodies ran, so the checks below multiply back: with 4
    // frames and 3 Step calls the line holds 0.75, and 0.75 * 4 = 3.
    EXPECT_GE(r.frames, 3);
    ASSERT_EQ(r.lines.count("lfc_Object_obj_end_Step_0"), 1u);
    ASSERT_EQ(r.lines.count("[DoAStep]"), 1u);
    // The Step event ran once in each of three frame bodies.
    EXPECT_DOUBLE_EQ(r.lines.at("lfc_Object_obj_end_Step_0").callsPerFrame * r.frames, 3.0);
    EXPECT_DOUBLE_EQ(r.lines.at("[DoAStep]").callsPerFrame * r.frames, 3.0);
    EXPECT_EQ(r.order.front(), "[DoAStep]");
}

} // namespace
