// Exception_HandleUnhandled: the game's handler or the fatal report, then the process exit.
#include "runner/code/exception_unhandled.h"

#include "runner/code/err_stream_console.h"
#include "runner/code/error.h"
#include "runner/code/method_call.h"
#include "runner/code/script_call.h"
#include "runner/code/script_convert.h"
#include "runner/code/script_exception.h"
#include "runner/core/counted_string.h"
#include "runner/core/global_object.h"
#include "runner/core/object_base.h"
#include "runner/core/rvalue_array.h"
#include "runner/core/rvalue_convert.h"
#include "runner/core/rvalue_copy.h"
#include "runner/core/variable_names.h"
#include "runner/run/error_display.h"

#include <cstdlib>

// Ends the process for an exception that no code caught. Exception_HandleUnhandled calls the
// handler when the global holds something callable and takes the exit code from its answer;
// otherwise Report collects the error text in a stream, shows it, and the code is 1. A handler
// that itself throws is reported in the same way.
RValue g_UnhandledExceptionHandler{};

namespace {

// The handler starts undefined.
const struct HandlerStart {
    // Until a handler is set the value is undefined, which leads Exception_HandleUnhandled to the
    // report.
    HandlerStart() { g_UnhandledExceptionHandler.kind = VALUE_UNDEFINED; }
} g_handlerStart;

constexpr int32_t kFailureExitCode = 1;
constexpr const char* kBanner = "##################################################################"
                                "##########################\n";

// The member of the exception struct, or null.
const RValue* Member(const RValue* exception, const char* name) {
    // The lookup takes two steps, name to slot id and id to the object's own variable, and either
    // can fail; both failures give null.
    int32_t id = Variable_FindSlot(name);
    return id < 0 ? nullptr : exception->pObj->FindOwnVar(id);
}

const char* MemberText(const RValue* exception, const char* name) {
    const RValue* member = Member(exception, name);
    const char* text = member ? RValue_GetText(member) : nullptr;
    // A missing member or one without text becomes an empty string, because the result goes to a
    // %s that must not get null.
    return text ? text : "";
}

// The report of an exception nobody handled, shown as a fatal error.
void Report(const RValue* exception) {
    TErrStreamConsole stream;
    if (VVLFCException_Is(exception)) {
        stream.Printf("%s", kBanner);
        stream.Printf("%s", MemberText(exception, "longMessage"));
        stream.Printf("%s", kBanner);
        const RValue* stack = Member(exception, "stacktrace");
        // The kind is checked before pRefArray is read, so a stacktrace that is no array only
        // leaves the call list out.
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
        RValue_Free(&text);
    }
    // The text belongs to the stream, which frees it when Report returns.
    Error_ShowFatal(stream.GetText(), true);
}

// The game's handler with the exception; its numeric answer is the exit code.
int32_t RunHandler(const RValue* exception) {
    RValue result{};
    result.val = 1;
    result.kind = VALUE_REAL;
    RValue argument{};
    // The handler gets a copy of its own, since the exception is const here; the copy is freed
    // after the call on both paths.
    RValue_CopyInto(&argument, exception);
    RValue* args[1] = {&argument};
    int32_t code = kFailureExitCode;
    try {
        Method_Call(g_GlobalObject, g_GlobalObject, &result, 1, &g_UnhandledExceptionHandler, args);
        g_ErrorSwallow = true;
        // Only these kinds set the code: a real 2 exits with 2, a string with 1.
        if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_INT32 ||
            result.Kind() == VALUE_INT64 || result.Kind() == VALUE_BOOL)
            code = RValue_ToInt32(&result);
    } catch (VVLFCException& thrown) {
        // The handler itself failed: its error is reported instead.
        Report(&thrown.value);
        // The report comes first; later calls of Error_Report are then only noted.
        g_ErrorSwallow = true;
    }
    RValue_Free(&argument);
    RValue_Free(&result);
    return code;
}

} // namespace

void Exception_HandleUnhandled(const RValue* exception) {
    int32_t code = kFailureExitCode;
    if (JS_IsCallable(&g_UnhandledExceptionHandler)) {
        code = RunHandler(exception);
    } else {
        Report(exception);
    }
    g_ExitCode = code;
    // std::exit does not unwind the stack, so destructors of local objects in the callers do not
    // run.
    std::exit(code);
}
