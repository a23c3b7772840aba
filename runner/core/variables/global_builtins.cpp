// The string helpers of the global built-in variable rows.
#include "runner/core/variables/global_builtins.h"

#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"

// Fills values with strings, either by copying text or by sharing a counted record, and stores a
// value's record into a holder. Sharing raises the record's count once for each new place that
// points to it.
void GlobalBuiltin_String(RValue* out, const char* text) {
    RValue_SetString(out, text ? text : "");
}

void GlobalBuiltin_SharedString(RValue* out, CountedString* record) {
    if (!record) {
        GlobalBuiltin_String(out, "");
        return;
    }
    RValue_Free(out);
    ++record->count;
    out->pRefString = record;
    out->flags = 0;
    out->kind = VALUE_STRING;
}

void GlobalBuiltin_ShareString(CountedString** holder, const RValue* value) {
    if (value->Kind() != VALUE_STRING || !value->pRefString) return;
    CountedString* record = value->pRefString;
    // The count is raised before the old record is released. If the holder already has this record
    // with count 1, it goes to 2 and back to 1 instead of reaching zero.
    ++record->count;
    if (*holder) CountedString_Release(*holder);
    *holder = record;
}
