// What the compiled test games' event code uses, as generated game code would: variables by
// their bound slot, built-ins by their bound row, and a line of output.
#pragma once

#include <cstdint>
#include <initializer_list>

struct NameRef;
class VVObjectBase;

// Writes a real to self's variable, whole or one element.
void Game_Set(VVObjectBase* self, const NameRef& variable, double value);
void Game_SetElement(VVObjectBase* self, const NameRef& variable, int32_t index, double value);
// Reads self's variable as a real; NaN when it cannot be read.
double Game_Get(VVObjectBase* self, const NameRef& variable);
// Calls a built-in with real arguments; the result is dropped.
void Game_Call(VVObjectBase* self, const NameRef& function, std::initializer_list<double> args);
// Prints "game: " and the formatted text as one line on the standard output.
void Game_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
