// Error display: error_last, error_occurred, the console line and the abort request.
#include "runner/run/error_display.h"

#include "runner/code/error.h"
#include "runner/core/console.h"
#include "runner/core/counted_string.h"
#include "runner/core/rvalue_copy.h"
#include "runner/run/run_state.h"

namespace {

// Records script errors in shared state that the getters read back, and turns an aborting one into
// a request to quit through PendingRoom. Once g_fatalShown is set, Error_ShowFatal drops further
// errors, so a later one cannot replace the aborting text. Error_ResetState lifts that block.
RValue g_errorLast{};
bool g_errorOccurred = false;
bool g_fatalShown = false;

} // namespace

void Error_ReportScriptError(const char* text, bool abortByDefault, bool) {
    Error_ShowFatal(text, abortByDefault);
}

void Error_ShowFatal(const char* text, bool abortByDefault) {
    if (g_fatalShown) return;
    // The old text is released under the memory-manager lock by the string release.
    RValue_SetString(&g_errorLast, text);
    // Swallowing mutes only the console line; the error is still recorded and can still end the
    // game.
    if (!g_ErrorSwallow) RunnerConsole->Output("ERROR!!! :: %s\n", text);
    g_errorOccurred = true;
    if (abortByDefault) {
        g_fatalShown = true;
        PendingRoom = PENDING_ROOM_QUIT;
    }
}

const char* Error_GetLast() {
    // A value that is not a string with text reads as "", so callers never get a null pointer.
    if (g_errorLast.Kind() != VALUE_STRING || !g_errorLast.pRefString ||
        !g_errorLast.pRefString->text)
        return "";
    return g_errorLast.pRefString->text;
}

bool Error_GetOccurred() {
    return g_errorOccurred;
}

bool Error_FatalShown() {
    return g_fatalShown;
}

void Error_ResetState() {
    RValue_Free(&g_errorLast);
    RValue_InitUnset(&g_errorLast);
    g_errorOccurred = false;
    g_fatalShown = false;
}
