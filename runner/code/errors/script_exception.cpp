// VVLFCException: the struct that describes a script error and the native exception around it.
#include "runner/code/errors/script_exception.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/owner_scope.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_property.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"

#include <cstring>

namespace {

// Builds the struct that describes a script error and carries thrown values through native code.
// VVLFCException_Create fills a new object with the error's members and gives it a prototype of
// its own, VVLFCException holds a counted copy of whatever was thrown, and VVLFCException_Is knows
// the struct by its class name.
constexpr uint32_t kMemberAttributes = MEMBER_ATTRIBUTES;
constexpr uint32_t kMethodAttributes = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;

// The prototype of one exception struct: "[[VVLFCException]]" with a toString.
VVObjectBase* NewExceptionPrototype() {
    VVObjectBase* p = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_PROTOTYPE, false);
    p->className = "[[VVLFCException]]";
    p->flags |= OBJECT_FLAG_EXTENSIBLE;
    JS_SetDefaultHooks(p);
    p->AddObject("toString", JS_CreateBuiltinFunction(Struct_DefaultToString, 0, false),
                 kMethodAttributes);
    return p;
}

} // namespace

VVLFCException::VVLFCException(const RValue* thrown) {
    RValue_CopyInto(&value, thrown);
}

// The language may copy an exception while it is thrown, and each copy frees its value in the
// destructor, so each needs a count of its own.
VVLFCException::VVLFCException(const VVLFCException& other) {
    RValue_CopyInto(&value, &other.value);
}

VVLFCException::~VVLFCException() {
    RValue_Free(&value);
}

void VVLFCException_Create(RValue* result, const char* message, const char* longMessage,
                           const char* script, int32_t line, char** stackTexts, int32_t count) {
    JS_CreateObject(result);
    VVObjectBase* e = result->pObj;
    COwnerScope owner(e);
    e->className = "VVLFCException";
    e->prototype = NewExceptionPrototype();
    // The prototype is stored straight into the field, so the collector has to be told of the new
    // reference by hand.
    GC_WriteBarrier(e, e->prototype);
    e->AddString("message", message, kMemberAttributes);
    e->AddString("longMessage", longMessage, kMemberAttributes);
    e->AddString("script", script, kMemberAttributes);
    e->AddReal("line", line, kMemberAttributes);

    RValue stack{};
    RValueArray* array = Array_MakeNew(&stack);
    // A count of 0 or less gives an empty array, and the loop below does not run.
    Array_SetLength(array, count > 0 ? count : 0);
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue_InitString(array->Item(i), stackTexts[i]);
        // The text has been copied into the element, so its block is released here. The caller
        // must not use the texts again; the stackTexts array itself is not freed.
        MM_FREE(stackTexts[i]);
    }
    e->AddRValue("stacktrace", &stack, kMemberAttributes);
    RValue_Free(&stack);
}

bool VVLFCException_Is(const RValue* value) {
    // The kind is tested first because pObj has meaning only for objects, and className may be
    // null, which strcmp does not accept.
    return value->Kind() == VALUE_OBJECT && value->pObj && value->pObj->className &&
           std::strcmp(value->pObj->className, "VVLFCException") == 0;
}
