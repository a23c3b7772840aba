// Object variable access through the object's own find-or-create operations.
#include "runner/core/objects/object_access.h"

#include "runner/core/objects/object_base.h"

RValue* VVObjectBase_GetVariable(VVObjectBase* object, int32_t slotId) {
    return object->FindOrCreateVariable(slotId);
}

RValue* VVObjectBase_GetOwnVariable(VVObjectBase* object, int32_t slotId) {
    return object->FindOrCreateOwnVariable(slotId);
}

void* Pointer_Read(void* const* address) {
    return *address;
}
