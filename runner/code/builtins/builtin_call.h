// Calling a built-in function by row from compiled code, and the built-in being run.
#pragma once

#include <cstdint>

#include "runner/core/system/profiler_marker.h"

struct BuiltinFunction;
struct RValue;
class VVObjectBase;

// The row being run by Builtin_Call; null outside one. Argument errors take its name.
extern const BuiltinFunction* g_CurrentBuiltin;

// Copies the pointed-to arguments side by side (no counting), sets the result undefined and
// runs row index as the current built-in. An index outside the table runs nothing.
void Builtin_Call(VVObjectBase* self, VVObjectBase* other, RValue* result, int32_t argc,
                  int32_t index, RValue** args);

// What a run of row index sets around its work, restored on every exit: the row as the current
// built-in and its profiler mark. Row() is null for an index outside the table.
class CBuiltinScope {
  public:
    explicit CBuiltinScope(int32_t index);
    // The row already looked up for the index.
    CBuiltinScope(int32_t index, const BuiltinFunction* row);
    ~CBuiltinScope();
    CBuiltinScope(const CBuiltinScope&) = delete;
    CBuiltinScope& operator=(const CBuiltinScope&) = delete;
    const BuiltinFunction* Row() const { return m_row; }

  private:
    const BuiltinFunction* m_row;
    const BuiltinFunction* m_saved;
    ProfilerScope m_profiled;
};
