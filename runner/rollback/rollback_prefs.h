// Player preferences: any script value encoded into a record of at most 800 bytes, and back.
#pragma once

#include "runner/rollback/rollback_state.h"

// False, with the record left empty, when the encoding exceeds the record.
bool Rollback_EncodePrefs(const RValue* value, RollbackPrefsRecord* record);
void Rollback_DecodePrefs(const RollbackPrefsRecord& record, RValue* out);
