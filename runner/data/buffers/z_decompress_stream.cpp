// ZDecompressStream: zlib's inflate over 16 KB chunks, its memory from the memory manager.
#include "runner/data/buffers/z_decompress_stream.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/buffers/stream.h"

#include <zlib.h>

#include <cstring>

namespace {

// Inflates a zlib stream held in one CStream into a new one. ZDecompressStream reads a length,
// sets up the compressed bytes as a second stream and hands them to Inflate, which feeds zlib
// chunk by chunk and appends each piece of output. The caller owns the result, or gets null if
// inflating fails.
constexpr uInt kChunk = 16384;

voidpf ZAlloc(voidpf, uInt items, uInt size) {
    // Widened to 64 bits before multiplying, so the product of two 32-bit numbers cannot wrap.
    return MM_ALLOC(uint64_t{items} * size, true);
}

void ZFree(voidpf, voidpf block) {
    MM_FREE(block);
}

// Inflates the bytes into the output; false on any inflate failure or an early end.
bool Inflate(const uint8_t* bytes, int64_t size, CStream* output) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    z.zalloc = ZAlloc;
    z.zfree = ZFree;
    if (inflateInit(&z) != Z_OK) return false;
    uint8_t chunk[kChunk];
    int64_t offset = 0;
    int status = Z_OK;
    do {
        int64_t n = size - offset < kChunk ? size - offset : kChunk;
        z.next_in = const_cast<Bytef*>(bytes + offset);
        z.avail_in = static_cast<uInt>(n);
        offset += n;
        // One input chunk can inflate to many output chunks, so this repeats as long as the output
        // chunk was filled completely.
        do {
            z.next_out = chunk;
            z.avail_out = kChunk;
            status = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR is not in this list: it only means that no progress was possible, as
            // when the previous call had just used up the input and filled the chunk.
            if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR ||
                status == Z_STREAM_ERROR) {
                inflateEnd(&z);
                return false;
            }
            output->WriteBytes(chunk, kChunk - z.avail_out);
        } while (z.avail_out == 0);
    } while (status != Z_STREAM_END && offset < size);
    inflateEnd(&z);
    // Input that runs out before zlib reports the end of the stream counts as a failure.
    return status == Z_STREAM_END;
}

} // namespace

CStream* ZDecompressStream(CStream* input) {
    int32_t length = input->ReadInt32();
    CStream compressed;
    if (length != 0) {
        // Cut to the bytes that remain; a negative length gives 0 bytes, which Inflate refuses.
        int64_t n = length < 0 ? 0 : (length < input->Remaining() ? length : input->Remaining());
        compressed.Borrow(input->data + input->position, n);
        input->position += n;
    } else {
        compressed.WriteBytes(input->data, input->capacity);
        compressed.position = 0;
        input->position = input->capacity;
    }
    RunnerConsole->Output("ZDecompressStream %d\n", length);
    auto* output = new CStream();
    if (!Inflate(compressed.data, compressed.capacity, output)) {
        delete output;
        return nullptr;
    }
    RunnerConsole->Output("Done ZDecompressStream\n");
    // Writing left the position at the end, so it is moved back for the caller to read from the
    // start.
    output->position = 0;
    return output;
}
