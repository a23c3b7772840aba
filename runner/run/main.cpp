// Entry point of the runner.
#include "runner/core/console.h"

int main() {
    RunnerConsole->Output("runner: the game loader is not built yet; the runtime core is.\n");
    return 1;
}
