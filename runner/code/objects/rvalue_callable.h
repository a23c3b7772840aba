// Whether a value can be called: a method, or a number naming a built-in or a script.
#pragma once

struct RValue;

// True for a method object, and for a number, int32, int64, bool or script ref whose integer
// is a built-in row or the id of an existing script.
bool RValue_IsCallable(const RValue* value);
