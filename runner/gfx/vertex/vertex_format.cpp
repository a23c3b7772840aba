// The table of script-made vertex formats: 128 buckets by the id's low bits, each in insertion
// order, with the last format found cached.
#include "runner/gfx/vertex/vertex_format.h"

#include "runner/gfx/vertex/vertex_batch.h"

#include <list>

namespace {

// Keeps finished vertex formats in hashed lists that own them, and works out each format's packed
// layout. Elements are added first; VertexFormat_Finish then assigns the id, files the format and
// derives its input elements. Lookups share one cached pointer, so whatever frees a format must
// also drop it from the cache. Both ways of freeing flush the batch before they touch the table.
constexpr uint32_t kBuckets = 128;

std::list<VertexFormat*> g_buckets[kBuckets];
VertexFormat* g_cached = nullptr;
// Not reset by VertexFormat_FreeAll, so formats made afterwards continue the numbering instead of
// starting again at the first id.
uint32_t g_counter = 0;

GpuFormat InputFormat(int32_t type) {
    switch (type) {
    case VERTEX_TYPE_FLOAT1:
        return GPU_FORMAT_R32_FLOAT;
    case VERTEX_TYPE_FLOAT2:
        return GPU_FORMAT_R32G32_FLOAT;
    case VERTEX_TYPE_FLOAT3:
        return GPU_FORMAT_R32G32B32_FLOAT;
    case VERTEX_TYPE_COLOUR:
        return GPU_FORMAT_R8G8B8A8_UNORM;
    case VERTEX_TYPE_UBYTE4:
        return GPU_FORMAT_R8G8B8A8_UINT;
    default:
        return GPU_FORMAT_R32G32B32A32_FLOAT;
    }
}

} // namespace

int32_t VertexElementType_Size(int32_t type) {
    static const int32_t kSizes[] = {0, 4, 8, 12, 16, 4, 4};
    // Types start at 1, so entry 0 is filler; a type outside 1 to 6 gives 0 and would add nothing
    // to a stride.
    return type >= 1 && type <= 6 ? kSizes[type] : 0;
}

int32_t VertexElementType_ComponentCount(int32_t type) {
    static const int32_t kCounts[] = {0, 1, 2, 3, 4, 1, 1};
    return type >= 1 && type <= 6 ? kCounts[type] : 0;
}

int32_t VertexElementType_ComponentSize(int32_t type) {
    return type >= 1 && type <= 6 ? 4 : 0;
}

// Each element starts where the previous one ended. FLOAT3 position, colour and FLOAT2 texcoord
// get offsets 0, 12 and 16, a stride of 24 and a usageMask of 2 + 4 + 16 = 22.
void VertexFormat::AddElement(int32_t type, int32_t usage, uint32_t bit) {
    VertexElement element;
    element.offset = int32_t(stride);
    element.type = type;
    element.usage = usage;
    element.bit = bit;
    elements.push_back(element);
    allElements |= bit;
    stride = uint32_t(element.offset + VertexElementType_Size(type));
    usageMask |= 1u << (usage & 31);
}

// Order matters, and the id is left out, so two formats finished separately can still be equal.
bool VertexFormat::Equals(const VertexFormat& other) const {
    if (elements.size() != other.elements.size()) return false;
    for (size_t i = 0; i < elements.size(); ++i) {
        const VertexElement& a = elements[i];
        const VertexElement& b = other.elements[i];
        if (a.offset != b.offset || a.type != b.type || a.usage != b.usage || a.bit != b.bit)
            return false;
    }
    return true;
}

void VertexFormat::BuildInputElements() {
    inputElements.clear();
    for (size_t i = 0; i < elements.size(); ++i) {
        uint32_t index = 0;
        // Counts earlier elements of the same usage: two texcoords get semantic indexes 0 and 1.
        for (size_t k = 0; k < i; ++k)
            if (elements[k].usage == elements[i].usage) ++index;
        inputElements.push_back({elements[i].usage, index, InputFormat(elements[i].type),
                                 uint32_t(elements[i].offset)});
    }
}

const VertexFormat* VertexFormat_Find(uint32_t id) {
    if (g_cached && g_cached->id == id) return g_cached;
    for (VertexFormat* format : g_buckets[id & (kBuckets - 1)])
        if (format->id == id) return g_cached = format;
    g_cached = nullptr;
    return nullptr;
}

uint32_t VertexFormat_Finish(VertexFormat* format) {
    // The low bits come from the counter, so consecutive ids go to consecutive buckets: counter
    // 130 lands in bucket 2.
    format->id = VERTEX_FORMAT_CUSTOM_BIT | g_counter++;
    g_buckets[format->id & (kBuckets - 1)].push_back(format);
    format->BuildInputElements();
    return format->id;
}

void VertexFormat_Delete(uint32_t id) {
    VertexBuilder_Flush();
    std::list<VertexFormat*>& bucket = g_buckets[id & (kBuckets - 1)];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if ((*it)->id != id) continue;
        // Must happen before the delete, or the next VertexFormat_Find would read the id of a
        // freed format.
        if (g_cached == *it) g_cached = nullptr;
        delete *it;
        bucket.erase(it);
        return;
    }
}

void VertexFormat_FreeAll() {
    VertexBuilder_Flush();
    for (std::list<VertexFormat*>& bucket : g_buckets) {
        for (VertexFormat* format : bucket)
            delete format;
        bucket.clear();
    }
    g_cached = nullptr;
}
