// Value copies and releases: strings counted, arrays counted for copy-on-write, objects
// collected; every stored array or object passes the write barrier.
#include "runner/core/values/rvalue_copy.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_array_thing.h"
#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"

#include <cstring>

namespace {

// Creates, copies and releases values in place. The Init functions write over whatever is there,
// so they suit fresh or already released values, while RValue_SetReal, RValue_SetFloat,
// RValue_SetRef and RValue_SetUndefined run RValue_Free first. Copies set kind and flags, then
// hand counted payloads to RValue_CopyRefcounted, which takes the reference that RValue_FreeHeld
// later drops. Array counts and owner stamps depend on the shared g_ArrayCopyOnWrite and
// g_ArrayOwnerStamp.
constexpr uint32_t kAssetTypeInstance = 14;
constexpr uint32_t kRefTagAsset = 0x01000000u;
constexpr uint32_t kRefTagInstance = 0x04000001u;

} // namespace

void RValue_InitUnset(RValue* value) {
    value->v64 = 0;
    value->kind = VALUE_UNSET;
}

void RValue_InitUndefined(RValue* value) {
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

void RValue_SetUndefined(RValue* value) {
    RValue_Free(value);
    RValue_InitUndefined(value);
}

void RValue_InitReal(RValue* value, int32_t number) {
    value->val = number;
    value->kind = VALUE_REAL;
}

void RValue_InitBool(RValue* value, uint8_t b) {
    value->val = b;
    value->kind = VALUE_BOOL;
}

void RValue_SetReal(RValue* value, int32_t number) {
    RValue_Free(value);
    value->val = number;
    value->kind = VALUE_REAL;
}

void RValue_SetFloat(RValue* value, float number) {
    RValue_Free(value);
    value->val = number;
    value->kind = VALUE_REAL;
}

// Unlike RValue_SetReal, the old payload is overwritten without a release and no write barrier
// runs, so the value must hold nothing that still needs dropping.
void RValue_SetObject(RValue* value, VVObjectBase* object) {
    value->pObj = object;
    value->kind = VALUE_OBJECT;
}

void RValue_SetRef(RValue* value, uint32_t tag, int32_t index) {
    RValue_Free(value);
    // The index goes through uint32_t so that a negative one does not sign-extend over the tag: -1
    // fills just the low word, as 0xFFFFFFFF.
    value->v64 = static_cast<int64_t>((uint64_t{tag} << 32) | static_cast<uint32_t>(index));
    value->flags = 0;
    value->kind = VALUE_REF;
}

// Id 0x03000007 has type 3, so the tag is 0x01000003, the index 7 and the payload
// 0x0100000300000007. Id 0x0E000005 has type 14 and gets the instance tag with index 5.
void RValue_MakeAssetRef(RValue* value, int32_t assetId) {
    uint32_t type = static_cast<uint32_t>(assetId) >> 24;
    uint32_t tag = type == kAssetTypeInstance ? kRefTagInstance : (kRefTagAsset | type);
    uint32_t index = static_cast<uint32_t>(assetId) & 0x00FFFFFFu;
    value->v64 = static_cast<int64_t>((uint64_t{tag} << 32) | index);
    value->kind = VALUE_REF;
}

VVObjectBase* RValue_AsObject(const RValue* value) {
    return value->Kind() == VALUE_OBJECT ? value->pObj : nullptr;
}

// Writes the payload alone: the caller sets kind and flags, and must have released the
// destination's old payload.
void RValue_CopyRefcounted(RValue* destination, const RValue* source) {
    switch (source->Kind()) {
    case VALUE_STRING:
        if (source->pRefString) ++source->pRefString->count;
        destination->pRefString = source->pRefString;
        break;
    case VALUE_ARRAY: {
        RValueArray* array = source->pRefArray;
        destination->pRefArray = array;
        if (!array) break;
        if (g_ArrayCopyOnWrite) {
            ++array->refCount;
            // A stamp of 0 means no owner yet; the first counted copy or release claims the array,
            // and later ones leave the stamp alone.
            if (array->ownerStamp == 0) array->ownerStamp = g_ArrayOwnerStamp;
        }
        GC_WriteBarrier(GCOwner_Top(), array->owner);
        break;
    }
    case VALUE_OBJECT:
        destination->pObj = source->pObj;
        if (source->pObj) GC_WriteBarrier(GCOwner_Top(), source->pObj);
        break;
    default:
        destination->v64 = source->v64;
        break;
    }
}

void RValue_Copy(RValue* destination, const RValue* source) {
    destination->kind = source->kind;
    destination->flags = source->flags;
    if (RValue_IsRefcounted(source->kind))
        RValue_CopyRefcounted(destination, source);
    else
        destination->v64 = source->v64;
}

RValue* RValue_CopyTo(RValue* destination, const RValue* source) {
    RValue_Copy(destination, source);
    return destination;
}

void RValue_CopyInto(RValue* destination, const RValue* source) {
    std::memset(static_cast<void*>(destination), 0, sizeof(RValue));
    RValue_Copy(destination, source);
}

// The kind stays as it was, and an array value keeps its pointer. Releasing the same array value
// twice would lower the count twice, so give the value a new kind or payload afterwards.
void RValue_FreeHeld(RValue* value) {
    switch (value->Kind()) {
    case VALUE_STRING:
        CountedString_Release(value->pRefString);
        value->pRefString = nullptr;
        break;
    case VALUE_ARRAY:
        if (g_ArrayCopyOnWrite && value->pRefArray) {
            --value->pRefArray->refCount;
            if (value->pRefArray->ownerStamp == 0) value->pRefArray->ownerStamp = g_ArrayOwnerStamp;
        }
        break;
    case VALUE_PTR:
        if ((value->flags & RVALUE_FLAG_OWNS_PTR) && value->ptr) {
            delete static_cast<CInstanceBase*>(value->ptr);
            value->ptr = nullptr;
        }
        break;
    default:
        break;
    }
}

void RValue_FreeIfRefcounted(RValue* value) {
    if (RValue_IsRefcounted(value->kind)) RValue_Free(value);
}

RValue& RValue::operator=(const RValue& right) {
    if (this == &right) return *this;
    RValue aside;
    // The bytes are set aside before the old payload is released, so the copy no longer depends on
    // right. This takes no reference; RValue_CopyRefcounted takes it below.
    std::memcpy(static_cast<void*>(&aside), &right, sizeof(RValue));
    RValue_FreeIfRefcounted(this);
    kind = aside.kind;
    flags = aside.flags;
    if (RValue_IsRefcounted(aside.kind))
        RValue_CopyRefcounted(this, &aside);
    else
        v64 = aside.v64;
    return *this;
}
