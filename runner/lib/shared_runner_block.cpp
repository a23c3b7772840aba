// The shared runner block of this process.
#include "runner/lib/shared_runner_block.h"

namespace {

SharedRunnerBlock g_block;

} // namespace

void SharedRunnerBlock_Init() {
    g_block = SharedRunnerBlock();
}

SharedRunnerBlock& SharedRunnerBlock_Get() {
    return g_block;
}
