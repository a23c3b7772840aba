// Running a game probe scenario and reading the facts it printed ("game: NAME VALUE" lines), by
// name, in order.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/run/e2e/e2e_process.h"

using ProbeFacts = std::map<std::string, std::vector<std::string>>;

// The lines of E2E_GameLines split at their first space; lines without a value are skipped.
ProbeFacts Probe_ReadFacts(const std::vector<std::string>& lines);

// Runs the game probe on the game's data file in the folder, with GAME_PROBE naming the
// scenario for the child only.
E2ERun Probe_Run(const std::string& scenario, const std::string& folder);
// The same, with the game's input played back from the recording (CGameRecording) at that path.
E2ERun Probe_RunRecorded(const std::string& scenario, const std::string& folder,
                         const std::string& recording);
// The same under the playback of a recording without input, so that the game's clock follows
// its frames: world loading and generation then take the same frames on any machine.
E2ERun Probe_RunOnFrames(const std::string& scenario, const std::string& folder);
// The run ended with exit code 0 and its output holds none of the texts.
void Probe_ExpectClean(const E2ERun& run, std::initializer_list<const char*> bad);
