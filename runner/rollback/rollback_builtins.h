// The rollback_* built-in functions and variables.
#pragma once

// The twenty rollback_* built-ins, in registration order.
void Rollback_RegisterFunctions();
// The six read-only rollback_* variables.
void Rollback_RegisterVariables();
