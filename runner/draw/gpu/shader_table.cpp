// The shader table: the SHDR chunk read into records (every offset checked against the image),
// each record's native shader made at once, and the look-ups by index and name.
#include "runner/draw/gpu/shader_table.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/gfx/shaders/native_shader.h"

#include <cstring>
#include <vector>

namespace {

// Shader_Load turns the chunk's list of offsets into ShaderRecord objects, with ImageReader
// checking each offset before ReadEntry follows it. The records own little: names, sources and
// compiled data are pointers into the image, which must therefore outlive the table. Each record
// gets its native shader as soon as it is read, and a failure there marks the record with an error
// text but does not stop the load. Shader_FreeAll undoes everything, and every load starts with
// it.
constexpr const char* kInvalidShader = "Invalid shader";

// The table owns its records. A null item is an empty slot, kept so that later shaders retain
// their index.
std::vector<ShaderRecord*> g_Shaders;

class ImageReader {
  public:
    ImageReader(const uint8_t* image, uint32_t size) : m_image(image), m_size(size) {}

    bool Word(uint64_t at, uint32_t& out) const {
        // The position is 64 bits wide, so adding 4 to an offset near the 32-bit limit cannot wrap
        // round and pass.
        if (at + 4 > m_size) return false;
        std::memcpy(&out, m_image + at, 4);
        return true;
    }
    // The pointer for a file offset (null for 0); false when it lies outside the image.
    bool Pointer(uint32_t offset, const uint8_t*& out) const {
        out = nullptr;
        if (offset == 0) return true;
        if (offset >= m_size) return false;
        out = m_image + offset;
        return true;
    }
    // The same for a NUL-terminated text.
    bool Text(uint32_t offset, const char*& out) const {
        const uint8_t* at = nullptr;
        if (!Pointer(offset, at)) return false;
        // The terminator must lie inside the image, so that later string functions cannot run past
        // its end. The search covers only the bytes from the offset on.
        if (at && !std::memchr(at, 0, m_size - offset)) return false;
        out = reinterpret_cast<const char*>(at);
        return true;
    }
    // This is valid only for an offset that Pointer has accepted; a larger one would make the
    // subtraction wrap.
    uint32_t Available(uint32_t offset) const { return offset ? m_size - offset : 0; }

  private:
    const uint8_t* m_image;
    uint32_t m_size;
};

void FreeRecord(ShaderRecord* shader) {
    // The error text is either an allocated copy or a constant, and errorOwned tells which. For
    // the attributes only the array of pointers is freed, since the names lie in the image.
    if (shader->errorOwned) MemoryManager::Free(const_cast<char*>(shader->errorText));
    MemoryManager::Free(shader->attributeNames);
    delete shader;
}

bool ReadEntry(const ImageReader& r, uint32_t at, int32_t index, ShaderRecord* s) {
    // The fixed part is 11 words, 0x2C bytes: name, kind with a flag in the top bit, six sources,
    // vertex, pixel and the attribute count.
    uint32_t words[11];
    for (uint32_t i = 0; i < 11; ++i)
        if (!r.Word(uint64_t(at) + 4 * i, words[i])) return false;
    s->index = index;
    if (!r.Text(words[0], s->name)) return false;
    // A zero name offset becomes an empty text, which lets Shader_FindByName compare names without
    // a null test.
    if (!s->name) s->name = "";
    s->kind = int32_t(words[1] & 0x7FFFFFFF);
    for (int i = 0; i < 6; ++i)
        if (!r.Pointer(words[2 + i], s->sources[i])) return false;
    if (!r.Pointer(words[8], s->vertex) || !r.Pointer(words[9], s->pixel)) return false;
    s->vertexAvailable = r.Available(words[8]);
    s->pixelAvailable = r.Available(words[9]);
    const int32_t count = int32_t(words[10]);
    // The count is refused if negative or if the name list would end beyond 32-bit offsets.
    if (count < 0 || uint64_t(at) + 0x2C + 4 * uint64_t(count) > uint64_t(UINT32_MAX)) return false;
    s->attributeCount = count;
    s->attributeNames = static_cast<const char**>(MemoryManager::Alloc(
        sizeof(char*) * size_t(count > 0 ? count : 1), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < count; ++i) {
        uint32_t offset;
        if (!r.Word(uint64_t(at) + 0x2C + 4 * uint64_t(i), offset) ||
            !r.Text(offset, s->attributeNames[i]))
            return false;
    }
    if (words[1] & 0x80000000u) {
        // The optional part follows the attribute names. For an entry at 1000 with 3 attributes
        // the names take 1044 to 1055, the version is at 1056 and the first offset and size pair
        // at 1060.
        const uint64_t ext = uint64_t(at) + 0x2C + 4 * uint64_t(count);
        uint32_t version;
        if (!r.Word(ext, version)) return false;
        if (int32_t(version) >= 1)
            for (uint32_t i = 0; i < 4; ++i) {
                uint32_t offset, size;
                if (!r.Word(ext + 4 + 8 * i, offset) || !r.Word(ext + 8 + 8 * i, size) ||
                    !r.Pointer(offset, s->extraBlobs[i]))
                    return false;
                s->extraSizes[i] = int32_t(size);
            }
    }
    return true;
}

} // namespace

bool Shader_Load(const uint8_t* body, uint32_t size, const uint8_t* image, uint32_t imageSize) {
    Shader_FreeAll();
    if (size < 4) return false;
    uint32_t count;
    std::memcpy(&count, body, 4);
    // The list must fit in the body: 3 shaders need 4 + 12 = 16 bytes.
    if (uint64_t(count) * 4 + 4 > size) return false;
    const ImageReader r(image, imageSize);
    g_Shaders.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at;
        std::memcpy(&at, body + 4 + 4 * i, 4);
        if (at == 0) continue;
        auto* shader = new ShaderRecord();
        if (!ReadEntry(r, at, int32_t(i), shader)) {
            // The failed record is not in the table yet, so it is freed here. Those read earlier
            // stay in the table until the next Shader_FreeAll.
            FreeRecord(shader);
            return false;
        }
        g_Shaders[i] = shader;
        if (!Shader_CreateNative(shader) && !shader->errorText) {
            RunnerConsole->Output(
                "Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                shader->name);
            // The general text is used only when no more exact error was stored. It is a constant
            // and must not be marked as owned.
            shader->errorText = kInvalidShader;
        }
    }
    return true;
}

void Shader_FreeAll() {
    // The selection is cleared before the records are deleted, since the pending and current
    // pointers refer to them.
    Shader_ResetSelection();
    for (ShaderRecord*& shader : g_Shaders)
        if (shader) FreeRecord(shader), shader = nullptr;
    g_Shaders.clear();
    NativeShader_FreeAll();
}

ShaderRecord* Shader_Get(int32_t index) {
    return index >= 0 && index < int32_t(g_Shaders.size()) ? g_Shaders[size_t(index)] : nullptr;
}

int32_t Shader_Count() {
    return int32_t(g_Shaders.size());
}

bool Shader_Exists(int32_t index) {
    return Shader_Get(index) != nullptr;
}

const char* Shader_GetName(int32_t index) {
    const ShaderRecord* shader = Shader_Get(index);
    return shader ? shader->name : "<undefined>";
}

int32_t Shader_FindByName(const char* name) {
    if (!name) return -1;
    // Empty slots are skipped, and of two shaders with the same name the one with the lower index
    // is found.
    for (const ShaderRecord* shader : g_Shaders)
        if (shader && !std::strcmp(shader->name, name)) return shader->index;
    return -1;
}
