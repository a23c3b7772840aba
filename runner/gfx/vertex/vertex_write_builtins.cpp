// The vertex writers, submits and freeze: validating handlers, and release variants that
// skip the argument checks but never write or read outside a buffer.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/gfx/vertex/vertex_builtin_args.h"
#include "runner/gfx/vertex/vertex_builtins.h"
#include "runner/gfx/vertex/vertex_format.h"

#include <cstring>

namespace {

// Writes vertex values into buffers, and submits and freezes those buffers, with a checking and a
// release handler for each built-in. The writers are driven by a table: a row names the built-in,
// its argument count, the element it fills and the reader that turns script arguments into a
// Value. The checking path asks the buffer where that element belongs, while the release path
// appends the bytes. Handlers are stamped out per row, added once in their checking form and later
// swapped by name.
struct Value {
    uint8_t bytes[16];
    uint32_t size;
};

// The bytes of each writer's value, read from its arguments after the buffer.
Value Floats(RValue* args, int32_t count) {
    Value v{{}, uint32_t(4 * count)};
    for (int32_t i = 0; i < count; ++i) {
        // Argument 0 is the buffer, so the values start at 1. Four floats fill the 16 bytes of a
        // Value exactly, which makes 4 the largest count.
        const float f = Arg_GetFloat(args, 1 + i);
        std::memcpy(v.bytes + 4 * i, &f, 4);
    }
    return v;
}

Value Word(uint32_t word) {
    Value v{{}, 4};
    std::memcpy(v.bytes, &word, 4);
    return v;
}

Value Colour(RValue* args) {
    const uint32_t colour = Arg_GetUInt32(args, 1);
    const float scaled = Arg_GetFloat(args, 2) * 255.0f;
    // Clamped before the conversion, because turning a negative or too large float into an
    // unsigned integer is undefined. Alpha 0.5 gives 127.5 and is cut to 127; 2 gives 255 and -1
    // gives 0.
    const uint32_t alpha = scaled > 255.0f ? 255u : scaled < 0.0f ? 0u : uint32_t(scaled);
    // The colour's own top byte is masked off so that it can't mix with the alpha: 0xFF8040 at
    // alpha 0.5 becomes 0x7FFF8040.
    return Word((colour & 0xFFFFFF) | (alpha << 24));
}

Value Argb(RValue* args) {
    // Here the top byte is kept as the alpha.
    return Word(Arg_GetUInt32(args, 1));
}

Value Ubyte4(RValue* args) {
    Value v{{}, 4};
    for (int32_t i = 0; i < 4; ++i)
        v.bytes[i] = uint8_t(Arg_GetUInt32(args, 1 + i) & 0xFF);
    return v;
}

// The argument count includes the buffer. warnName goes to the element lookup and differs from
// name only for vertex_color, which uses the other spelling.
struct Writer {
    const char* name;
    const char* warnName;
    int32_t argc;
    int32_t usage; // 0: by type alone
    int32_t type;
    Value (*read)(RValue* args);
};

Value Read2(RValue* args) {
    return Floats(args, 2);
}
Value Read3(RValue* args) {
    return Floats(args, 3);
}
Value Read1(RValue* args) {
    return Floats(args, 1);
}
Value Read4(RValue* args) {
    return Floats(args, 4);
}

const Writer kWriters[] = {
    {"vertex_position", "vertex_position", 3, VERTEX_USAGE_ID_POSITION, VERTEX_TYPE_FLOAT2, Read2},
    {"vertex_position_3d", "vertex_position_3d", 4, VERTEX_USAGE_ID_POSITION, VERTEX_TYPE_FLOAT3,
     Read3},
    {"vertex_colour", "vertex_colour", 3, VERTEX_USAGE_ID_COLOUR, VERTEX_TYPE_COLOUR, Colour},
    {"vertex_color", "vertex_colour", 3, VERTEX_USAGE_ID_COLOUR, VERTEX_TYPE_COLOUR, Colour},
    {"vertex_argb", "vertex_argb", 2, VERTEX_USAGE_ID_COLOUR, VERTEX_TYPE_COLOUR, Argb},
    {"vertex_texcoord", "vertex_texcoord", 3, VERTEX_USAGE_ID_TEXCOORD, VERTEX_TYPE_FLOAT2, Read2},
    {"vertex_normal", "vertex_normal", 4, VERTEX_USAGE_ID_NORMAL, VERTEX_TYPE_FLOAT3, Read3},
    {"vertex_float1", "vertex_float1", 2, 0, VERTEX_TYPE_FLOAT1, Read1},
    {"vertex_float2", "vertex_float2", 3, 0, VERTEX_TYPE_FLOAT2, Read2},
    {"vertex_float3", "vertex_float3", 4, 0, VERTEX_TYPE_FLOAT3, Read3},
    {"vertex_float4", "vertex_float4", 5, 0, VERTEX_TYPE_FLOAT4, Read4},
    {"vertex_ubyte4", "vertex_ubyte4", 5, 0, VERTEX_TYPE_UBYTE4, Ubyte4},
};
// The index list of AllWriters must name each row once, in order: this count bounds the loop over
// the handlers made from that list, so a new row needs a new index there.
constexpr int32_t kWriterCount = int32_t(sizeof kWriters / sizeof kWriters[0]);

void Write(const Writer& w, RValue* result, int32_t argc, RValue* args) {
    RealResult(result, 0);
    if (argc != w.argc) {
        Error_Report("VERTEX BUILDER: Illegal argument count");
        return;
    }
    VertexBuffer* vb = VertexArg_Buffer(VertexArg_Slot(args, 0), true);
    if (!vb) {
        Error_Report("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    // The format is -1 while no vertex is being built, so there is no layout to place the value
    // in.
    if (vb->writingFormat == -1) {
        Error_Report("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return;
    }
    // Room is made only at the start of a vertex, and for the whole vertex, so its later elements
    // need no growth. With capacity 100, used 96 and stride 24, 120 bytes are needed and the
    // capacity becomes 100 + 24 + 50 = 174. The added half keeps growth rare on long runs.
    if (vb->writtenMask == 0 && vb->writing && vb->capacity < vb->used + vb->writing->stride)
        vb->SetCapacity(vb->capacity + vb->writing->stride + vb->capacity / 2);
    const Value value = w.read(args);
    // Usage 0 marks the writers that match by type alone. Either lookup can give null, and then
    // nothing is written.
    uint8_t* at = w.usage ? vb->ElementByUsage(w.usage, w.type, w.warnName)
                          : vb->ElementByType(w.type, w.warnName);
    if (at) std::memcpy(at, value.bytes, value.size);
}

// Release variant: no argument checks; a slot without a writable buffer writes nothing.
void WriteRelease(const Writer& w, RValue*, int32_t, RValue* args) {
    VertexBuffer* vb = VertexBuffer_Get(Arg_GetInt32(args, 0));
    if (!vb || vb->frozen) return;
    const Value value = w.read(args);
    // The format isn't consulted here, so the script must write its elements in the format's order
    // and with the matching sizes.
    std::memcpy(vb->AppendValue(value.size), value.bytes, value.size);
}

// A handler's signature has no place for a table row, so the row index is fixed at compile time.
template <int32_t I> void F_Write(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Write(kWriters[I], r, c, a);
}
template <int32_t I>
void F_WriteRelease(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    WriteRelease(kWriters[I], r, c, a);
}

void SubmitExt(RValue* result, int32_t slot, RValue* args) {
    RealResult(result, -1);
    const int32_t first = Arg_GetInt32(args, 3);
    // Shared by both variants, so a negative offset is refused even with the checks off.
    if (first < 0) {
        Error_Report("vertex_submit_ext: offset cannot be a negative number!");
        return;
    }
    VertexBuffer_Draw(slot, Arg_GetInt32(args, 1), Arg_GetPointerOrInt(args, 2), first,
                      Arg_GetInt32(args, 4));
}

bool CheckSubmit(const char* name, int32_t argc, int32_t wanted, RValue* args, int32_t* slot) {
    // Must come first, since the steps below read arguments 0 and 1. After this failure the slot
    // is left unset, so callers may use it only when the result is true.
    if (argc != wanted) {
        Error_Report("%s: Illegal argument count", name);
        return false;
    }
    *slot = VertexArg_Slot(args, 0);
    VertexBuffer* vb = VertexArg_Buffer(*slot, false);
    if (!vb) {
        Error_Report("%s: Illegal vertex buffer specified.", name);
        return false;
    }
    // Unlike the writers, which need an open vertex_begin, a submit needs contents that were
    // finished.
    if (vb->contentsFormat == -1) {
        Error_Report("%s: Must finish with vertex_end() before submitting.", name);
        return false;
    }
    const int32_t type = Arg_GetInt32(args, 1);
    // Type 6 is accepted only while the buffer is not frozen; a frozen one stops at 5.
    if (type < 1 || type > (vb->frozen ? 5 : 6)) {
        Error_Report("%s: Primitive type error.", name);
        return false;
    }
    return true;
}

void F_Submit(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    int32_t slot;
    if (!CheckSubmit("vertex_submit", argc, 3, args, &slot)) return;
    // Passes 0 and -1 where vertex_submit_ext passes the script's offset and count.
    VertexBuffer_Draw(slot, Arg_GetInt32(args, 1), Arg_GetPointerOrInt(args, 2), 0, -1);
}

void F_SubmitExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    int32_t slot;
    if (!CheckSubmit("vertex_submit_ext", argc, 5, args, &slot)) return;
    SubmitExt(result, slot, args);
}

void F_SubmitRelease(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    VertexBuffer_Draw(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetPointerOrInt(args, 2), 0,
                      -1);
}

void F_SubmitExtRelease(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    SubmitExt(result, Arg_GetInt32(args, 0), args);
}

void F_Freeze(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (argc != 1) {
        Error_Report("vertex_freeze: Illegal argument count");
        return;
    }
    // Asking for a writable buffer makes a second freeze fail with the same error as a missing
    // buffer.
    VertexBuffer* vb = VertexArg_Buffer(VertexArg_Slot(args, 0), true);
    if (!vb) {
        Error_Report("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    if (vb->writingFormat != -1) {
        Error_Report("vertex_freeze: must end the vertex builder first");
        return;
    }
    // Replaces the -1 set above, which remains the result of every refused call.
    RealResult(result, VertexBuffer_Freeze(vb));
}

// Release variant: a buffer already frozen stays as it is.
void F_FreezeRelease(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    VertexBuffer* vb = VertexBuffer_Get(Arg_GetInt32(args, 0));
    if (vb && !vb->frozen) RealResult(result, VertexBuffer_Freeze(vb));
}

template <int32_t... I> struct Rows {
    static void Add(bool checks, bool replace) {
        // The pack expands the whole choice, giving one handler per index, all of the same
        // variant, in table order.
        const BuiltinHandler writers[] = {checks ? F_Write<I> : F_WriteRelease<I>...};
        for (int32_t i = 0; i < kWriterCount; ++i) {
            if (replace)
                Builtin_Replace(kWriters[i].name, writers[i]);
            else
                Function_Add(kWriters[i].name, writers[i], kWriters[i].argc, false);
        }
    }
};
using AllWriters = Rows<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11>;

} // namespace

void VertexWrite_AddRows() {
    AllWriters::Add(true, false);
    Function_Add("vertex_submit", F_Submit, 3, false);
    Function_Add("vertex_submit_ext", F_SubmitExt, 5, false);
    Function_Add("vertex_freeze", F_Freeze, 1, false);
}

// Swaps the handlers under the names VertexWrite_AddRows added, so it belongs after that call. It
// can run again with the other setting, since each name is given one variant or the other.
void VertexWrite_RegisterFunctions(bool checks) {
    AllWriters::Add(checks, true);
    Builtin_Replace("vertex_submit", checks ? F_Submit : F_SubmitRelease);
    Builtin_Replace("vertex_submit_ext", checks ? F_SubmitExt : F_SubmitExtRelease);
    Builtin_Replace("vertex_freeze", checks ? F_Freeze : F_FreezeRelease);
}
