// Reading and writing variables of one object and of the global object by slot id.
#pragma once

#include <cstdint>

class CInstance;
class VVObjectBase;
struct RValue;

// The object holding the variable being read (null outside a read).
extern VVObjectBase* CurrentVariableOwner;

// Sets CurrentVariableOwner for the life of the scope, also when an error unwinds it.
class CVariableOwnerScope {
  public:
    explicit CVariableOwnerScope(VVObjectBase* owner) : m_saved(CurrentVariableOwner) {
        CurrentVariableOwner = owner;
    }
    ~CVariableOwnerScope() { CurrentVariableOwner = m_saved; }
    CVariableOwnerScope(const CVariableOwnerScope&) = delete;
    CVariableOwnerScope& operator=(const CVariableOwnerScope&) = delete;

  private:
    VVObjectBase* m_saved;
};
// Set when a read through a target number found no instance.
extern bool VariableInstanceNotFound;

// Reads one object's variable, along its prototype chain; with prepare a missing variable is
// created holding a new array. False (out unset) when the variable does not exist.
bool Variable_GetFromObject(VVObjectBase* object, int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare,
                            bool grow);
// Writes one object's variable (an instance's built-ins through their setters).
bool Variable_SetOnObject(VVObjectBase* object, int32_t slotId, int32_t arrayIndex, const RValue* value);
// The object's own cell of a variable that is not a built-in, whose read is a copy of the cell
// (it holds no property object); null otherwise.
RValue* Variable_CopiedOwnCell(VVObjectBase* object, int32_t slotId);
// The object's own cell of a variable that is not a built-in and holds no counted value (no
// string, array, object or accessor), so that reading it is a plain copy; null otherwise.
RValue* Variable_PlainOwnCell(VVObjectBase* object, int32_t slotId);
// Writes a value that holds no counted value into such a cell, as Variable_SetOnObject would;
// false, with nothing written, where the full write must run instead.
bool Variable_SetPlainOwn(VVObjectBase* object, int32_t slotId, const RValue* value);
// The instance a read through the target value finds when the value is a reference, an integer
// or a real naming an instance id (100000 and above) or an object index (its first live
// instance); null for any other target and when it names no usable instance.
CInstance* Variable_ReadInstance(const RValue* target);
// Reads through a target number: -3 the first live instance of the current room, 0 to 99999 an
// object's first live instance, 100000 and above an instance id. False, with
// VariableInstanceNotFound set, when no instance is found.
bool Variable_GetFromInstances(int32_t target, int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare,
                               bool grow);
// Variable_Get's read through a target number: -5 the global object, -4 undefined; an object
// or id without a live instance succeeds and leaves out untouched.
bool Variable_GetFromTargetIndex(int32_t target, int32_t slotId, int32_t arrayIndex, RValue* out,
                                 bool prepare, bool grow);
// The read of compiled code: an object target reads that object, any other is a target number;
// a failed read is reported.
bool Variable_Get(const RValue* target, int32_t slotId, int32_t arrayIndex, RValue* out,
                  bool prepare, bool grow);
// Writes every live instance the target number names through Variable_SetOnObject, reporting
// when there is none; the result of the last write.
bool Variable_SetOnInstances(int32_t target, int32_t slotId, int32_t arrayIndex,
                             const RValue* value);
// Writes the own variable of every live instance the target number names, without built-ins
// and without reports; false for a negative target other than -3.
bool Variable_SetOnTargetIndex(int32_t target, int32_t slotId, int32_t arrayIndex,
                               const RValue* value);
// The write of compiled code: an object target writes that object, any other a target number.
void Variable_Set(const RValue* target, int32_t slotId, int32_t arrayIndex, const RValue* value);
// A number-like target writes through Variable_SetOnInstances, an object target that object;
// false for any other kind.
bool Variable_SetOnTarget(const RValue* target, int32_t slotId, int32_t arrayIndex,
                          const RValue* value);
// The first live instance of the object (its descendants included), else the instance of that
// id; reports and returns null when there is neither. An instance of the object in the pending
// object-change list is preferred to the list's first, and one in the pending activation list
// to both.
CInstance* Instance_FindFirstOfObject(int32_t objectIndex);
// For error texts, the name of what a target number designates: an instance's object name,
// "accessor", "function", or a class name ("struct" for plain structs); "<unknown_object>",
// with VariableInstanceNotFound set, when it designates nothing.
const char* Variable_GetTargetTypeName(VVObjectBase* self, VVObjectBase* other, int32_t target,
                                       int32_t slotId);
bool Variable_Global_Get(int32_t slotId, int32_t arrayIndex, RValue* out, bool prepare, bool grow);
void Variable_Global_Set(int32_t slotId, int32_t arrayIndex, const RValue* value);
