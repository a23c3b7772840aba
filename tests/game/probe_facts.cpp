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

namespace {

E2ERun RunWith(const std::string& scenario, const std::string& folder,
               const std::vector<std::string>& arguments) {
    setenv("GAME_PROBE", scenario.c_str(), 1);
    E2ERun run = E2E_Run(GAME_PROBE_EXECUTABLE, folder, arguments);
    unsetenv("GAME_PROBE");
    return run;
}

} // namespace

E2ERun Probe_Run(const std::string& scenario, const std::string& folder) {
    return RunWith(scenario, folder, {"-game", GAME_DATA_FILE});
}

E2ERun Probe_RunRecorded(const std::string& scenario, const std::string& folder,
                         const std::string& recording) {
    return RunWith(scenario, folder, {"-game", GAME_DATA_FILE, "-playback", recording});
}

E2ERun Probe_RunOnFrames(const std::string& scenario, const std::string& folder) {
    // One frame without input, which stays once the playback runs out. A failure to write it is
    // told by the run: called in a suite's set-up, a failed check would only skip the tests.
    const std::string path = folder + "/no_input.rec";
    if (!CGameRecording(1).Write(path)) return {-1, "cannot write " + path};
    return Probe_RunRecorded(scenario, folder, path);
}

void Probe_ExpectClean(const E2ERun& run, std::initializer_list<const char*> bad) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* text : bad)
        EXPECT_EQ(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
}
