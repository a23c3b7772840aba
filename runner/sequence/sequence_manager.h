// The tables of sequences and of sequence instances: a handle is its slot; a new entry takes
// the first free slot, the slots doubling when full. A registered entry is kept alive by the
// global object container until it leaves its table.
#pragma once

#include <cstdint>
#include <vector>

class CSequence;
class CSequenceInstance;

CSequence* SequenceManager_CreateSequence();
CSequenceInstance* SequenceManager_CreateInstance();
// Null for a number outside the slots or an empty slot.
CSequence* SequenceManager_GetSequence(int32_t index);
CSequenceInstance* SequenceManager_GetInstance(int32_t id);
bool SequenceManager_ContainsSequence(const CSequence* sequence);
int32_t SequenceManager_SequenceCapacity();
// Empties the slot and lets the collector have the sequence.
void SequenceManager_DestroySequence(CSequence* sequence);
// Releases the instance's track instances, emitters and particle systems, then empties its slot.
void SequenceManager_DestroyInstance(CSequenceInstance* instance);
// Both tables emptied and forgotten (the end of a game).
void SequenceManager_Clear();

bool Sequence_Exists(int32_t index);
// The index of the first sequence, in slot order, named exactly so; -1 when none.
int32_t Sequence_Find(const char* name);
const char* Sequence_GetName(int32_t index);
void Sequence_GetAllIds(std::vector<int32_t>* ids);
