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

// The span of the "tile_data" value of each cell's record, column by column (countY cells a
// column); an empty span for a record without one. Empty when the text is no world of that grid.
std::vector<CTextSpan> WorldFile_TileSpans(const std::string& text, int32_t countX,
                                           int32_t countY);
