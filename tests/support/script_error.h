// Catching the script error a call raises: thrown as a VVLFCException once the script runtime
// is up, else shown by the error display.
#pragma once

#include "runner/code/errors/script_exception.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/variables/variable_names.h"
#include "tests/support/error_capture.h"
#include "tests/support/error_text.h"

#include <string>

// A text member of a thrown exception struct ("" when missing).
inline std::string ScriptError_Member(const RValue* exception, const char* name) {
    if (exception->Kind() != VALUE_OBJECT || !exception->pObj) return "";
    int32_t id = Variable_FindSlot(name);
    const RValue* member = id < 0 ? nullptr : exception->pObj->FindOwnVar(id);
    const char* text = member ? RValue_GetText(member) : nullptr;
    return text ? text : "";
}

// Runs the call; the message of the error it raised ("" for none). The error display starts
// and ends afresh.
template <class Call> std::string ScriptError_Of(Call&& call) {
    ErrorCapture_Reset();
    std::string message;
    try {
        call();
        message = Error_GetOccurred() ? ErrorText_Message(ErrorCapture_Last()) : "";
    } catch (VVLFCException& e) {
        message = ScriptError_Member(&e.value, "message");
    }
    ErrorCapture_Reset();
    return message;
}
