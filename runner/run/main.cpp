// Entry point of the runner.
#include "runner/core/console.h"

// Prints one message to the runner's console and returns 1, so the calling process sees failure.
int main() {
    RunnerConsole->Output("runner: the start-up sequence that loads and runs a game is not built "
                          "yet; the runtime core, the data-file loader, the command line and the "
                          "window are.\n");
    return 1;
}
