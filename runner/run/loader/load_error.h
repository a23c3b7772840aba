// Load errors: a game data file that cannot be read ends the load with one clear text.
#pragma once

#include <stdexcept>

// Thrown by the readers of the game data file; the load's entry points report it and end the
// process.
class CLoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws a CLoadError with the formatted text (at most 1,024 characters).
[[noreturn]] void Load_Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows the text as a fatal error and ends the process with exit code 1.
[[noreturn]] void Load_Exit(const CLoadError& error);
