// Line tables and source texts of the debug file, read with every offset checked.
#include "runner/debug/link/line_info.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "runner/code/compiled/code_unit.h"
#include "runner/code/interpreter/vm_context.h"
#include "runner/run/loader/debug_info.h"

namespace {

// Turns a bytecode offset into a source line in two steps. The code unit's table in the debug
// image gives the source position for the offset, and a line map built from the unit's source text
// gives the line for that position. Offsets found in the image are checked against its size before
// they are followed, and a failed lookup yields an empty table, null or -1, which the next step
// accepts. Tables and texts point into the image, so they last only as long as it does.
constexpr const char* kMarker = "#line ";
constexpr size_t kMarkerLength = 6;

bool WordAt(const uint8_t* base, uint64_t size, uint64_t index, uint32_t* out) {
    if (!base || (index + 1) * 4 > size) return false;
    std::memcpy(out, base + index * 4, 4);
    return true;
}

// A terminated text inside the image at that offset; null when the offset lies outside it.
const char* TextAt(uint32_t offset) {
    if (offset == 0 || offset >= g_DebugInfo.size) return nullptr;
    const auto* text = reinterpret_cast<const char*>(g_DebugInfo.image + offset);
    return std::memchr(text, 0, g_DebugInfo.size - offset) ? text : nullptr;
}

} // namespace

LineTable LineInfo_TableOf(int32_t codeIndex) {
    const DebugInfoState& d = g_DebugInfo;
    uint32_t entry = 0, offset = 0, words = 0;
    if (codeIndex < 0 || uint32_t(codeIndex) >= d.codeCount ||
        !WordAt(d.entryOfCode, uint64_t(d.codeCount) * 4, uint32_t(codeIndex), &entry) ||
        int32_t(entry) < 0 || entry >= d.entryCount ||
        !WordAt(d.entryOffsets, uint64_t(d.entryCount) * 4, entry, &offset) || offset == 0 ||
        !WordAt(d.image, d.size, 0, &words) || uint64_t(offset) + 4 > d.size)
        return {};
    std::memcpy(&words, d.image + offset, 4);
    // The table starts with its length in words, two to a pair: 6 words make 3 pairs, or 24 bytes
    // after the count.
    const uint64_t pairs = words / 2;
    if (uint64_t(offset) + 4 + pairs * 8 > d.size) return {};
    return {d.image + offset + 4, uint32_t(pairs)};
}

const char* LineInfo_SourceOf(int32_t codeIndex) {
    const DebugInfoState& d = g_DebugInfo;
    uint32_t record = 0, text = 0;
    if (codeIndex < 0 || !WordAt(d.scripts, d.scriptsSize, uint32_t(codeIndex), &record) ||
        record == 0 || !WordAt(d.image, d.size, 0, &text) || uint64_t(record) + 4 > d.size)
        return nullptr;
    // The script table gives a record, and the record's first word is the offset of the text
    // itself.
    std::memcpy(&text, d.image + record, 4);
    return TextAt(text);
}

const char* LineInfo_InstanceName(uint32_t k) {
    const DebugInfoState& d = g_DebugInfo;
    uint32_t record = 0, name = 0;
    if (k >= d.instanceCount || !WordAt(d.instances, d.instancesSize, k, &record) ||
        !WordAt(d.image, d.size, 0, &name) || record == 0 || uint64_t(record) + 4 > d.size)
        return nullptr;
    std::memcpy(&name, d.image + record, 4);
    return TextAt(name);
}

int32_t LineInfo_FindPosition(const LineTable& table, int32_t offset) {
    int32_t found = -1;
    for (uint32_t i = 0; i < table.count; ++i) {
        int32_t pair[2];
        std::memcpy(pair, table.pairs + uint64_t(i) * 8, 8);
        // Stopping here relies on pairs sorted by offset. With {0,0}, {8,15}, {20,40}, offset 12
        // gives 15.
        if (pair[0] > offset) break;
        found = pair[1];
    }
    return found;
}

const LineMap& LineInfo_Map(const char* text) {
    static std::unordered_map<const char*, LineMap> cache;
    const auto found = cache.find(text);
    if (found != cache.end()) return found->second;
    // References to map elements survive rehashing, so a returned LineMap stays valid as other
    // texts are added.
    LineMap& map = cache[text];
    map.entries.push_back({0, 1, nullptr});
    int32_t line = 1, codePoint = 0;
    const char* name = nullptr;
    for (const char* p = text; *p; ++p) {
        // Continuation bytes belong to the code point before them.
        if ((uint8_t(*p) & 0xC0) == 0x80) continue;
        if (*p == '\n') {
            // A marker starts one byte into the line after the newline.
            if (p[1] && std::strncmp(p + 2, kMarker, kMarkerLength) == 0) {
                const char* at = p + 2 + kMarkerLength;
                const char* end = at;
                while (*end && !std::isspace(uint8_t(*end)))
                    ++end;
                map.names.emplace_back(at, size_t(end - at));
                // Entries keep this pointer. A deque doesn't move its strings when it grows at the
                // end, so the pointer stays good.
                name = map.names.back().c_str();
                line = std::atoi(end) - 1;
            }
            map.entries.push_back({codePoint, line + 1, name});
            ++line;
        }
        ++codePoint;
    }
    map.entries.push_back({codePoint, line, nullptr});
    return map;
}

int32_t LineInfo_GetSourceLine(const char* text, int32_t position, const char** name) {
    if (name) *name = nullptr;
    if (!text || position < 0) return -1;
    const std::vector<LineEntry>& entries = LineInfo_Map(text).entries;
    // The last entry only closes the last line.
    const auto last = entries.end() - 1;
    const auto next =
        std::upper_bound(entries.begin(), last, position,
                         [](int32_t p, const LineEntry& e) { return p < e.position; });
    // Positions at or past the closing entry belong to no line, so an empty text gives -1 even for
    // position 0.
    if (next == entries.begin() || position >= last->position) return -1;
    const LineEntry& e = *(next - 1);
    if (name) *name = e.name;
    return e.line;
}

int32_t LineInfo_LineOfFrame(const VMContext* ctx, int32_t offset) {
    if (!ctx || !ctx->code) return -1;
    const int32_t index = ctx->code->index;
    return LineInfo_GetSourceLine(LineInfo_SourceOf(index),
                                  LineInfo_FindPosition(LineInfo_TableOf(index), offset), nullptr);
}
