// Loads the OpenGL entry points through SDL.
#include "platform/gpu/gl_api.h"

#include <SDL.h>

// Fills the shared table of OpenGL functions by looking up each listed name. The pointers go into
// a local table first, and the shared one is replaced only once no required name is missing.
GlApi gl;

bool GlApi_Load(const char** missing) {
    GlApi loaded;
// The name serves both as the lookup string and as the text handed back in missing. Being a
// literal, it outlives the call.
#define GPU_GL_LOAD(type, member, name)                                                            \
    loaded.member = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                          \
    if (!loaded.member) {                                                                          \
        *missing = #name;                                                                          \
        return false;                                                                              \
    }
    // Expands to one lookup and check per entry, stopping at the first absent name; gl then keeps
    // its earlier contents.
    GPU_GL_FUNCTIONS(GPU_GL_LOAD)
#undef GPU_GL_LOAD
#define GPU_GL_LOAD_OPTIONAL(type, member, name)                                                   \
    loaded.member = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));
    GPU_GL_OPTIONAL_FUNCTIONS(GPU_GL_LOAD_OPTIONAL)
#undef GPU_GL_LOAD_OPTIONAL
    gl = loaded;
    return true;
}
