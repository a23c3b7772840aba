// The peer workloads beside the benchmarks: the shared anchors' interpreter loops (run-peer.sh),
// and LÖVE drawing the anchors' sprites and text through this folder's own peer programs
// (tests/bench/peer/), whose loop does not sleep between frames and finishes each frame's work
// after its present. Run on the same cores and renderer threads as the benchmark itself,
// alternated with it, and read back. A peer that cannot be found or run ends the benchmark with
// a message and a non-zero exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Pins this process (and so every peer it starts) to the benchmark's cores, at most four, and
// gives the software renderer as many threads; call before the graphics device is made.
void BenchPeer_Pin();
// The anchors' script: RUNNER_PEER_SCRIPT, else shared/anchors/run-peer.sh beside the source
// tree or any folder above it; exits when there is none.
std::string BenchPeer_Script();
// Exits with a message when LÖVE is not on the path.
void BenchPeer_NeedLove();
// The lines the anchors' script prints for the arguments ("loops"); exits when the peer cannot
// run or fails.
std::vector<std::string> BenchPeer_Run(const std::string& args);

// One run of a drawing workload: milliseconds per timed frame and the frames drawn and
// presented among them.
struct CPeerFrames {
    double ms = 0;
    int32_t frames = 0;
    int32_t drawn = 0;
    int32_t presented = 0;
};
// count sprites of size x size pixels at fixed random places.
CPeerFrames BenchPeer_Sprites(int32_t count, int32_t size, int32_t frames);
// glyphs of text in lines of 100.
CPeerFrames BenchPeer_Text(int32_t glyphs, int32_t frames);
// "1,000 LÖVE sprites of 32 x 32 take N ms a frame ...": a yardstick for a frame of the game,
// whose work the peer cannot do; measured now, beside the caller.
std::string BenchPeer_Yardstick();
// "N/M" of frames drawn and presented.
std::string BenchPeer_Shown(int32_t drawn, int32_t presented);

// The best of rounds alternating ours and the peer's measures, ours first each round.
struct CBenchPair {
    double ours = 0;
    double peer = 0;
};
CBenchPair BenchPeer_Alternate(int32_t rounds, const std::function<double()>& ours,
                               const std::function<double()>& peer);
