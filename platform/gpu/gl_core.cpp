// The device core: a GL 3.3 core context on a hidden SDL window, the driver's limits and
// extensions, and the adapter description taken from GL's strings.
#include "platform/gpu/gl_core.h"

#include <SDL.h>
#include <malloc.h>

#include <cstring>

namespace {

// The framebuffer configuration of the window layer's GL windows, so that this context
// can draw on them. A back buffer has no depth or stencil buffer: depth targets are
// textures, and a window's framebuffer without one lets the driver take its plain paths.
void SetWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

struct VendorId {
    const char* name;
    uint32_t id;
};

// PCI vendor ids of the names GL_VENDOR reports.
constexpr VendorId kVendors[] = {
    {"NVIDIA", 0x10DE}, {"AMD", 0x1002}, {"ATI", 0x1002}, {"Intel", 0x8086}};

const char* GlText(GLenum name) {
    const GLubyte* text = gl.GetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

std::shared_ptr<GlCore> GlCore::Create(std::string& error) {
    std::shared_ptr<GlCore> core(new GlCore());
    if (!core->Init(error)) return nullptr;
    return core;
}

bool GlCore::Init(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    SetWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string("GL window: ") + SDL_GetError();
        return false;
    }
    hidden_ = window;
    context_ = SDL_GL_CreateContext(window);
    if (!context_) {
        error = std::string("GL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    const char* missing = nullptr;
    if (!GlApi_Load(&missing)) {
        error = std::string("GL entry point missing: ") + missing;
        return false;
    }
    loaded_ = true;
    GLint major = 0;
    GLint minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        error = std::string("GL 3.3 needed, the driver gives ") + GlText(GL_VERSION);
        return false;
    }

    gl.GetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &caps_.maxColourSamples);
    gl.GetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &caps_.maxDepthSamples);
    gl.GetIntegerv(GL_MAX_INTEGER_SAMPLES, &caps_.maxIntegerSamples);
    GLint extensions = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    bool anisotropic = false;
    for (GLint i = 0; i < extensions; ++i) {
        const char* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, i));
        if (!name) continue;
        if (!std::strcmp(name, "GL_EXT_texture_compression_s3tc")) caps_.s3tc = true;
        if (!std::strcmp(name, "GL_ARB_texture_compression_bptc")) caps_.bptc = true;
        if (!std::strcmp(name, "GL_ARB_clip_control")) caps_.clipControl = true;
        if (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") ||
            !std::strcmp(name, "GL_ARB_texture_filter_anisotropic"))
            anisotropic = true;
    }
    caps_.clipControl = (caps_.clipControl || major * 10 + minor >= 45) && gl.ClipControl;
    if (anisotropic) gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &caps_.maxAnisotropy);

    std::strncpy(adapter_.description, GlText(GL_RENDERER), sizeof adapter_.description - 1);
    std::strncpy(adapter_.version, GlText(GL_VERSION), sizeof adapter_.version - 1);
    const char* vendor = GlText(GL_VENDOR);
    for (const VendorId& entry : kVendors)
        if (std::strstr(vendor, entry.name)) adapter_.vendorId = entry.id;
    // llvmpipe frees the memory of its binned triangles at every flush and allocates it again
    // for the next: glibc would hand it back to the kernel each time and fault it in again page
    // by page, which costs the drawing thread more than the drawing. Freed memory stays.
    if (std::strstr(adapter_.description, "llvmpipe")) {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }

    // Direct3D's sampler when none is bound: linear filtering, clamped.
    gl.GenSamplers(1, &defaultSampler_);
    gl.SamplerParameteri(defaultSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl.SamplerParameteri(defaultSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.SamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.SamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.SamplerParameteri(defaultSampler_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    if (TakeError() != GPU_OK) {
        error = "GL set-up failed";
        return false;
    }
    return true;
}

GlCore::~GlCore() {
    if (context_) {
        if (loaded_) {
            MakeCurrent();
            framebuffers.DeleteAll();
            programs.DeleteAll();
            if (defaultSampler_) gl.DeleteSamplers(1, &defaultSampler_);
        }
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(hidden_), nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (hidden_) SDL_DestroyWindow(static_cast<SDL_Window*>(hidden_));
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlCore::MakeCurrent() {
    if (SDL_GL_GetCurrentContext() == context_) return;
    SDL_Window* window = windowId_ ? SDL_GetWindowFromID(windowId_) : nullptr;
    if (window && SDL_GL_MakeCurrent(window, context_) == 0) return;
    windowId_ = 0;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(hidden_), context_);
}

bool GlCore::MakeCurrentOn(uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return false;
    if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window) return true;
    if (SDL_GL_MakeCurrent(window, context_) != 0) {
        MakeCurrent();
        return false;
    }
    windowId_ = windowId;
    return true;
}

GlFramebuffer GlCore::Framebuffer(const GlFramebufferKey& key) {
    int windows = 0;
    int attachments = key.depth.serial != 0;
    for (const GlAttachment& colour : key.colour) {
        windows += colour.window != 0;
        attachments += colour.serial != 0;
    }
    if (windows == 0) return framebuffers.Get(key);
    const bool alone = attachments == 1 && key.colour[0].window != 0;
    return {0, alone && MakeCurrentOn(key.colour[0].window)};
}

GpuResult GlCore::TakeError() {
    GpuResult result = GPU_OK;
    // A lost context may repeat its error for ever.
    for (int i = 0; i < 16; ++i) {
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR) break;
        if (result != GPU_OK) continue;
        result =
            error == GL_OUT_OF_MEMORY ? GPU_E_OUTOFMEMORY
            : error == GL_INVALID_ENUM || error == GL_INVALID_VALUE || error == GL_INVALID_OPERATION
                ? GPU_E_INVALIDARG
                : GPU_E_FAIL;
    }
    return result;
}
