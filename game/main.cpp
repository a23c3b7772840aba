// Entry point of the runner with the game's compiled code linked in.
#include "game/link/game_link.h"
#include "runner/run/startup/runner_entry.h"

int main(int argc, char** argv) {
    return WinMain(argc, argv, GameLink_Fill);
}
