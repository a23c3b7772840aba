// The sequences' frame steps. Rooms hold no sequence elements yet and no sprite sequence
// queues events, so each step has nothing to run.
#include "runner/sequence/sequence_events.h"

void Sequence_RunEventScripts(CRoom*, int32_t, int32_t) {}

void Sequences_UpdateAll(CRoom*) {}

void Sequence_PostSpriteEvents() {}
