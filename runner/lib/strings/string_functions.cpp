// The string rows of the maths group, in their registration order.
#include "runner/lib/maths/maths_rows.h"
#include "runner/lib/strings/string_rows.h"

void MathStrings_AddRows() {
    StringConvert_AddRows();
    StringAccess_AddRows();
    StringSearch_AddRows();
    StringEdit_AddRows();
    StringCase_AddRows();
    StringTrim_AddRows();
    StringSplit_AddRows();
    StringJoin_AddRows();
    StringForeach_AddRows();
}
