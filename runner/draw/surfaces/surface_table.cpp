// The surface table: creating, freeing, resizing and looking up surfaces.
#include "runner/draw/surfaces/surface_table.h"

#include "runner/core/errors/error.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/pass/application_surface.h"

#include <map>
#include <vector>

// Read in GR_Surface_Create alone within this file, so a change affects later creations and
// resizes.
bool g_SurfaceDepthBuffers = true;

namespace {

// A map keeps its elements in place, so a record's address stays good while others are added or
// erased, until that record itself is erased.
std::map<int32_t, SurfaceRecord> g_surfaces;
// Only moves forward, and freeing or clearing does not set it back, so a stale id held by a script
// does not start to mean a newer surface.
int32_t g_counter = 0;

// The application surface's id and the size scripts see for it.
ApplicationSurfaceState& App() {
    return g_ApplicationSurface;
}

// Indexed by format number; the null entries are numbers GR_Surface_IsValidFormat rejects. A new
// format needs both changed together.
const char* const kFormatNames[] = {nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    "surface_rgba8unorm",
                                    nullptr,
                                    nullptr,
                                    "surface_r16float",
                                    "surface_r32float",
                                    "surface_rgba4unorm",
                                    "surface_r8unorm",
                                    "surface_rg8unorm",
                                    "surface_rgba16float",
                                    "surface_rgba32float"};

// The application surface falls back to 1 by 1, so code that divides by its size does not meet a
// zero.
void Forget(int32_t id) {
    g_surfaces.erase(id);
    if (id == App().surfaceId) App().width = App().height = 1;
}

} // namespace

// With id -1 it makes a new surface, otherwise it fills an existing record again. In the second
// case the old textures must already be freed, since their ids are overwritten. On failure the
// record is erased, so an id passed in is lost too.
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format) {
    if (id == -1) {
        while (g_surfaces.count(g_counter))
            ++g_counter;
        id = g_counter++;
        g_surfaces[id] = SurfaceRecord{id, -1, -1, 0, 0};
    } else if (!g_surfaces.count(id)) {
        return -1;
    }
    SurfaceRecord& record = g_surfaces[id];
    const int32_t colour = GR_Texture_CreateEmpty(width, height, true, uint32_t(format));
    // An entry without a GPU texture counts as failure too, and then the entry itself has to be
    // given back.
    if (colour < 0 || !GR_Texture_GetEntry(colour) || !GR_Texture_GetEntry(colour)->gpu) {
        if (colour >= 0) GR_Texture_Free(colour);
        Forget(id);
        return -1;
    }
    int32_t depth = -1;
    if (g_SurfaceDepthBuffers) {
        depth = GR_Texture_CreateEmpty(width, height, false, SURFACE_FORMAT_DEPTH);
        if (depth < 0) {
            // The colour texture is not in the record yet, so it must be freed here by hand.
            GR_Texture_Free(colour);
            Forget(id);
            return -1;
        }
    }
    record.colourTexture = colour;
    record.depthTexture = depth;
    record.width = width;
    record.height = height;
    if (id == App().surfaceId) App().width = width, App().height = height;
    return id;
}

void GR_Surface_Free(int32_t id, bool force) {
    // Only a forced call may remove the application surface.
    if (!force && id == App().surfaceId) return;
    // Waiting vertices may still use the textures, so they are drawn before those go.
    VertexBuilder_Flush();
    if (!GR_Surface_FreeTextures(id)) return;
    g_surfaces.erase(id);
}

// Leaves the record in place with the old texture ids in it. Callers must then erase it, as Free
// and FreeAll do, or overwrite the ids, as Resize does.
SurfaceRecord* GR_Surface_FreeTextures(int32_t id) {
    SurfaceRecord* record = GR_Surface_Get(id);
    if (!record) return nullptr;
    // Looks at the depth target and all four colour slots, because a bound texture has to be
    // unbound before it is freed.
    bool bound = id == GR_Surface_GetDepthTarget();
    for (int32_t slot = 0; slot < 4; ++slot)
        bound = bound || id == GR_Surface_GetTargetSlot(slot);
    if (bound) GR_Surface_ResetTarget();
    GR_Texture_Free(record->colourTexture);
    GR_Texture_Free(record->depthTexture);
    return record;
}

void GR_Surface_FreeAll() {
    // The ids are copied first, so the loop does not rely on the map staying unchanged while
    // targets are reset.
    std::vector<int32_t> ids;
    for (const auto& [id, record] : g_surfaces)
        ids.push_back(id);
    for (int32_t id : ids)
        GR_Surface_FreeTextures(id);
    g_surfaces.clear();
    App().surfaceId = APPLICATION_SURFACE_NONE;
}

bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height) {
    if (GR_Surface_IsInUse(id)) {
        Error_Report("Surface in use via surface_set_target(). It can not be resized until it has "
                     "been removed from the surface stack.");
        return false;
    }
    VertexBuilder_Flush();
    SurfaceRecord* record = GR_Surface_FreeTextures(id);
    if (!record) return false;
    // Clears the freed ids and the size, so the record does not point at dead textures while new
    // ones are made.
    record->colourTexture = -1;
    record->depthTexture = -1;
    record->width = record->height = 0;
    if (id == App().surfaceId) App().width = App().height = 1;
    // Creation returns -1 on failure, which differs from id; the surface is then gone from the
    // table, not back at its old size.
    return GR_Surface_Create(width, height, id, SURFACE_FORMAT_RGBA8UNORM) == id;
}

bool GR_Surface_Exists(int32_t id) {
    return g_surfaces.count(id) != 0;
}

// The pointer is valid until the surface is erased, so it should not be kept across a free or a
// resize.
SurfaceRecord* GR_Surface_Get(int32_t id) {
    const auto it = g_surfaces.find(id);
    return it == g_surfaces.end() ? nullptr : &it->second;
}

int32_t GR_Surface_GetWidth(int32_t id) {
    if (id == App().surfaceId) return App().width;
    const SurfaceRecord* r = GR_Surface_Get(id);
    return r ? r->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id) {
    if (id == App().surfaceId) return App().height;
    const SurfaceRecord* r = GR_Surface_Get(id);
    return r ? r->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id) {
    const SurfaceRecord* r = GR_Surface_Get(id);
    return r ? r->colourTexture : -1;
}

int32_t GR_Surface_GetDepthTexture(int32_t id) {
    const SurfaceRecord* r = GR_Surface_Get(id);
    return r ? r->depthTexture : -1;
}

int32_t GR_Surface_GetFormat(int32_t id) {
    const SurfaceRecord* r = GR_Surface_Get(id);
    const TextureRecord* t = r ? GR_Texture_GetEntry(r->colourTexture) : nullptr;
    // The format is read from the GPU texture, as the record does not store it.
    return t && t->gpu ? int32_t(t->gpu->format) : 0;
}

bool GR_Surface_HasDepth(int32_t id) {
    const SurfaceRecord* r = GR_Surface_Get(id);
    return r && r->depthTexture != -1;
}

bool GR_Surface_IsValidFormat(int32_t format) {
    // Admits 6 and 9 to 15, which also keeps the index into kFormatNames in range.
    return format == 6 || (format >= 9 && format <= 15);
}

const char* GR_Surface_FormatName(int32_t format) {
    return GR_Surface_IsValidFormat(format) ? kFormatNames[format] : "surface_unknown";
}

int32_t GR_Surface_IdCounter() {
    return g_counter;
}
