// The grid's record (header 603): width, height, then the cells column by column.
#include "runner/core/values/rvalue.h"
#include "runner/data/buffers/stream.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_record.h"
#include "runner/data/ds/ds_value_stream.h"

#include <cstdint>

namespace {

constexpr int32_t kGridHeader = 603;

} // namespace

void CDS_Grid::Write(RValue* out) const {
    CStream stream;
    stream.WriteInt32(kGridHeader);
    stream.WriteInt32(width);
    stream.WriteInt32(height);
    // Read depends on this order, columns outside and rows inside. A grid without cells writes
    // just the header and its two sizes.
    for (int32_t x = 0; cells && x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            WriteValue(&stream, &cells[x + y * width]);
    DsRecord_ToResult(out, &stream);
}

bool CDS_Grid::Read(const char* text, bool legacy) {
    CStream stream;
    stream.FromHex(text);
    // The mode derived from the header tells DsRecord_ReadInto how to read each value; a negative
    // one rejects the record before the grid is touched.
    int32_t mode = DsRecord_Mode(stream.ReadInt32(), kGridHeader - 3, legacy);
    if (mode < 0) return false;
    int32_t w = stream.ReadInt32();
    int32_t h = stream.ReadInt32();
    // Tested before SetSize, so a refused record leaves the grid as it was. The product is 64-bit:
    // 65536 × 65536 would wrap to 0 in 32 bits and pass.
    if (w > 0 && h > 0 && int64_t{w} * h > DsRecord_Count(INT32_MAX, &stream, 1)) return false;
    SetSize(w, h);
    for (int32_t x = 0; cells && x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            DsRecord_ReadInto(&cells[x + y * width], &stream, mode, &proxy, DS_KIND_GRID, this);
    return true;
}
