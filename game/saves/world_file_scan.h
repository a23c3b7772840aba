// Where a world file's chunk records lie in its text and which of its strings may be special
// texts, found by one pass over the text without parsing it into values, so that each record is
// then read alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // Each cell's record; empty unless the text is read and shaped.
    std::vector<CTextSpan> records;
    // The strings, quotes included, whose text may begin with "@" (it does, or it begins with an
    // escape of it), among the values anywhere in the text: keys are left out.
    std::vector<CTextSpan> specials;
};

// Told after each record of the grid what was found so far and how many records were scanned;
// the scan stops, reading nothing, when it answers false.
using CScanWatch = std::function<bool(const CWorldSpans& found, size_t records)>;

CWorldSpans WorldFile_Scan(const std::string& text, int32_t countX, int32_t countY,
                           const CScanWatch& watch = nullptr);
