// The sequence built-ins: sequences made, destroyed, tested and found, their objects, the
// override of a running sequence's instance tracks, and new tracks, keyframes and key data.
#pragma once

#include <cstdint>
#include <vector>

class CSequence;
struct RValue;

// A sequence struct, a sequence's exact name, or a handle checked against the table's slots;
// null for an empty slot and after a reported error.
CSequence* Sequence_FromValue(RValue* args, int32_t position);
// Every object the sequence's instance tracks name, nested sequences included, each once in
// the order first met.
std::vector<int32_t> Sequence_GetObjects(CSequence* sequence);
void SequenceBuiltins_AddRows();
