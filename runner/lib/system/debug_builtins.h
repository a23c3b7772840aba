// The debug, overlay and collector built-ins, and the overlay's switches they set.
#pragma once

#include "runner/code/settings/debug_flags.h"

// show_debug_message and the overlay and debug_event rows (the miscellaneous group).
void DebugBuiltins_AddRows();
// The gc_ rows (the miscellaneous group).
void CollectorBuiltins_AddRows();
