// Where each chunk record's tiles lie in a world file's text, found by one pass over the text
// without parsing it into values: a restored chunk keeps its tiles' text as the file holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CTextSpan {
    size_t at = 0;
    size_t length = 0;
};

// What the scan of a world file's text found, cells column by column (countY cells a column).
struct CWorldSpans {
    // False when the text is no JSON object or a value of its grid cannot be read.
    bool read = false;
    // True when its "chunks" are exactly countX columns of countY records each.
    bool shaped = false;
    // The "chunks" value.
    CTextSpan chunks;
    // Each cell's record, and its "tile_data" value (an empty span where it has none); both empty
    // unless the text is read and shaped.
    std::vector<CTextSpan> records;
    std::vector<CTextSpan> tiles;
};

CWorldSpans WorldFile_Scan(const std::string& text, int32_t countX, int32_t countY);
