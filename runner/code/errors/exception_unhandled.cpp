// Exception_HandleUnhandled: the game's handler or the fatal report, then the process exit.
#include "runner/code/errors/exception_unhandled.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/method.h"
#include "runner/code/compiled/method_call.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/errors/err_stream_console.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/object_container.h"
#include "runner/core/objects/script_call.h"
#include "runner/core/objects/script_convert.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_names.h"

#include <cstdlib>

// Keeps the one handler a game can set for uncaught exceptions, and ends the process when such an
// exception arrives. exception_unhandled_handler checks a new handler, hands back the old one and
// stores the new one, keeping its object in the global object container while it is set.
// Exception_HandleUnhandled then either calls the stored handler through RunHandler, whose answer
// gives the exit code, or shows the text built by Report and exits with 1.
RValue g_UnhandledExceptionHandler{};

namespace {

// The handler starts undefined.
const struct HandlerStart {
    // Runs after the handler's own initialisation, since objects of one source file are
    // initialised in the order of their definition.
    HandlerStart() { g_UnhandledExceptionHandler.kind = VALUE_UNDEFINED; }
} g_handlerStart;

// Whether the handler's object joined the global object container for the handler. An object
// that was a member before (a cached method) stays one when the handler changes.
bool g_handlerContained = false;

constexpr int32_t kFailureExitCode = 1;
constexpr const char* kBanner = "##################################################################"
                                "##########################\n";

// The member of the exception struct, or null.
const RValue* Member(const RValue* exception, const char* name) {
    // A negative id means that the name has no slot. The exception must already be known to be an
    // object, as pObj is read without a check; Report tests it with VVLFCException_Is first.
    int32_t id = Variable_FindSlot(name);
    return id < 0 ? nullptr : exception->pObj->FindOwnVar(id);
}

const char* MemberText(const RValue* exception, const char* name) {
    const RValue* member = Member(exception, name);
    const char* text = member ? RValue_GetText(member) : nullptr;
    return text ? text : "";
}

// The report of an exception nobody handled, shown as a fatal error.
void Report(const RValue* exception) {
    TErrStreamConsole stream;
    // Scripts can throw other values too, such as a plain string; those have no members to read
    // and are shown as their text.
    if (VVLFCException_Is(exception)) {
        stream.Printf("%s", kBanner);
        stream.Printf("%s", MemberText(exception, "longMessage"));
        stream.Printf("%s", kBanner);
        const RValue* stack = Member(exception, "stacktrace");
        if (stack && stack->Kind() == VALUE_ARRAY && stack->pRefArray)
            for (int32_t i = 0; i < stack->pRefArray->length; ++i) {
                const char* entry = RValue_GetText(stack->pRefArray->Item(i));
                stream.Printf("%s\n", entry ? entry : "");
            }
    } else {
        RValue text{};
        JS_ToString(&text, exception);
        const char* t = RValue_GetText(&text);
        stream.Printf("%s\n", t ? t : "");
        // Freed only after the text is printed, as t may point into it.
        RValue_Free(&text);
    }
    Error_DisplayFatal(stream.GetText(), true);
}

// The game's handler with the exception; its numeric answer is the exit code.
int32_t RunHandler(const RValue* exception) {
    RValue result{};
    // The answer starts as the real 1, so a call that leaves it untouched also ends in exit code
    // 1.
    result.val = 1;
    result.kind = VALUE_REAL;
    RValue argument{};
    RValue_CopyInto(&argument, exception);
    RValue* args[1] = {&argument};
    int32_t code = kFailureExitCode;
    try {
        Method_Call(g_GlobalObject, g_GlobalObject, &result, 1, &g_UnhandledExceptionHandler, args);
        // From here on Error_Report only sets g_ErrorSeen, so errors raised on the way out show no
        // further report.
        g_ErrorSwallow = true;
        // An answer of 3 exits with 3, while a string or undefined keeps the code at 1.
        if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_INT32 ||
            result.Kind() == VALUE_INT64 || result.Kind() == VALUE_BOOL)
            code = RValue_ToInt32(&result);
    } catch (VVLFCException& thrown) {
        // The handler itself failed: its error is reported instead.
        Report(&thrown.value);
        // Set after Report, so that the failure of the handler is still shown before errors are
        // silenced.
        g_ErrorSwallow = true;
    }
    RValue_Free(&argument);
    RValue_Free(&result);
    return code;
}

bool IsNumeric(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return true;
    default:
        return false;
    }
}

bool IsContained(VVObjectBase* object) {
    return g_ObjectContainer && g_ObjectContainer->members->FindPtr(object);
}

} // namespace

// The argument is checked in full before anything stored changes, so a refused one leaves both the
// current handler and result as they were.
void exception_unhandled_handler(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t,
                                 RValue* args) {
    RValue made{};
    made.kind = VALUE_UNDEFINED;
    const RValue* handler = &args[0];
    if (IsNumeric(handler)) {
        const int32_t index = RValue_ToInt32(handler);
        // Two separate ranges are valid: built-ins from 0 to Builtin_Count() - 1, and existing
        // scripts from FUNCTION_INDEX_SCRIPT upward. An index between them is refused.
        const bool exists = (index >= 0 && index < Builtin_Count()) ||
                            (index >= FUNCTION_INDEX_SCRIPT && Script_Exists(index));
        if (!exists) {
            Error_Report("attempting to call invalid function with script index %d", index);
            return;
        }
        RValue methodArgs[2]{};
        methodArgs[0].kind = VALUE_UNDEFINED;
        methodArgs[1].val = index;
        methodArgs[1].kind = VALUE_REAL;
        // An index is turned into a method here, so the stored handler is a callable value or
        // undefined, not a bare number.
        method(&made, self, other, 2, methodArgs);
        handler = &made;
    } else if (handler->Kind() != VALUE_UNDEFINED && !JS_IsCallable(handler)) {
        Error_Report("argument needs to be callable");
        return;
    }
    // The previous handler is copied out before it is released further down.
    RValue_Free(result);
    RValue_CopyInto(result, &g_UnhandledExceptionHandler);
    // Only an object that this function added is removed; one that was a member for another reason
    // stays.
    if (g_handlerContained) ObjectContainer_Remove(g_UnhandledExceptionHandler.pObj);
    g_handlerContained = false;
    // Tested after the removal above, so setting the same handler again finds its object gone and
    // adds it back.
    if (handler->Kind() == VALUE_OBJECT && handler->pObj && !IsContained(handler->pObj)) {
        ObjectContainer_Add(handler->pObj);
        g_handlerContained = true;
    }
    RValue_Free(&g_UnhandledExceptionHandler);
    RValue_CopyInto(&g_UnhandledExceptionHandler, handler);
    // handler may point to made, so made is freed only after the copy.
    RValue_Free(&made);
}

void Exception_HandleUnhandled(const RValue* exception) {
    int32_t code = kFailureExitCode;
    if (JS_IsCallable(&g_UnhandledExceptionHandler)) {
        code = RunHandler(exception);
    } else {
        Report(exception);
    }
    // Stored before std::exit, so that code run during the exit can read it.
    g_ExitCode = code;
    std::exit(code);
}
