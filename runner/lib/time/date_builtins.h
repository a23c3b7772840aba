// The date-time built-ins of the miscellaneous group.
#pragma once

// Adds the 43 date built-ins, date_current_datetime to date_get_timezone.
void DateBuiltins_AddRows();
