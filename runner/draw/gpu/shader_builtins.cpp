// The shader built-ins: selecting shaders, uniform handles and sampler slots, uniform values,
// and the texture-stage binding and texel sizes.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/pages/texture_handle.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <cstring>
#include <vector>

namespace {

// These functions carry out the script calls that select shaders, find their handles, write
// uniform values and bind textures. The range-checking ones report a bad argument and return
// before anything is changed. A uniform setter gathers its values into local storage, calls
// CommitShader so that the pending selection has become current, and then passes the handle, count
// and values on. The texture functions go through ResolveTexture to get from a script value to a
// record. The selection itself is shared with the drawing code through the Shader_ functions, and
// nothing is kept here between calls.
constexpr uint32_t kBufferDataF32 = 8;

// The shader argument in range of the table (an empty slot in range gives null), with the
// error raised for an index outside it.
bool ShaderArgument(RValue* args, const char* error, ShaderRecord** shader) {
    const int32_t index = Arg_GetInt32(args, 0);
    // A true result does not promise a record, since the slot may be empty; on false the caller's
    // pointer is left as it was.
    if (index < 0 || index >= Shader_Count()) {
        Error_Report("%s", error);
        return false;
    }
    *shader = Shader_Get(index);
    return true;
}

// The shader set last becomes the one the following draws use (a change of program ends the
// batch); the setters write into it, and a value that changes ends the batch too.
void CommitShader() {
    // The test keeps repeated setters cheap: a commit flushes the batch and uploads the matrices
    // and lights again, so it runs only when the selection really differs.
    if (Shader_IsDirty()) Shader_CommitPending();
}

// The texture a script value names (-1, a texture id or a page-entry handle): 0 usable now,
// 1 none (-1 or a number naming nothing), 2 a texture that cannot be used now.
int32_t ResolveTexture(int64_t value, TextureRecord** record) {
    *record = nullptr;
    int32_t id = -1;
    // The id starts at -1, so a handle that fails to resolve and one that resolves to a negative
    // id both end as 1 with a null record.
    if (!GR_Texture_ResolveHandle(value, &id) || id < 0) return 1;
    // Loading comes before the look-up. When it fails the answer is 2, which lets
    // F_TextureSetStage tell "not usable now" from "no texture".
    if (!GR_Texture_EnsureLoaded(id, false, false, false, false)) return 2;
    *record = GR_Texture_Get(id, false, false, false, false);
    return *record ? 0 : 1;
}

void F_ShaderSet(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // With three shaders in the table, -1, 0, 1 and 2 pass, while -2 and 3 raise the error and
    // leave the selection alone.
    if (index != -1 && (index < 0 || index >= Shader_Count())) {
        Error_Report("Illegal shader handle");
        return;
    }
    // -1 selects null, exactly as shader_reset does. An empty slot in range also gives null here,
    // so it has the same effect.
    Shader_SetPending(index == -1 ? nullptr : Shader_Get(index));
    CommitShader();
}

void F_ShaderReset(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Shader_SetPending(nullptr);
    CommitShader();
}

void F_ShaderCurrent(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // This reports the pending selection, not the committed one; null comes back as -1, a value
    // shader_set accepts.
    const ShaderRecord* pending = Shader_GetPending();
    RealResult(result, pending ? pending->index : -1);
}

void F_ShaderGetName(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // The range test only catches indices outside the table. An empty slot passes it and is given
    // the "<undefined>" name by Shader_GetName.
    if (index < 0 || index >= Shader_Count()) {
        Error_Report("Illegal shader index %d", index);
        return;
    }
    RValue_SetString(result, Shader_GetName(index));
}

void F_ShaderIsCompiled(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The result is filled in before the checks, so that a call that fails with an error still
    // returns 0.
    RealResult(result, 0);
    ShaderRecord* shader = nullptr;
    if (!ShaderArgument(args, "Illegal shader handle", &shader)) return;
    // Success is judged by the absence of an error text, which Shader_Load guarantees for a record
    // whose native shader could not be made. An empty slot counts as not compiled.
    RealResult(result, shader && !shader->errorText ? 1 : 0);
}

void F_ShaderGetUniform(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // -1 stays as the result if the shader index is rejected.
    RealResult(result, -1);
    ShaderRecord* shader = nullptr;
    if (!ShaderArgument(args, "Illegal shader handle", &shader)) return;
    RealResult(result, Shader_GetUniform(shader, Arg_GetString(args, 1)));
}

void F_ShaderGetSamplerIndex(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    ShaderRecord* shader = nullptr;
    if (!ShaderArgument(args, "Illegal shader handle", &shader)) return;
    RealResult(result, Shader_GetSamplerIndex(shader, Arg_GetString(args, 1)));
}

void SetUniformValues(int32_t argc, RValue* args, bool integers) {
    // argc counts the handle too, so 2 is the smallest call that carries a value. A shorter one
    // does nothing, not even a commit.
    if (argc < 2) return;
    // At most four values are used: argc 3 gives a count of 2, and argc 7 gives 4 with the last
    // two arguments ignored.
    const int32_t count = argc - 1 > 4 ? 4 : argc - 1;
    // Zero filling matters because all four components are passed on whatever the count is.
    double v[4] = {};
    for (int32_t i = 0; i < count; ++i)
        v[i] = Arg_GetReal(args, 1 + i);
    const int32_t handle = Arg_GetInt32(args, 0);
    // The commit must come before the write; otherwise the value would be set while the previously
    // selected shader was still current.
    CommitShader();
    if (integers)
        Shader_SetUniformI(handle, count, v[0], v[1], v[2], v[3]);
    else
        Shader_SetUniformF(handle, count, v[0], v[1], v[2], v[3]);
}

void F_ShaderSetUniformF(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    SetUniformValues(argc, args, false);
}

void F_ShaderSetUniformI(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    SetUniformValues(argc, args, true);
}

// The array argument with at least one item and its length; null after the error otherwise.
RValueArray* ArrayArgument(RValue* args, int32_t position, int32_t* length) {
    // The kind is tested before pRefArray is looked at, and an array value with a null pointer is
    // refused in the same way.
    if (args[position].Kind() != VALUE_ARRAY || !args[position].pRefArray) {
        Error_Report("Illegal argument type");
        return nullptr;
    }
    *length = args[position].pRefArray->Length();
    // Callers rely on a length of at least 1 whenever the pointer is not null. The length is
    // written even when an empty array is refused.
    if (*length < 1) {
        Error_Report("Illegal array count");
        return nullptr;
    }
    // The pointer is borrowed from the argument, so it must not be released by the caller or kept
    // after the call.
    return args[position].pRefArray;
}

void F_ShaderSetUniformFArray(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t n = 0;
    RValueArray* array = ArrayArgument(args, 1, &n);
    if (!array) return;
    // The vector holds four zeros beyond the script's values: 5 items make 9 floats. Only n is
    // passed as the count, so the padding is not announced as data.
    std::vector<float> values(size_t(n) + 4, 0.0f);
    for (int32_t i = 0; i < n; ++i)
        values[size_t(i)] = Arg_GetFloat(array->items, i);
    const int32_t handle = Arg_GetInt32(args, 0);
    CommitShader();
    Shader_SetUniformFArray(handle, n, values.data());
}

void F_ShaderSetUniformIArray(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t n = 0;
    RValueArray* array = ArrayArgument(args, 1, &n);
    if (!array) return;
    // Unlike the float version, this vector has exactly n items and no zeros after them.
    std::vector<int32_t> values(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        values[size_t(i)] = Arg_GetInt32(array->items, i);
    const int32_t handle = Arg_GetInt32(args, 0);
    CommitShader();
    Shader_SetUniformIArray(handle, n, values.data());
}

bool BufferExists(int32_t index) {
    return Buffer_Get(index) != nullptr;
}

void F_ShaderSetUniformFBuffer(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t index =
        Arg_GetHandleValidated(args, 1, REF_TAG_BUFFER, BufferExists, true, false);
    // The buffer is looked up again from the validated index, and a null result ends the call
    // before the offset and count are read.
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Report("Illegal Buffer Index %d", index);
        return;
    }
    const int32_t offset = Arg_GetInt32(args, 2);
    if (offset < 0) {
        Error_Report("Illegal Buffer Offset %d", offset);
        return;
    }
    const int32_t count = Arg_GetInt32(args, 3);
    // The sum is done in 64 bits because a count of 0x40000000 times 4 would wrap to 0 in 32 bits
    // and pass. For a buffer of 24 bytes and offset 8, a count of 4 ends at 24 and is accepted,
    // while 5 ends at 28 and is refused.
    if (count <= 0 || int64_t(offset) + 4 * int64_t(count) > buffer->size) {
        Error_Report("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
        return;
    }
    CommitShader();
    std::vector<float> values(size_t(count) + 4, 0.0f);
    for (int32_t i = 0; i < count; ++i) {
        // Each read gets a fresh value, which is released after its number is copied, so nothing
        // is carried from one item to the next.
        RValue v{};
        buffer->Peek(offset + 4 * i, int32_t(kBufferDataF32), &v);
        values[size_t(i)] = float(v.val);
        RValue_FreeIfRefcounted(&v);
    }
    Shader_SetUniformFArray(Arg_GetInt32(args, 0), count, values.data());
}

void F_ShaderSetUniformMatrix(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t handle = Arg_GetInt32(args, 0);
    CommitShader();
    Matrix world;
    // The script passes only a handle; the 16 floats come from the world matrix in force at the
    // time of this call. A later change of that matrix does not reach the uniform by itself.
    GR_GetMatrix(MATRIX_WORLD, world);
    Shader_SetUniformMatrix(handle, 1, &world.m[0][0]);
}

void F_ShaderSetUniformMatrixArray(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t n = 0;
    RValueArray* array = ArrayArgument(args, 1, &n);
    if (!array) return;
    // Whole matrices only: 40 items give 2 matrices and the last 8 items are ignored, while 15
    // items give 0 and raise the error.
    const int32_t m = n / 16;
    if (m == 0) {
        Error_Report("Illegal array count");
        return;
    }
    std::vector<float> values(size_t(m) * 16);
    for (int32_t i = 0; i < m * 16; ++i)
        values[size_t(i)] = Arg_GetFloat(array->items, i);
    const int32_t handle = Arg_GetInt32(args, 0);
    CommitShader();
    Shader_SetUniformMatrix(handle, m, values.data());
}

void F_ShadersAreSupported(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, 1);
}

void F_TextureSetStage(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t stage = Arg_GetInt32(args, 0);
    TextureRecord* record = nullptr;
    const int32_t found = ResolveTexture(Arg_GetPointerOrInt(args, 1), &record);
    // The flush comes before the stage changes, so that vertices already batched are drawn with
    // the texture they were batched under. It happens even if the new texture turns out to be
    // unusable.
    VertexBuilder_Flush();
    // A texture that cannot be used now leaves the old binding in place, whereas "none" falls
    // through and binds null to the stage.
    if (found == 2) return;
    GR_Texture_SetStage(stage, record ? record->gpu : nullptr);
}

void F_TextureGetTexelWidth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    TextureRecord* record = nullptr;
    // The return code can be ignored because the record is null for both 1 and 2, and the texel
    // size then falls back to 1.
    ResolveTexture(Arg_GetPointerOrInt(args, 0), &record);
    RealResult(result, record ? record->invWidth : 1);
}

void F_TextureGetTexelHeight(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    TextureRecord* record = nullptr;
    ResolveTexture(Arg_GetPointerOrInt(args, 0), &record);
    RealResult(result, record ? record->invHeight : 1);
}

// The number in each row is the argument count. The two rows with -1 belong to the functions that
// read argc themselves to learn how many values came.
const BuiltinFunction kShaderFunctions[] = {
    {"shader_set", F_ShaderSet, 1},
    {"shader_reset", F_ShaderReset, 1},
    {"shader_current", F_ShaderCurrent, 0},
    {"shader_get_name", F_ShaderGetName, 1},
    {"shader_is_compiled", F_ShaderIsCompiled, 1},
    {"shader_get_uniform", F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f_buffer", F_ShaderSetUniformFBuffer, 4},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
    {"shaders_are_supported", F_ShadersAreSupported, 0},
    {"texture_set_stage", F_TextureSetStage, 2},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
};

} // namespace

void InitShaderFunctions() {
    Function_AddRows(kShaderFunctions);
}
