// Saving and loading every managed instance of the room, reading saved instances apart from the
// room, and the check of references that a saved state cannot keep.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/rollback/state_bytes.h"

class CInstance;

// The managed instances of the current room that are neither dead nor awaiting destruction,
// in room order.
std::vector<CInstance*> Rollback_ManagedInstances();
// Writes the count and the records; the ids in save order (the instance-id table).
std::vector<int32_t> Rollback_SaveGameState(CStateWriter& out);
// Reads the count and the records into the room; a null table creates every instance anew.
bool Rollback_LoadGameState(CStateReader& in, const std::vector<int32_t>* table);
// New instances of no room read from the count and records; false when the block is malformed
// (the instances read so far are still handed back). The caller deletes them.
bool Rollback_ReadInstancesDetached(CStateReader& in, std::vector<CInstance*>* instances);
void Rollback_DeleteDetached(std::vector<CInstance*>& instances);
// Warns of references held by persistent managed instances to instances the state won't hold.
void Rollback_CheckPersistentReferences();

// The instance-id table as bytes: a count and the ids.
std::vector<uint8_t> Rollback_PackTable(const std::vector<int32_t>& ids);
std::vector<int32_t> Rollback_UnpackTable(const uint8_t* bytes, int32_t size);
