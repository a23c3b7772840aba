// Fonts that dbg_add_font_glyphs queues for the overlay: merged into the overlay's font at the
// next start of its interface frame.
#pragma once

#include <cstdint>
#include <vector>

struct FontRequest {
    std::vector<uint8_t> bytes; // the font file
    float pixelSize = 8;
    int32_t rangeKind = -1; // 0 Greek ... 7 Vietnamese; any other value Latin
};

void DebugFont_QueueRequest(FontRequest request);
// Every queued request, newest first; the queue is empty afterwards.
std::vector<FontRequest> DebugFont_TakeRequests();
