// The end of a script exception that no code caught, and the game's handler for it.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

// The game's unhandled-exception handler (exception_unhandled_handler): undefined until set.
extern RValue g_UnhandledExceptionHandler;

// Runs the game's handler with the exception, or reports it as a fatal error, and ends the
// process with the exit code. An undefined or non-numeric answer of the handler, like every
// report, exits with code 1.
[[noreturn]] void Exception_HandleUnhandled(const RValue* exception);

// exception_unhandled_handler(handler): a method, a built-in or script index (made into a
// method), or undefined to clear it; answers the previous handler.
void exception_unhandled_handler(RValue* result, VVObjectBase* self, VVObjectBase* other,
                                 int32_t argc, RValue* args);
