// The curve table: the slots that curve handles name. A registered curve is kept alive by the
// global object container until it leaves the table.
#pragma once

#include <cstdint>
#include <vector>

class CAnimCurve;

// A new curve in the first empty slot (the slots double when full, 0 becoming 1).
CAnimCurve* AnimCurveManager_Add();
// A new curve in the given empty slot, the slots doubled until it exists.
CAnimCurve* AnimCurveManager_AddAt(int32_t slot);
// The slot's curve; null for an index outside the slots or an empty slot.
CAnimCurve* AnimCurveManager_Get(int32_t index);
// Empties the slot that holds the curve and lets the collector have it; nothing when no slot does.
void AnimCurveManager_Remove(CAnimCurve* curve);
bool AnimCurveManager_Contains(const CAnimCurve* curve);
// The number of slots, the limit of curve handles.
int32_t AnimCurveManager_Capacity();
// Empties every slot and forgets the slots (a new game).
void AnimCurveManager_Clear();

bool AnimCurve_Exists(int32_t index);
// The index of the first curve, in slot order, named exactly so; -1 when none.
int32_t AnimCurve_Find(const char* name);
// The curve's name; null for a missing curve or a curve without a name.
const char* AnimCurve_GetName(int32_t index);
// Appends the slot of every curve in ascending order.
void AnimCurve_GetAllIds(std::vector<int32_t>* ids);
