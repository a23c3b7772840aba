// Reading a shader blob: the counts and table offsets of its header, each row and each name
// checked to lie inside the bytes that follow the blob in the image.
#include "runner/gfx/shaders/native_shader.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns a blob of offset-linked tables into a ShaderReflection that owns copies of its names and
// code. The reader does the bounds checks: the header words are read first, then each table is
// checked as a whole, and then its rows are walked and their names copied. Offsets count from the
// start of the blob. Reading stops at the first thing that does not fit and leaves the output
// partly filled, and the ShaderReflection destructor frees what was copied up to then.
class BlobReader {
  public:
    BlobReader(const uint8_t* blob, uint32_t available) : m_blob(blob), m_available(available) {}

    bool Word(uint32_t at, int32_t& out) const {
        // The sum is made in 64 bits because an offset near the 32-bit limit would wrap to a small
        // number and pass. The copy through memcpy also allows offsets that are not aligned.
        if (uint64_t(at) + 4 > m_available) return false;
        std::memcpy(&out, m_blob + at, 4);
        return true;
    }
    // A copy of the NUL-terminated name at the offset held in the word at `at`; an offset of 0
    // gives an empty name.
    bool Name(uint32_t at, char*& out) const {
        int32_t offset;
        if (!Word(at, offset)) return false;
        const char* text = "";
        if (offset != 0) {
            if (uint32_t(offset) >= m_available) return false;
            // The terminator must lie within the available bytes, or strdup would read past them.
            const void* end = std::memchr(m_blob + offset, 0, m_available - uint32_t(offset));
            if (!end) return false;
            text = reinterpret_cast<const char*>(m_blob + offset);
        }
        // Even the empty name is a heap copy, so the destructor can free each name the same way.
        out = strdup(text);
        return true;
    }
    // Checks a whole table at once. With 100 bytes available and rows of 20 at offset 52, 2 rows
    // end at 92 and fit, while 3 would end at 112 and are refused. Negative counts and offsets are
    // refused before the casts to unsigned.
    bool Table(int32_t count, int32_t offset, uint32_t rowSize) const {
        return count >= 0 && offset >= 0 &&
               uint64_t(uint32_t(offset)) + uint64_t(uint32_t(count)) * rowSize <= m_available;
    }
    const uint8_t* At(uint32_t offset) const { return m_blob + offset; }

  private:
    const uint8_t* m_blob;
    uint32_t m_available;
};

} // namespace

ShaderReflection::~ShaderReflection() {
    for (ConstantBuffer& b : constantBuffers)
        std::free(b.name);
    for (Variable& v : variables)
        std::free(v.name);
    for (Sampler& s : samplers)
        std::free(s.name);
    for (Input& i : inputs) {
        std::free(i.name);
        std::free(i.attribute);
    }
    std::free(bytecode);
}

bool ShaderBlob_Reflect(const uint8_t* blob, uint32_t available, ShaderReflection& out) {
    if (!blob) return false;
    const BlobReader r(blob, available);
    // The header is 13 words, so a blob shorter than 52 bytes is refused here.
    int32_t header[13];
    for (int i = 0; i < 13; ++i)
        if (!r.Word(4 * uint32_t(i), header[i])) return false;
    const int32_t cbCount = header[1], varCount = header[2], samplerCount = header[3];
    const int32_t inputCount = header[5], codeSize = header[6];
    // These checks cover every row in full, which is why the results of the Word calls on row
    // fields below are ignored. Names lie outside the rows and are checked one by one.
    if (!r.Table(cbCount, header[7], 20) || !r.Table(varCount, header[8], 32) ||
        !r.Table(samplerCount, header[9], 12) || !r.Table(inputCount, header[11], 20) ||
        !r.Table(codeSize, header[12], 1))
        return false;
    for (int32_t i = 0; i < cbCount; ++i) {
        const uint32_t row = uint32_t(header[7]) + 20 * uint32_t(i);
        ShaderReflection::ConstantBuffer b{};
        if (!r.Name(row, b.name)) return false;
        // The row is stored as soon as its name is copied, so that the destructor owns the name if
        // a later check fails.
        out.constantBuffers.push_back(b);
        r.Word(row + 4, out.constantBuffers.back().slot);
        r.Word(row + 8, out.constantBuffers.back().unused0);
        r.Word(row + 12, out.constantBuffers.back().unused1);
        r.Word(row + 16, out.constantBuffers.back().size);
        // The size is used later as an allocation and buffer size, so a negative one rejects the
        // blob.
        if (out.constantBuffers.back().size < 0) return false;
    }
    for (int32_t i = 0; i < varCount; ++i) {
        const uint32_t row = uint32_t(header[8]) + 32 * uint32_t(i);
        ShaderReflection::Variable v{};
        if (!r.Name(row, v.name)) return false;
        out.variables.push_back(v);
        ShaderReflection::Variable& k = out.variables.back();
        // The order of the pointers is the order of the words in the row: field 0 is read at byte
        // 4 and field 6 at byte 28, the last word of the 32.
        int32_t* fields[7] = {&k.buffer,  &k.offset, &k.size,    &k.type,
                              &k.columns, &k.rows,   &k.elements};
        for (int f = 0; f < 7; ++f)
            r.Word(row + 4 + 4 * uint32_t(f), *fields[f]);
    }
    for (int32_t i = 0; i < samplerCount; ++i) {
        const uint32_t row = uint32_t(header[9]) + 12 * uint32_t(i);
        ShaderReflection::Sampler s{};
        if (!r.Name(row, s.name)) return false;
        out.samplers.push_back(s);
        r.Word(row + 4, out.samplers.back().slot);
        r.Word(row + 8, out.samplers.back().unused);
    }
    for (int32_t i = 0; i < inputCount; ++i) {
        const uint32_t row = uint32_t(header[11]) + 20 * uint32_t(i);
        ShaderReflection::Input in{};
        if (!r.Name(row, in.name)) return false;
        // Stored before the attribute is read, because a failure there must still leave the first
        // name to the destructor. The attribute stays null until then, which free accepts.
        out.inputs.push_back(in);
        ShaderReflection::Input& k = out.inputs.back();
        r.Word(row + 4, k.index);
        if (!r.Name(row + 8, k.attribute)) return false;
        r.Word(row + 12, k.unused0);
        r.Word(row + 16, k.unused1);
    }
    out.bytecodeSize = codeSize;
    // The extra zeroed byte terminates the text, since the code in the blob is bounded by its size
    // and need not end in a NUL.
    out.bytecode = static_cast<char*>(std::calloc(size_t(codeSize) + 1, 1));
    std::memcpy(out.bytecode, r.At(uint32_t(header[12])), size_t(codeSize));
    return true;
}
