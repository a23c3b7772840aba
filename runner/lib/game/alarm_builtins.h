// The alarm built-ins of the miscellaneous group.
#pragma once

// Adds alarm_set and alarm_get.
void AlarmBuiltins_AddRows();
