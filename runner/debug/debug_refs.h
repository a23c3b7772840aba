// Debug references: records naming a variable of an instance, a struct or the global object, or
// an element of an array another reference holds. Scripts hold them as dbgref references (the
// table index); they live until the process ends.
#pragma once

#include <cstdint>
#include <string>

class CWeakRef;
class VVObjectBase;
struct RValue;

constexpr uint32_t DEBUG_REF_TAG = 0x04000002;
constexpr int32_t DEBUG_REF_NO_INDEX = INT32_MIN;

struct DebugRef {
    DebugRef* base = nullptr;
    DebugRef* indexRef = nullptr;
    CWeakRef* target = nullptr;
    int32_t slot = -1;
    int32_t index = DEBUG_REF_NO_INDEX;
    std::string name;
};

// A root reference to the variable (or element index, when 0 or more) of the object.
int32_t DebugRef_Create(const char* name, VVObjectBase* object, int32_t slot, int32_t index);
// A root reference whose array index is the value of reference n.
int32_t DebugRef_DeriveNamed(const char* name, VVObjectBase* object, int32_t slot, int32_t n);
// Element (value of reference n) of the array reference b holds.
int32_t DebugRef_DeriveWithIndex(int32_t b, int32_t n);
// Element index (none when negative) of what reference b holds.
int32_t DebugRef_DeriveWithKey(int32_t b, int32_t index);
// Variable slot (element index when 0 or more) of the struct or instance reference b holds.
int32_t DebugRef_DeriveWithTwoKeys(int32_t b, int32_t slot, int32_t index);

// Reads the referenced value into out (a counted copy); false when it does not resolve.
bool DebugRef_Get(int32_t ref, RValue* out);
bool DebugRef_Set(int32_t ref, const RValue* value);
// The record of a table index, or null.
const DebugRef* DebugRef_At(int32_t ref);
// The table's count (indices in use) and size (its capacity).
int32_t DebugRef_Count();
int32_t DebugRef_Capacity();
// Forgets every record (shut-down and tests; the collector owns the weak references).
void DebugRef_FreeAll();
