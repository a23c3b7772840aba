// Error display: a script error becomes a thrown VVLFCException once the script runtime is up;
// otherwise, and when throwing is not allowed, it is shown: error_last, error_occurred, the
// console line and the abort request.
#include "runner/run/window/error_display.h"

#include "platform/window/window.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/errors/stack_trace.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_names.h"
#include "runner/gfx/shaders/shader_compile_error.h"
#include "runner/input/io_state.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event_name.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Turns a script error into either an exception or a shown error. Error_ReportScriptError collects
// the call trace, heads the message with the current event, and then throws or passes the text to
// Error_ShowFatal. That method offers the dialog, records the text in g_errorLast and, on abort,
// asks the game to quit. Once g_fatalShown is set, further errors are dropped until
// Error_ResetState clears it.
constexpr size_t kMessageSize = 32767;
constexpr int32_t kFatalExitCode = 1;

RValue g_errorLast{};
bool g_fatalShown = false;

// The call trace, innermost first: "name (line n)", or the bare name for a negative line. Each
// text is a block of the memory manager.
char** CollectStackTrace(int32_t* count) {
    *count = 0;
    // The trace is walked twice, first to size the array and then to fill it, so the list must not
    // change in between.
    for (const StackTraceRecord* r = g_StackTraceHead; r; r = r->previous)
        ++*count;
    auto** texts =
        static_cast<char**>(MM_ALLOC(sizeof(char*) * static_cast<uint64_t>(*count + 1), true));
    int32_t i = 0;
    for (const StackTraceRecord* r = g_StackTraceHead; r; r = r->previous) {
        const char* name = r->functionName ? r->functionName : "";
        char line[1024];
        if (r->line < 0)
            std::snprintf(line, sizeof line, "%s", name);
        else
            std::snprintf(line, sizeof line, "%s (line %d)", name, r->line);
        texts[i++] = MemoryManager::StrDup(line);
    }
    return texts;
}

// The message headed by the current event context.
std::string HeadedMessage(const char* text) {
    std::string message(kMessageSize, '\0');
    // An action index of 0 is shown as action number 1.
    int32_t action = g_EventAction + 1;
    int n;
    switch (g_EventType) {
    case EVENT_TYPE_ROOM_CREATION:
        n = std::snprintf(message.data(), kMessageSize,
                          "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "",
                          Room_GetName(g_CurrentRoomIndex), text);
        break;
    case EVENT_TYPE_NONE:
        n = std::snprintf(message.data(), kMessageSize, "%s%s\n\n\n%s\n",
                          g_ShaderErrorFragment
                              ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                              : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                          g_ShaderErrorName, text);
        break;
    case EVENT_TYPE_TIMELINE_MOMENT:
        n = std::snprintf(message.data(), kMessageSize,
                          "%sERROR in action number %d\nat time step%d of time line %s:\n%s", "",
                          action, g_EventNumber, TimeLine_GetName(g_EventObject), text);
        break;
    default:
        n = std::snprintf(message.data(), kMessageSize,
                          "%sERROR in action number %d\nof %s for object %s:\n%s", "", action,
                          Event_GetName(g_EventType, g_EventNumber), Object_GetName(g_EventObject),
                          text);
        break;
    }
    // The returned n is the length the full text needed, not what was written. With n = 40000 the
    // message is cut to 32766 characters; a negative n, a formatting failure, gives an empty one.
    message.resize(n < 0 ? 0 : std::min(static_cast<size_t>(n), kMessageSize - 1));
    return message;
}

} // namespace

void Error_ReportScriptError(const char* text, bool abortByDefault, bool doNotThrow) {
    int32_t count;
    char** stack = CollectStackTrace(&count);
    // Null when there is no trace or the innermost record has no name; "unknown" then takes its
    // place.
    const char* function = g_StackTraceHead ? g_StackTraceHead->functionName : nullptr;
    std::string message = HeadedMessage(text);
    std::string longText = message + "\nat " + (function ? function : "unknown") + "\n";
    if (!doNotThrow && Variable_UserMapExists()) {
        RValue exception{};
        VVLFCException_Create(&exception, text, longText.c_str(), function ? function : "unknown",
                              0, stack, count);
        MM_FREE(stack);
        VVLFCException thrown(&exception);
        // The local value must be released by hand before the throw, because nothing after it
        // runs.
        RValue_Free(&exception);
        throw thrown;
    }
    // This path has no use for the trace beyond the function name already in longText, so each
    // text is freed and then the array.
    for (int32_t i = 0; i < count; ++i)
        MM_FREE(stack[i]);
    MM_FREE(stack);
    Error_ShowFatal(longText.c_str(), abortByDefault);
}

void Error_ShowFatal(const char* text, bool abortByDefault) {
    // Only an aborting error sets this flag, so errors the user ignored do not silence later ones.
    if (g_fatalShown) return;
    bool abort = abortByDefault || g_GameOptions.errorsAbort;
    if (!g_RunnerSettings.headless && g_RunnerSettings.errorDialogs) {
        // When the abort is already decided, the dialog offers no ignore choice and its answer is
        // not used. Otherwise the user's answer decides.
        if (abort)
            Error_PresentDialog(text, false);
        else
            abort = Error_PresentDialog(text, true);
    }
    IO_Clear();
    // The old text is released under the memory-manager lock by the string release.
    RValue_SetString(&g_errorLast, text);
    if (!g_ErrorSwallow) RunnerConsole->Output("ERROR!!! :: %s\n", text);
    Error_SetOccurred(true);
    if (abort) {
        g_fatalShown = true;
        PendingRoom = PENDING_ROOM_QUIT;
        // The game ends on an error: that is never reported as success.
        if (g_ExitCode == 0) g_ExitCode = kFatalExitCode;
        OsMessage_PostQuit(g_ExitCode);
    }
}

// The returned text belongs to g_errorLast, so it is good only until the next error, Error_SetLast
// or a reset. An unset value gives an empty string, not null.
const char* Error_GetLast() {
    if (g_errorLast.Kind() != VALUE_STRING || !g_errorLast.pRefString ||
        !g_errorLast.pRefString->text)
        return "";
    return g_errorLast.pRefString->text;
}

void Error_SetLast(const RValue* value) {
    // A value that is not a string is ignored and the previous text stays.
    if (value->Kind() == VALUE_STRING && value->pRefString) g_errorLast = *value;
}

bool Error_FatalShown() {
    return g_fatalShown;
}

void Error_ResetState() {
    RValue_Free(&g_errorLast);
    // The freed value is put back to unset, so Error_GetLast returns an empty string and does not
    // follow a released pointer.
    RValue_InitUnset(&g_errorLast);
    Error_SetOccurred(false);
    g_fatalShown = false;
}
