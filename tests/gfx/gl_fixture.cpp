// The real-GL device fixture.
#include "tests/gfx/gl_fixture.h"


#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/draw/surfaces/surface_camera.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/window/window_proc.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Stands in for the runner's console during a test and appends each formatted message to the
// fixture's string, which the tests then compare or print when a check fails. It does not own the
// string, so the fixture must outlive it.
struct CollectConsole : tagIConsole {
    explicit CollectConsole(std::string* text) : out(text) {}
    void Output(const char* format, ...) override {
        // vsnprintf cuts a message at 4095 characters and always ends it with a null.
        char buffer[4096];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        *out += buffer;
    }
    std::string* out;
};

CollectConsole* g_console = nullptr;
// The console that was installed before the test, put back by TearDown.
tagIConsole* g_savedConsole = nullptr;

} // namespace

// Mesa's driver leaves blocks behind from code it has unloaded, which no suppression can name;
// the recording-layer tests check the runner's own releases with the leak check on.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    // The casts make the stream print numbers; a uint8_t would come out as a character.
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a)
               << ")";
}

bool Near(const Pixel& a, const Pixel& b, int tolerance) {
    // The channels are promoted to int before the subtraction, so 10 - 12 is -2 and not 254.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

void GlDeviceTest::SetUp() {
    // SDL reads this variable when its video part starts, so it is set before the window layer is
    // started. The final 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(OsWindow_Startup()) << OsWindow_LastError();
    g_RunnerSettings.headless = true; // reports go to the console
    g_console = new CollectConsole(&console);
    g_savedConsole = RunnerConsole;
    // Installed before the device is made, because the message the device writes while starting is
    // checked below.
    RunnerConsole = g_console;
    // Starts as the wanted client area and is adjusted for the window style, so that the drawable
    // part keeps the client size.
    OsRect outer{0, 0, clientWidth, clientHeight};
    OsWindow_AdjustRect(outer, WS_OVERLAPPEDWINDOW);
    OsWindowDesc desc;
    desc.style = WS_OVERLAPPEDWINDOW;
    desc.rect = outer;
    desc.proc = &OsWindow_DefProc;
    window = OsWindow_Create(desc);
    ASSERT_NE(window, nullptr) << OsWindow_LastError();
    SharedRunnerBlock_Init();
    SharedRunnerBlock_Get().clientWidth = clientWidth;
    SharedRunnerBlock_Get().clientHeight = clientHeight;
    g_DisplayChange = DisplayChange();
    g_TimingMethod = TIMING_METHOD_NONE; // pacing is tested on a fake clock
    ASSERT_TRUE(GR_D3D_Init(window, clientWidth, clientHeight, DISPLAY_FLAG_SHOW_ONCE)) << console;
    // The renderer and version in use, as the driver names them.
    const GpuAdapterDesc& adapter = g_DisplayDevice.device->GetAdapterDesc();
    EXPECT_NE(adapter.description[0], '\0');
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(adapter.version[0]))) << adapter.version;
    // Compares the whole text, so any further message during start-up fails the test too.
    EXPECT_EQ(console, std::string("OpenGL: Using ") + adapter.description + " (OpenGL " +
                           adapter.version + ")\n");
    // Tests can then compare the console with just what they caused themselves.
    console.clear();
}

// GoogleTest runs this even when SetUp stopped at a failed ASSERT, hence the check for a null
// window. Textures are freed before the device shuts down.
void GlDeviceTest::TearDown() {
    GR_Texture_FreeAll();
    GR_Shutdown();
    // Freed before the batch is overwritten, since the assignment below would lose the pointer.
    MemoryManager::Free(g_VertexBatch.staging);
    // These globals outlive the fixture; fresh values keep one test's device state out of the
    // next.
    g_VertexBatch = VertexBatch();
    g_DisplayDevice = DisplayDevice();
    g_StateCache = GR_StateCache();
    GR_RenderTarget_Reset();
    GR_Surface_SetCameraHooks(nullptr); // registering the layer built-ins installs them
    if (window) OsWindow_Destroy(window);
    OsWindow_Shutdown();
    // The old console is back in place before the collecting one is deleted, so the global pointer
    // never refers to a freed object.
    RunnerConsole = g_savedConsole;
    delete g_console;
    g_RunnerSettings.headless = false;
}

// Copies the texture into a staging texture of the same size and format, which the CPU can map,
// and converts it row by row. If the staging texture can't be made or mapped, the result is empty.
std::vector<Pixel> GlDeviceTest::Read(CGpuTexture2D* texture) {
    const GpuTexture2DDesc& source = texture->GetDesc();
    GpuTexture2DDesc desc;
    desc.width = source.width;
    desc.height = source.height;
    desc.format = source.format;
    desc.usage = GPU_USAGE_STAGING;
    desc.cpuAccessFlags = GPU_CPU_ACCESS_READ;
    CGpuTexture2D* staging = nullptr;
    CGpuDevice* device = g_DisplayDevice.device;
    CGpuContext* context = g_DisplayDevice.context;
    std::vector<Pixel> pixels;
    if (Gpu_Failed(device->CreateTexture2D(desc, nullptr, &staging))) return pixels;
    context->CopyResource(staging, texture);
    GpuMappedSubresource mapped;
    if (!Gpu_Failed(context->Map(staging, 0, GPU_MAP_READ, &mapped))) {
        // In BGRA order pure red is stored as the bytes 0, 0, 255, 255; taking them as 2, 1, 0, 3
        // gives the pixel (255, 0, 0, 255).
        const bool bgra = desc.format == GPU_FORMAT_B8G8R8A8_UNORM;
        for (uint32_t y = 0; y < desc.height; ++y) {
            // Rows are found by the mapped pitch, which may be larger than the width times four
            // bytes.
            const uint8_t* row = static_cast<const uint8_t*>(mapped.data) + y * mapped.rowPitch;
            for (uint32_t x = 0; x < desc.width; ++x) {
                const uint8_t* p = row + x * 4;
                pixels.push_back(bgra ? Pixel{p[2], p[1], p[0], p[3]}
                                      : Pixel{p[0], p[1], p[2], p[3]});
            }
        }
        context->Unmap(staging, 0);
    }
    staging->Release();
    return pixels;
}

std::vector<Pixel> GlDeviceTest::ReadScreen() {
    // Vertices still waiting in the batch have not been drawn yet; without the flush they would be
    // absent from the picture.
    VertexBuilder_Flush();
    return Read(g_ScreenTexture->resources->texture);
}
