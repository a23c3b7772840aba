// The names of value kinds as error texts show them.
#pragma once

struct RValue;

// "number", "string", ...; "method" or "struct" for objects; "unknown" outside the table.
const char* RValue_KindName(const RValue* value);
