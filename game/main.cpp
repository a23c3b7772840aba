// Entry point of the runner with the game linked in: the runner starts with the game's link
// record, which CodeLink_Fill (game/link/game_link.cpp) fills.
#include "runner/code/compiled/code_link.h"
#include "runner/run/startup/runner_entry.h"

int main(int argc, char** argv) {
    return WinMain(argc, argv, CodeLink_Fill);
}
