// The MD5, SHA-1 and base64 built-ins.
#pragma once

// Adds their rows to the built-in table.
void DigestBuiltins_AddRows();
