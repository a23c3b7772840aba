// The helpers the global built-in variable rows share and the ref tags they hand out.
#pragma once

#include <cstdint>

#include "runner/core/instances/instance_builtins.h"

struct CountedString;

// Ref tags the global rows hand out.
constexpr uint32_t GLOBAL_REF_ROOM = 0x01000003;
constexpr uint32_t GLOBAL_REF_SURFACE = 0x08000004;

// The out value becomes a string holding a copy of the text (null: the empty text).
void GlobalBuiltin_String(RValue* out, const char* text);
// The out value becomes a string sharing the record (its count raised); null gives "".
void GlobalBuiltin_SharedString(RValue* out, CountedString* record);
// For the setters that share a string value's record: the record stored in the holder (count
// raised, the old one released). Values that are not strings leave the holder as it is.
void GlobalBuiltin_ShareString(CountedString** holder, const RValue* value);
