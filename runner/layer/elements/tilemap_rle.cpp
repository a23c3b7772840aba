// The run-length encoding of tilemap cells in the data file: a control byte per run, with bit 7
// for a repeated cell ((b & 0x7F) + 1 copies of the next u32) and else (b & 0x7F) literal cells.
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/layer/layers/layer.h"

namespace {

uint32_t ReadCell(const uint8_t* at) {
    uint32_t cell;
    std::memcpy(&cell, at, 4);
    return cell;
}

} // namespace

void TilemapData_DecodeRLE(const uint8_t* source, uint32_t* cells, int32_t count) {
    int64_t missing = count;
    int64_t written = 0;
    while (missing > 0) {
        const uint8_t b = *source++;
        const int64_t run = (b & 0x80) ? (b & 0x7F) + 1 : (b & 0x7F);
        for (int64_t i = 0; i < run; ++i) {
            const uint32_t cell = ReadCell((b & 0x80) ? source : source + 4 * i);
            if (written < count) cells[written++] = cell;
        }
        source += (b & 0x80) ? 4 : 4 * run;
        missing -= run;
    }
    if (missing != 0)
        StartupConsole->Output("size mismatch got %d expected %d - sz=%d\n",
                               int32_t(count - missing), count, int32_t(missing));
}

int64_t TilemapData_MeasureRLE(const uint8_t* source, uint64_t available, int32_t count) {
    uint64_t used = 0;
    int64_t missing = count;
    while (missing > 0) {
        if (used + 1 > available) return -1;
        const uint8_t b = source[used++];
        const uint64_t bytes = (b & 0x80) ? 4 : 4u * (b & 0x7F);
        if (used + bytes > available) return -1;
        used += bytes;
        missing -= (b & 0x80) ? (b & 0x7F) + 1 : (b & 0x7F);
    }
    return int64_t(used);
}
