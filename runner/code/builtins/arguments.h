// The argument readers of built-in functions: typed reads of args[position] with the errors
// that name the current built-in. After a reported error each gives its fallback value.
#pragma once

#include <cstdint>

struct RValue;
struct RValueArray;
class VVObjectBase;

// number > 0.5; ptr and object not null; int32, ref, int64 > 0; bool not 0; undefined false.
bool Arg_GetBool(RValue* args, int32_t position);
// number, bool, integer kinds; a string starting with a digit and an object are converted.
double Arg_GetReal(RValue* args, int32_t position);
// As Arg_GetReal; a string starting with "-" and a digit is converted too.
float Arg_GetFloat(RValue* args, int32_t position);
// Reals truncated, integer kinds by their low 32 bits.
int32_t Arg_GetInt32(RValue* args, int32_t position);
// As Arg_GetInt32; a negative real gives its 32-bit two's complement.
uint32_t Arg_GetUInt32(RValue* args, int32_t position);
// Reals truncated, int32 and ref widened with sign.
int64_t Arg_GetInt64(RValue* args, int32_t position);
// A string's text ("" for a null string); most other kinds written as text into the string
// nursery. Valid until the next frame starts; "" after an error.
const char* Arg_GetString(RValue* args, int32_t position);
// A ptr value's pointer; null after an error.
void* Arg_GetPointer(RValue* args, int32_t position);
// Reals truncated, ptr and int64 as they are, int32 and ref widened; -1 after an error.
int64_t Arg_GetPointerOrInt(RValue* args, int32_t position);
// An object that is not an instance; null after an error.
VVObjectBase* Arg_GetStruct(RValue* args, int32_t position);
// The array record; an immutable array is refused when asked. Errors count from 0.
RValueArray* Arg_GetArray(RValue* args, int32_t position, bool refuseImmutable);
// A method as it is, or a function index made into a new method (in the string nursery);
// null after an error. Errors count from 0.
RValue* Arg_GetMethod(RValue* args, int32_t position, VVObjectBase* self, VVObjectBase* other);

// The index of a ref of that tag; -1 for a ref of another tag, undefined or an object (with an
// error unless quiet); other kinds are read with Arg_GetInt32.
int32_t Arg_GetRefIndex(RValue* args, int32_t position, uint32_t tag, bool quiet);
// Arg_GetRefIndex, then unless skipped a check of the index against [0, limit) and, when a
// table is given, its slot; the index either way.
int32_t Arg_GetHandle(RValue* args, int32_t position, uint32_t tag, int32_t limit,
                      void* const* slots, bool skipCheck, bool quiet);
// As Arg_GetHandle with a validator deciding which indices are live.
int32_t Arg_GetHandleValidated(RValue* args, int32_t position, uint32_t tag,
                               bool (*validator)(int32_t index), bool skipCheck, bool quiet);

// Reports unless self is an instance; true when it is.
bool Builtin_RequireInstance(VVObjectBase* self);
