// The listener's compression of saved states, through the buffer's deflate and inflate.
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/data/buffers/buffer.h"
#include "runner/rollback/rollback_listener.h"

namespace {

using Transform = uint8_t* (*)(IBuffer& buffer, int32_t size, int32_t* length);

// Shared by both directions: the input is copied into a temporary buffer, transformed, and the
// result copied into memory from the listener's Allocate, which passes to the caller. The output
// is null with size 0 unless the call returns true.
bool Apply(Rollback::LFSessionListener& listener, const uint8_t* data, int32_t size, uint8_t** out,
           int32_t* outSize, Transform transform) {
    *out = nullptr;
    *outSize = 0;
    if (!data || size <= 0) return false;
    // Exactly as large as the input and with alignment 1, so the bytes lie without gaps.
    Buffer_Standard buffer(size, BUFFER_FIXED, 1);
    buffer.WriteBytes(data, 1, size);
    int32_t length = 0;
    uint8_t* block = transform(buffer, size, &length);
    if (!block || length <= 0) {
        // A block can come back with no usable length and must still be freed.
        if (block) MM_FREE(block);
        return false;
    }
    *out = listener.Allocate(size_t(length));
    std::memcpy(*out, block, size_t(length));
    *outSize = length;
    // The transform's own block ends here; the caller holds only the copy.
    MM_FREE(block);
    return true;
}

} // namespace

namespace Rollback {

bool LFSessionListener::CompressState(const uint8_t* data, int32_t size, uint8_t** out,
                                      int32_t* outSize) {
    return Apply(*this, data, size, out, outSize,
                 [](IBuffer& b, int32_t n, int32_t* length) { return b.Compress(0, n, length); });
}

bool LFSessionListener::DecompressState(const uint8_t* data, int32_t size, uint8_t** out,
                                        int32_t* outSize) {
    // The size goes unused, as the buffer holds just the compressed bytes.
    return Apply(*this, data, size, out, outSize,
                 [](IBuffer& b, int32_t, int32_t* length) { return b.Decompress(length); });
}

} // namespace Rollback
