// Writing uniform values into the current shader's constant-buffer copies: vector arrays one
// element per 16-byte register, 4x4 matrices transposed for shaders of kind 1, the rest as
// given, clipped to the uniform. Only a change of value ends the batch drawn with the old values
// and has the buffer uploaded again.
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/draw/gpu/shader_table.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <algorithm>
#include <cstring>

namespace {

// A 4x4 uniform whose type differs from this is copied as given, without the transpose.
constexpr int32_t kMatrixType = 5;

// Copies n bytes over the stored ones; changed tells whether an earlier part differed, and the
// result whether any did. The first difference draws the batch first.
bool Store(uint8_t* to, const void* from, size_t n, bool changed) {
    // Bytes are compared, not numbers, so 0.0 and -0.0 count as different.
    if (std::memcmp(to, from, n) == 0) return changed;
    // The flush must come before the copy, because the vertices already batched belong to the old
    // values. Once changed is true the batch has been drawn, so later parts of the same write skip
    // this.
    if (!changed) VertexBuilder_Flush();
    std::memcpy(to, from, n);
    return true;
}

// The uniform of the current shader, or null (bad handle, no shader, no native shader).
ShaderUniform* CurrentUniform(int32_t handle, NativeShader** shader) {
    if (handle < 0) return nullptr;
    const ShaderRecord* current = Shader_GetCurrent();
    if (!current) return nullptr;
    NativeShader* native = NativeShader_Get(current->nativeShader);
    if (!native || handle >= int32_t(native->uniforms.size())) return nullptr;
    *shader = native;
    return &native->uniforms[size_t(handle)];
}

// Packs up to four doubles into 4-byte floats or integers. Only count * 4 bytes are passed on, so
// count 2 leaves the last two components of a four-component uniform alone. True means the uniform
// was found, not that its value changed or fitted.
bool SetFour(int32_t handle, int32_t count, const double values[4], bool integers) {
    NativeShader* native = nullptr;
    if (!CurrentUniform(handle, &native)) return false;
    count = std::clamp(count, 0, 4);
    uint8_t block[16] = {};
    for (int32_t i = 0; i < count; ++i) {
        if (integers) {
            // The conversion drops the fraction: 2.9 gives 2 and -2.9 gives -2.
            const auto v = int32_t(values[i]);
            std::memcpy(block + 4 * i, &v, 4);
        } else {
            const auto v = float(values[i]);
            std::memcpy(block + 4 * i, &v, 4);
        }
    }
    Shader_WriteUniform(native, handle, block, count * 4);
    return true;
}

bool SetArray(int32_t handle, int32_t count, const void* values, const char* tooLarge) {
    NativeShader* native = nullptr;
    const ShaderUniform* u = CurrentUniform(handle, &native);
    if (!u) return false;
    // Counted in 4-byte values, with elements 0 (no array) taken as one: 3 columns, 1 row and 4
    // elements hold 12. The product is 64-bit so that it can't wrap before the comparison.
    const int64_t capacity = int64_t(u->columns) * u->rows * std::max(u->elements, 1);
    if (count > capacity) Error_Report("%s", tooLarge);
    Shader_WriteUniform(native, handle, values, count * 4);
    return true;
}

} // namespace

// Picks one of three layouts from the uniform's shape, then stores through Store, which carries
// changed from part to part so that one call flushes at most once. The transpose depends on the
// kind of the current shader record, not on the native shader passed in, so the two should belong
// together.
void Shader_WriteUniform(NativeShader* shader, int32_t handle, const void* data, int32_t bytes) {
    if (!shader || handle < 0 || handle >= int32_t(shader->uniforms.size()) || bytes < 0) return;
    ShaderUniform& u = shader->uniforms[size_t(handle)];
    const auto* in = static_cast<const uint8_t*>(data);
    const ShaderRecord* current = Shader_GetCurrent();
    bool changed = false;
    // The source is tightly packed but each element starts a new 16-byte register. For 3 columns
    // and 48 bytes, e is 12 and k is 4: elements go to offsets 0, 16, 32 and 48, and the padding
    // between them isn't touched.
    if (u.columns != 4 && u.elements != 0 && u.rows == 1) {
        const int32_t e = u.columns * 4;
        const int32_t k = e > 0 ? bytes / e : 0;
        if (k < 1) {
            StartupConsole->Output("Trying to set too little data for shader uniform %s...\n",
                                   u.name);
            return;
        }
        // The last element needs no padding after it, so 4 elements of 12 bytes need 3 * 16 + 12 =
        // 60 bytes. If they don't fit, nothing at all is written.
        if ((k - 1) * 16 + e > u.size) {
            StartupConsole->Output("Trying to set too much data for shader uniform %s...\n",
                                   u.name);
            return;
        }
        for (int32_t i = 0; i < k; ++i)
            changed = Store(u.data + 16 * i, in + e * i, size_t(e), changed);
        // Bytes beyond the last whole element go to the start of the next register: 28 bytes at 12
        // an element leave 4 for offset 32, if the uniform reaches that far.
        const int32_t rest = bytes - k * e;
        if (rest > 0 && k * 16 < u.size)
            changed = Store(u.data + 16 * k, in + k * e, size_t(std::min(rest, u.size - k * 16)),
                            changed);
    } else if (current && current->kind == 1 && u.columns == 4 && u.rows == 4 &&
               u.type == kMatrixType) {
        // The size is rounded up so that a uniform ending partway through a matrix still gets the
        // part that fits; the check on each float below does the cutting. A size of 48 gives one
        // matrix, of which three registers are stored.
        const int32_t n = std::min(bytes / 64, (u.size + 63) / 64);
        for (int32_t m = 0; m < n; ++m) {
            float given[16];
            std::memcpy(given, in + 64 * m, 64);
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c) {
                    const int32_t at = 64 * m + 16 * r + 4 * c;
                    if (at + 4 <= u.size)
                        changed = Store(u.data + at, &given[4 * c + r], 4, changed);
                }
        }
    } else {
        changed = Store(u.data, in, size_t(std::min(bytes, u.size)), false);
    }
    // Unchanged values leave the flag alone, so a buffer already waiting for upload stays marked.
    if (changed) shader->constantBuffers[size_t(u.buffer)].dirty = true;
}

bool Shader_SetUniformF(int32_t handle, int32_t count, double x, double y, double z, double w) {
    const double values[4] = {x, y, z, w};
    return SetFour(handle, count, values, false);
}

bool Shader_SetUniformI(int32_t handle, int32_t count, double x, double y, double z, double w) {
    const double values[4] = {x, y, z, w};
    return SetFour(handle, count, values, true);
}

bool Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values) {
    return SetArray(handle, count, values,
                    "shader_set_uniform_f_array: Array too large for shader");
}

bool Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values) {
    return SetArray(handle, count, values,
                    "shader_set_uniform_i_array: Array too large for shader");
}

bool Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* matrices) {
    NativeShader* native = nullptr;
    if (!CurrentUniform(handle, &native)) return false;
    // A matrix is 16 floats, hence 64 bytes each.
    Shader_WriteUniform(native, handle, matrices, count * 64);
    return true;
}
