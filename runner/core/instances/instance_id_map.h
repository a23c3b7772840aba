// The instance-by-id table shared by the whole runner: ids to instances, 512 buckets.
#pragma once

#include <cstdint>

#include "runner/core/util/linked_hash.h"

class CInstance;

using InstanceIdMap = CLinkedHash<CInstance>;

// The table, made on first use.
InstanceIdMap& Instance_IdMap();
// Null for a negative id or an id without an instance.
CInstance* Instance_FindById(int32_t id);
// Enters the instance under its id at the tail of its bucket.
void Instance_IdMapAdd(CInstance* instance);
// Takes out the first entry with the id; the instance itself stays.
void Instance_IdMapRemove(int32_t id);
// Shut-down: deletes every instance the table holds and empties it.
void Instance_FreeAll();
