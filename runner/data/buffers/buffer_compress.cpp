// IBuffer's zlib streams: the one-call compression of a range and the inflation of the
// used bytes.
#include "runner/data/buffers/buffer.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

// Turns a range of the buffer into a zlib stream and turns the used bytes back from one. Both
// directions allocate a block, let zlib fill it and hand it to the caller, who then owns it; the
// buffer's own bytes and position stay as they are. On failure the result is null and the length
// is not written.
uint8_t* IBuffer::Compress(int32_t offset, int32_t count, int32_t* length) {
    UsedRange(&offset, &count);
    if (count <= 0) return nullptr;
    // Room for incompressible input: count plus a hundredth plus 12, so 1000 bytes get 1000 + 10 +
    // 12 = 1022. compress2 then replaces capacity with the size it really produced.
    uLongf capacity = static_cast<uLongf>(count / 100 + int64_t{count} + 12);
    auto* block = static_cast<uint8_t*>(MM_ALLOC(capacity, false));
    if (!block) return nullptr;
    if (compress2(block, &capacity, data + offset, static_cast<uLong>(count),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        MM_FREE(block);
        return nullptr;
    }
    // If the shrink fails, the larger block still holds the stream and is returned instead.
    auto* shrunk = static_cast<uint8_t*>(MM_REALLOC(block, capacity));
    if (shrunk) block = shrunk;
    if (length) *length = static_cast<int32_t>(capacity);
    return block;
}

uint8_t* IBuffer::Decompress(int32_t* length) {
    if (usedSize <= 0) return nullptr;
    z_stream stream{};
    int rc = inflateInit(&stream);
    if (rc != Z_OK) {
        RunnerConsole->Output("inflateInit failed with error:%d\n", rc);
        return nullptr;
    }
    // Both the first capacity and each later growth: 3000 used bytes give 8192, 5000 give 10000.
    const int64_t step = std::max<int64_t>(8192, 2 * int64_t{usedSize});
    int64_t capacity = step;
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(capacity), false));
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(usedSize);
    int64_t produced = 0;
    while (block) {
        stream.next_out = block + produced;
        stream.avail_out = static_cast<uInt>(capacity - produced);
        rc = inflate(&stream, Z_NO_FLUSH);
        // Counted from the block's start, so the next round continues there even if the block has
        // moved.
        produced = capacity - stream.avail_out;
        if (rc == Z_STREAM_END) break;
        // A stream that stops short of its end leaves nothing more to read.
        if (rc != Z_OK || (stream.avail_out > 0 && stream.avail_in == 0)) {
            if (rc == Z_OK) rc = Z_BUF_ERROR;
            RunnerConsole->Output("inflate failed with error:%d %s\n", rc,
                                  stream.msg ? stream.msg : "");
            inflateEnd(&stream);
            MM_FREE(block);
            return nullptr;
        }
        if (stream.avail_out == 0) {
            if (capacity + step > INT32_MAX) {
                RunnerConsole->Output("inflate failed with error:%d %s\n", Z_MEM_ERROR, "");
                inflateEnd(&stream);
                MM_FREE(block);
                return nullptr;
            }
            capacity += step;
            auto* grown = static_cast<uint8_t*>(MM_REALLOC(block, static_cast<uint64_t>(capacity)));
            // The failed reallocation leaves the old block to free; the null then ends the loop,
            // and inflateEnd still runs below.
            if (!grown) MM_FREE(block);
            block = grown;
        }
    }
    inflateEnd(&stream);
    if (!block) return nullptr;
    if (length) *length = static_cast<int32_t>(produced);
    return block;
}
