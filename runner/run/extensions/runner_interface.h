// The runner interface handed to native extension libraries, and the start-up that hands it.
#pragma once

#include <cstdint>

struct VVRunnerInterface;

// Fills every slot (the three sprite-loading slots stay null: nothing loads sprites from the
// web yet).
void RunnerInterface_Fill(VVRunnerInterface* table);

// Slot 45: queues an asynchronous event of that kind carrying the map.
void QueueAsyncMapEvent(int32_t map, int32_t kind);

// Hands the extension loader the interface, the callbacks of RegisterCallbacks exports and the
// mapping of library names into the game's folder.
void Extension_InstallServices();
