// The peer workloads of the shared anchors (run-peer.sh): found from any checkout, run on the
// same cores and renderer threads as the benchmark itself, alternated with it, and read back. A
// peer that cannot be found or run ends the benchmark with a message and a non-zero exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Pins this process (and so every peer it starts) to the benchmark's cores, at most four, and
// gives the software renderer as many threads; call before the graphics device is made.
void BenchPeer_Pin();
// The peer script: RUNNER_PEER_SCRIPT, else shared/anchors/run-peer.sh beside the source tree or
// any folder above it; exits when there is none.
std::string BenchPeer_Script();
// The lines the peer prints for the arguments ("loops", "sprites 1000"), with FRAMES set when
// frames is above 0; exits when the peer cannot run or fails.
std::vector<std::string> BenchPeer_Run(const std::string& args, int32_t frames = 0);
// The peer's "ms/frame=" figure for a drawing workload ("sprites", "text") of count items.
double BenchPeer_FrameMs(const std::string& workload, int32_t count, int32_t frames);

// The best of rounds alternating ours and the peer's measures, ours first each round.
struct CBenchPair {
    double ours = 0;
    double peer = 0;
};
CBenchPair BenchPeer_Alternate(int32_t rounds, const std::function<double()>& ours,
                               const std::function<double()>& peer);
