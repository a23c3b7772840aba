// Encoding and decoding of player preferences with the state's value format.
#include "runner/rollback/rollback_prefs.h"

#include <cstring>

#include "runner/core/values/rvalue_copy.h"
#include "runner/rollback/state_serializer.h"

bool Rollback_EncodePrefs(const RValue* value, RollbackPrefsRecord* record) {
    *record = RollbackPrefsRecord{};
    CStateWriter out;
    RollbackSerializer serializer({});
    serializer.WriteRValue(out, nullptr, value);
    if (out.Size() > ROLLBACK_PREFS_MAX) return false;
    record->size = uint32_t(out.Size());
    std::memcpy(record->data, out.bytes.data(), out.Size());
    record->present = true;
    return true;
}

void Rollback_DecodePrefs(const RollbackPrefsRecord& record, RValue* out) {
    CStateReader in(record.data, record.size);
    // A curve in the preferences is the script's value, not a slot of the curve table.
    RollbackDeserializer reader({}, true);
    RValue value{};
    reader.ReadRValue(in, nullptr, nullptr, &value);
    RValue_Free(out);
    RValue_CopyInto(out, &value);
    RValue_Free(&value);
}
