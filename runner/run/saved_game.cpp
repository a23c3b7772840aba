// Saved games: snapshots cannot be read yet, so a queued load is refused with a warning.
#include "runner/run/saved_game.h"

#include "runner/core/console.h"

std::string Game_PendingLoadName;

bool Game_QueueLoad(const char* name) {
    if (!name) {
        RunnerConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    RunnerConsole->Output("WARNING: Game load failed, %s cannot be loaded: saved games are not "
                          "supported\n",
                          name);
    return false;
}
