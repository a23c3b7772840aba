// Calling a built-in function by row: from compiled code, from the interpreter and from the
// built-ins that call another one, and the built-in being run.
#pragma once

#include <cstdint>

struct BuiltinFunction;
struct RValue;
class VVObjectBase;

// The row being run by Builtin_Call; null outside one. Argument errors take its name.
extern const BuiltinFunction* g_CurrentBuiltin;

// Makes the row the current built-in for the life of the scope, a thrown script error included.
class CurrentBuiltinScope {
  public:
    explicit CurrentBuiltinScope(const BuiltinFunction* row) : m_saved(g_CurrentBuiltin) {
        g_CurrentBuiltin = row;
    }
    ~CurrentBuiltinScope() { g_CurrentBuiltin = m_saved; }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

  private:
    const BuiltinFunction* m_saved;
};

// Runs the row's handler with at least the row's count of arguments, the missing ones undefined
// (Handler_Call); every call of a row goes through here. The current built-in is the caller's.
void Builtin_RunRow(const BuiltinFunction* row, RValue* result, VVObjectBase* self,
                    VVObjectBase* other, int32_t argc, RValue* args);

// Copies the pointed-to arguments side by side (no counting), sets the result undefined and
// runs row index as the current built-in. An index outside the table runs nothing.
void Builtin_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                  int32_t index, RValue** args);
