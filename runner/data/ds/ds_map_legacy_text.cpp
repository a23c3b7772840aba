// The legacy text form of maps: F:key:value entries joined by ',', where F - '0' flags a string
// key (bit 0) and a string value (bit 1); a real is the hex of its float64 from the top byte
// down, a string the hex of its bytes. Only uppercase hex letters decode correctly.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_text.h"

#include <cstring>

namespace {

const char* TokenEnd(const char* p) {
    while (*p && *p != ',' && *p != ':')
        ++p;
    return p;
}

int32_t Nibble(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

uint8_t Byte(char high, char low) {
    return static_cast<uint8_t>(Nibble(high) * 16 + Nibble(low));
}

// Up to 16 digits; missing low bytes (and a missing last digit) are 0.
void ParseReal(RValue* value, const char* from, const char* to) {
    uint64_t bits = 0;
    int64_t digits = to - from < 16 ? to - from : 16;
    for (int64_t i = 0; i < 16; i += 2) {
        char high = i < digits ? from[i] : '0';
        char low = i + 1 < digits ? from[i + 1] : '0';
        bits = bits << 8 | Byte(high, low);
    }
    std::memcpy(&value->val, &bits, sizeof bits);
    value->kind = VALUE_REAL;
}

// Hex pairs to bytes; an odd last digit is dropped.
void ParseString(RValue* value, const char* from, const char* to) {
    int64_t n = (to - from) / 2;
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(n) + 1, true));
    for (int64_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(Byte(from[2 * i], from[2 * i + 1]));
    RValue_InitString(value, text);
    MM_FREE(text);
}

void Parse(RValue* value, const char* from, const char* to, bool isString) {
    if (isString)
        ParseString(value, from, to);
    else
        ParseReal(value, from, to);
}

} // namespace

void DsText_ReadLegacyMap(CDS_Map* map, const char* text) {
    const char* p = text;
    while (*p) {
        int32_t flags = *p++ - '0';
        if (*p != ':') return;
        ++p;
        const char* keyEnd = TokenEnd(p);
        RValue key{};
        Parse(&key, p, keyEnd, (flags & 1) != 0);
        p = keyEnd;
        if (*p == ':') ++p;
        const char* valueEnd = TokenEnd(p);
        RValue value{};
        Parse(&value, p, valueEnd, (flags & 2) != 0);
        p = valueEnd;
        if (*p) ++p;
        map->Append(&key, &value);
        RValue_Free(&key);
        RValue_Free(&value);
    }
}
