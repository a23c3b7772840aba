// Runner-wide flags of the rollback multiplayer session that other subsystems read.
#pragma once

// While set, scripts may not reseed the random generator.
extern bool RandomSeedReadOnly;
// Set while a rollback game runs.
extern bool Rollback_GameRunning;
