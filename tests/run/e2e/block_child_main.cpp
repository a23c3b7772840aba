// The game a game_change test starts: it takes the shared runner block over, writes what it
// found to "handover.txt" in its working folder, and counts its first frame in the block.
#include "runner/lib/system/shared_runner_block.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    SharedRunnerBlock_Init();
    SharedRunnerBlock& block = SharedRunnerBlock_Get();
    FILE* out = std::fopen("handover.txt", "w");
    if (!out) return 2;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "[%s]", argv[i]);
    std::fprintf(out, "\ninherited %d variable %s\n", SharedRunnerBlock_Inherited() ? 1 : 0,
                 std::getenv(kRunnerBlockVariable) ? "set" : "gone");
    const SharedWindowPlacement& p = block.placement;
    std::fprintf(out,
                 "client %d x %d at %d, %d; outer %d x %d; placement %u %u %u %d %d %d %d %d %d "
                 "%d %d\n",
                 block.clientWidth, block.clientHeight, block.x, block.y, block.outerWidth,
                 block.outerHeight, p.length, p.flags, p.showCommand, p.minX, p.minY, p.maxX,
                 p.maxY, p.left, p.top, p.right, p.bottom);
    std::fclose(out);
    ++block.presentedCount;
    return 0;
}
