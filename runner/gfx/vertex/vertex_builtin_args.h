// Argument readers and results shared by the vertex built-ins.
#pragma once

#include <cstdint>

struct RValue;
struct VertexBuffer;

// The slot of a vertex-buffer argument (a reference of that kind or a plain number).
int32_t VertexArg_Slot(RValue* args, int32_t position);
// The buffer of the slot when it exists (and, when asked, is not frozen), else null.
VertexBuffer* VertexArg_Buffer(int32_t slot, bool writable);
// A reference of the tag holding the index.
void VertexResult_Ref(RValue* result, uint32_t tag, int32_t index);
