// The time-source manager: the three roots, the id table, the operations of the built-ins and
// the per-frame passes. Refusals are written on the runner console.
#pragma once

#include <cstdint>
#include <vector>

class CTimeSource;
struct RValue;

// Ids of the roots: 0 counts wall-clock time, 1 game time (the frame's delta_time), 2 is the
// hidden parent of call_later sources.
constexpr int32_t TIME_SOURCE_GLOBAL = 0;
constexpr int32_t TIME_SOURCE_GAME = 1;
constexpr int32_t TIME_SOURCE_CALL_LATER = 2;

// The frame tick: wall-clock microseconds since the previous frame tick, for roots 0 and 2.
void TimeSource_TickFrame(int64_t microseconds);
// The time-source stage of the update pass: hands every root's time to its tree (root 1
// receives deltaTime, in microseconds), then fires what has expired under roots 0, 2 and 1.
void TimeSource_UpdateAll(int64_t deltaTime);

// A new source under the registered parent; its id, or -1 (refusal written).
int32_t TimeSource_Create(int32_t parentId, double period, int32_t units, const RValue* callback,
                          const RValue* arguments, int64_t repetitions, int32_t expiry);
void TimeSource_Destroy(int32_t id);
void TimeSource_DestroyTree(int32_t id);
void TimeSource_Start(int32_t id);
void TimeSource_Stop(int32_t id);
void TimeSource_Pause(int32_t id);
void TimeSource_Resume(int32_t id);
void TimeSource_Reset(int32_t id);
void TimeSource_Reconfigure(int32_t id, double period, int32_t units, const RValue* callback,
                            const RValue* arguments, int64_t repetitions, int32_t expiry);
// Whether the id names a root 0 or 1 or a source made by time_source_create.
bool TimeSource_Exists(int32_t id);
// The registered source, or null with the refusal written.
CTimeSource* TimeSource_Lookup(int32_t id);
// The children of the registered source, or null with the refusal written.
const std::vector<CTimeSource*>* TimeSource_GetChildren(int32_t id);
// A one-shot (or, with loop, endless) callback under root 2; its id, or -1.
int32_t TimeSource_AddCallLater(double period, int32_t units, const RValue* callback, bool loop);
// Ends a call_later source.
void TimeSource_Cancel(int32_t id);
// Live sources made by time_source_create and call_later.
int32_t TimeSource_Count();
// Destroys every tree and starts the ids again from 3 (shut-down).
void TimeSource_FreeAll();

// For the source classes: the live count, leaving the id table, and the callback call.
void TimeSource_CountLive(int32_t change);
void TimeSource_Forget(const CTimeSource* source);
void TimeSource_RunCallback(const RValue* callback, int32_t argc, RValue** args);
