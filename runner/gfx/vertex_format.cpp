// The table of script-made vertex formats.
#include "runner/gfx/vertex_format.h"

#include <vector>

namespace {

std::vector<VertexFormat> g_formats;

} // namespace

const VertexFormat* VertexFormat_Find(uint32_t id) {
    for (const VertexFormat& format : g_formats)
        if (format.id == id) return &format;
    return nullptr;
}
