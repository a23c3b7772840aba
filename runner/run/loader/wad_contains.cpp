// Whether data lies inside the loaded game image.
#include "runner/run/loader/loader_state.h"

#include <functional>

bool Wad_Contains(const void* pointer) {
    const uint8_t* start = g_Loader.image.start;
    if (!start || !pointer) return false;
    const auto* p = static_cast<const uint8_t*>(pointer);
    return !std::less<const uint8_t*>()(p, start) &&
           std::less<const uint8_t*>()(p, start + g_Loader.image.size);
}
