// The system query, URL and clipboard built-ins.
#pragma once

// The system queries and URL opening (the Vumo group).
void OsBuiltins_AddRows();
// The three clipboard built-ins (the miscellaneous group).
void ClipboardBuiltins_AddRows();
