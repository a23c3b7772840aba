// The look-up of an object's own variable-map cell by slot id, inline for the variable reads
// of every script step: it starts from the entry where the id was last found.
#pragma once

#include <atomic>
#include <cstdint>

#include "runner/core/objects/object_base.h"
#include "runner/core/util/open_hash_map.h"

// Where each slot id was last found in a variable map, shared by slot ids of equal low bits.
// Objects made by the same code fill their maps in the same order, so one probe serves all of
// them; the map checks the hint, so a stale or shared one only costs the probe.
constexpr uint32_t VARIABLE_ENTRY_HINTS = 4096;
extern std::atomic<int32_t> g_VariableEntryHints[VARIABLE_ENTRY_HINTS];

// The object's map cell of the slot id, or null; what VVObjectBase::FindOwnVar answers.
inline RValue* VariableMap_FindCell(const VVObjectBase* object, int32_t slotId) {
    if (!object->variables) return nullptr;
    std::atomic<int32_t>& remembered =
        g_VariableEntryHints[static_cast<uint32_t>(slotId) % VARIABLE_ENTRY_HINTS];
    int32_t at = remembered.load(std::memory_order_relaxed);
    const int32_t before = at;
    RValue** cell = object->variables->FindIntAt(slotId, at);
    if (at != before) remembered.store(at, std::memory_order_relaxed);
    return cell ? *cell : nullptr;
}
