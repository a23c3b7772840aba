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

// What a run draws. Small: render targets are kept at a sixteenth of their size each way, which the
// game never sees (it asks for and is told every size as before, and plays the same), for runs
// whose picture nothing reads back. Full: the whole picture, for runs that read pixels.
enum class ProbePicture { Small, Full };

// Runs the game probe on the game's data file in the folder, with GAME_PROBE naming the
// scenario for the child only. The game's clock follows its frames, which run back to back:
// world loading and generation take the same frames on any machine, however busy.
E2ERun Probe_Run(const std::string& scenario, const std::string& folder,
                 ProbePicture picture = ProbePicture::Small);
// The same, with the game's input played back from the recording (CGameRecording) at that path.
E2ERun Probe_RunRecorded(const std::string& scenario, const std::string& folder,
                         const std::string& recording, ProbePicture picture = ProbePicture::Small);
// The same with the runner's arguments given whole (another data file, other switches).
E2ERun Probe_RunWith(const std::string& scenario, const std::string& folder,
                     const std::vector<std::string>& arguments,
                     ProbePicture picture = ProbePicture::Small);
// The same under the playback of a recording without input (the mouse at the window's corner,
// no key held but those the game presses itself).
E2ERun Probe_RunOnFrames(const std::string& scenario, const std::string& folder,
                         ProbePicture picture = ProbePicture::Small);
// The run ended with exit code 0 and its output holds none of the texts.
void Probe_ExpectClean(const E2ERun& run, std::initializer_list<const char*> bad);
