// The sequences' part in the frame: their event scripts, the per-step update of sequence
// elements and the queued sprite-sequence events.
#pragma once

#include <cstdint>

class CRoom;

// Runs the event scripts of the room's sequences for an event: type 3 with Step subtype 1
// (begin step), 0 (step) or 2 (end step), or type 7 with an asynchronous subtype.
void Sequence_RunEventScripts(CRoom* room, int32_t type, int32_t subtype);
// Advances every sequence element of the room by one step.
void Sequences_UpdateAll(CRoom* room);
// Delivers the queued sprite-sequence events and empties the queue.
void Sequence_PostSpriteEvents();
