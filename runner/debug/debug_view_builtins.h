// The debug-view built-ins and ref_create.
#pragma once

// Registers ref_create and the dbg_* rows (the miscellaneous group).
void DebugViewBuiltins_AddRows();
