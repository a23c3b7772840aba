// Vertex built-in arguments: slots read as references of their kind, results as references.
#include "runner/gfx/vertex/vertex_builtin_args.h"

#include "runner/code/builtins/arguments.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/gfx/vertex/vertex_buffer.h"

namespace {

// Turns a script argument into a slot and the slot into a usable buffer; AnySlot accepts every
// number, so whether a buffer exists is settled only by the lookup in VertexArg_Buffer.
bool AnySlot(int32_t) {
    return true;
}

} // namespace

int32_t VertexArg_Slot(RValue* args, int32_t position) {
    return Arg_GetHandleValidated(args, position, REF_TAG_VERTEX_BUFFER, AnySlot, true, false);
}

VertexBuffer* VertexArg_Buffer(int32_t slot, bool writable) {
    VertexBuffer* vb = VertexBuffer_Get(slot);
    // A frozen buffer counts as missing to a caller that wants to write.
    return vb && !(writable && vb->frozen) ? vb : nullptr;
}

void VertexResult_Ref(RValue* result, uint32_t tag, int32_t index) {
    RValue_SetRef(result, tag, index);
}
