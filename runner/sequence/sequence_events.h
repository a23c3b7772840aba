// The sequences' part in the frame: their event scripts, the message and moment keys the head
// crosses (queued during the update, delivered after it), and the binding of the functions the
// data file names.
#pragma once

#include <cstdint>

class CRoom;
class CSequence;
class CSequenceInstance;

// Binds the event scripts and moment functions of every sequence and puts the curves that
// tracks own into the curve table; once, after every chunk is read.
bool Sequence_Prepare();
// Runs the event scripts of the room's sequences for an event: type 3 with Step subtype 1
// (begin step), 0 (step) or 2 (end step), or type 7 with an asynchronous subtype.
void Sequence_RunEventScripts(CRoom* room, int32_t type, int32_t subtype);
// Advances and evaluates every sequence element of the room, then delivers the messages and
// moments the heads crossed.
void Sequences_UpdateAll(CRoom* room);
// One event script of the instance's sequence: Create (0), Destroy (1), CleanUp (12).
void Sequence_CallEventScript(CSequenceInstance* instance, int32_t type, int32_t subtype);
// Queue the keys the head crossed this step.
void Sequence_QueueMessageEvents(CSequenceInstance* instance, CSequence* sequence,
                                 int32_t elementId, float fps);
void Sequence_QueueMomentEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId,
                                float fps);
void Sequence_ClearPendingEvents();
// Each queued message as a broadcast-message event, with its event_data map.
void Sequence_PostSequenceEvents();
// Calls the queued moments' functions with the sequence instance as self.
void Sequence_RunMomentEvents();
// Queues, as sprite events with the id, the message keys of a sprite's own sequence that a step
// of the given speed factor and direction crossed from one head to another.
void Sequence_QueueEventKeys(CSequence* sequence, int32_t id, float fps, float speedFactor,
                             float direction, float from, float to);
// Delivers the queued sprite-sequence events and empties the queue.
void Sequence_PostSpriteEvents();
