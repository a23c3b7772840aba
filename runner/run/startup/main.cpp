// Entry point of the runner: the whole run is WinMain's.
#include "runner/run/startup/runner_entry.h"

int main(int argc, char** argv) {
    // The game's compiled code is not linked in yet: the data file carries no compiled code.
    return WinMain(argc, argv, nullptr);
}
