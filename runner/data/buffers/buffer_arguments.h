// Argument and result helpers shared by the buffer built-ins.
#pragma once

#include "runner/code/builtins/builtin_result.h"

#include <cstdint>

class IBuffer;
struct RValue;

// The buffer of the argument (a buffer reference or an index): null after the handle check's
// error, or after the text (with the index for its %d) for an index whose entry is empty.
IBuffer* BufferArgument(RValue* args, int32_t position,
                        const char* emptyText = "Illegal Buffer Index %d");
// The result: a buffer reference to the index, or the real -1 for a negative index.
void BufferResult(RValue* result, int32_t index);
