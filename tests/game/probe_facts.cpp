// Running a game probe scenario and reading its printed facts.
#include "tests/game/probe_facts.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/game/game_recording.h"

ProbeFacts Probe_ReadFacts(const std::vector<std::string>& lines) {
    ProbeFacts facts;
    for (const std::string& line : lines) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        facts[line.substr(0, space)].push_back(line.substr(space + 1));
    }
    return facts;
}

// The divisor of each side of the render targets of a small picture.
constexpr const char* kSmallPictureScale = "16";

E2ERun Probe_RunWith(const std::string& scenario, const std::string& folder,
                     const std::vector<std::string>& arguments, ProbePicture picture) {
    setenv("GAME_PROBE", scenario.c_str(), 1);
    setenv("GAME_PROBE_FRAME_CLOCK", "1", 1);
    // A small picture is drawn by the software renderer on the game's own thread: its threads
    // would wake for nothing, and one that finishes a tiny draw while the game is already asking
    // whether it is done can still be signalling when the game frees the driver's fence.
    const bool ownThread = picture == ProbePicture::Small && !getenv("LP_NUM_THREADS");
    if (picture == ProbePicture::Small) setenv("GAME_PROBE_TARGET_SCALE", kSmallPictureScale, 1);
    if (ownThread) setenv("LP_NUM_THREADS", "0", 1);
    E2ERun run = E2E_Run(GAME_PROBE_EXECUTABLE, folder, arguments);
    for (const char* name : {"GAME_PROBE", "GAME_PROBE_FRAME_CLOCK", "GAME_PROBE_TARGET_SCALE"})
        unsetenv(name);
    if (ownThread) unsetenv("LP_NUM_THREADS");
    return run;
}

E2ERun Probe_Run(const std::string& scenario, const std::string& folder, ProbePicture picture) {
    return Probe_RunWith(scenario, folder, {"-game", GAME_DATA_FILE}, picture);
}

E2ERun Probe_RunRecorded(const std::string& scenario, const std::string& folder,
                         const std::string& recording, ProbePicture picture) {
    return Probe_RunWith(scenario, folder, {"-game", GAME_DATA_FILE, "-playback", recording},
                         picture);
}

E2ERun Probe_RunOnFrames(const std::string& scenario, const std::string& folder,
                         ProbePicture picture) {
    // One frame without input, which stays once the playback runs out. A failure to write it is
    // told by the run: called in a suite's set-up, a failed check would only skip the tests.
    const std::string path = folder + "/no_input.rec";
    if (!CGameRecording(1).Write(path)) return {-1, "cannot write " + path};
    return Probe_RunRecorded(scenario, folder, path, picture);
}

void Probe_ExpectClean(const E2ERun& run, std::initializer_list<const char*> bad) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* text : bad)
        EXPECT_EQ(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
}
