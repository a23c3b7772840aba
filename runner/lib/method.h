// The built-in method(self, function): a new method value bound to self.
#pragma once

#include <cstdint>

struct RValue;
class VVObjectBase;

// args[0]: the bound self (undefined for none, or an object); args[1]: a method, or the
// function index of a built-in or a script (a number, or a ref for scripts). The result becomes
// a new method value; for anything else it is left as it was.
void method(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args);
