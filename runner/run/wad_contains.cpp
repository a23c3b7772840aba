// Wad_Contains: a pointer's place against the loaded game image.
#include "runner/run/wad_contains.h"

#include <cstdint>

#include "runner/run/loader_state.h"

bool Wad_Contains(const void* pointer) {
    const auto* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* start = g_Loader.image.start;
    return p && start && p >= start && p < start + g_Loader.image.size;
}
