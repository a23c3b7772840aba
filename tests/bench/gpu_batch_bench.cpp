// Many small vertex batches per frame through the OpenGL backend, as the vertex batch draws
// them: a ring buffer of 0x90000 bytes written at growing offsets. Compares the layer's map
// (the whole buffer, invalidated on discard, unsynchronised otherwise) with uploading each
// batch from a CPU copy with glBufferSubData, and with a map of the batch's range that lets
// GL synchronise. Each frame ends with a one-pixel read-back so that the rasterizer's work
// is counted.
#include "platform/gpu/gl_objects.h"
#include "platform/gpu/gpu.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Measures frames of six-vertex quads whose vertices reach one dynamic vertex buffer in three
// ways. Batches builds a Scene outside the timed loop; each iteration then fills, binds and draws
// the batches one by one and calls Finish. One way goes through the context's Map, while the
// others write to the same buffer with direct GL calls, so binding and drawing stay the same for
// all three. A Scene must report ready before its other members are used.
constexpr uint32_t kRingBytes = 0x90000;
constexpr uint32_t kSize = 256;

// Positions pass through unchanged, so FillQuad writes clip-space coordinates from -1 to 1. The
// two input names must match those in the GpuShaderInput table in Scene.
constexpr const char* kVs = R"(#version 330 core
in vec3 in_position;
in vec4 in_colour;
out vec4 v_colour;
void main() {
    gl_Position = vec4(in_position, 1.0);
    v_colour = in_colour;
}
)";

constexpr const char* kPs = R"(#version 330 core
in vec4 v_colour;
out vec4 target;
void main() {
    target = v_colour;
}
)";

// 16 bytes with the colour at byte 12. The input layout in Scene repeats that offset as a literal,
// so a change here must be made there too.
struct Vertex {
    float x, y, z;
    uint32_t colour;
};

enum class Upload { LayerMap, SubDataFromCopy, SynchronisedMap };

// A device drawing into a target with the coloured pipeline bound.
struct Scene {
    CGpuDevice* device = nullptr;
    CGpuContext* context = nullptr;
    CGpuTexture2D* target = nullptr;
    CGpuRenderTargetView* view = nullptr;
    CGpuTexture2D* pixel = nullptr;
    CGpuVertexShader* vs = nullptr;
    CGpuPixelShader* ps = nullptr;
    CGpuInputLayout* layout = nullptr;
    CGpuBuffer* ring = nullptr;
    bool ready = false;

    Scene() {
        // The last argument 0 keeps a driver already set in the environment. The value has to be
        // in place before SDL starts its video, hence before the device is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GpuFeatureLevel level;
        if (Gpu_GetFactory()->CreateDevice(GpuDriverType::Hardware, nullptr, 0, &device, &level,
                                           &context) != GPU_OK)
            return;
        GpuTexture2DDesc desc;
        desc.width = kSize;
        desc.height = kSize;
        desc.format = GPU_FORMAT_R8G8B8A8_UNORM;
        desc.bindFlags = GPU_BIND_RENDER_TARGET;
        device->CreateTexture2D(desc, nullptr, &target);
        device->CreateRenderTargetView(target, nullptr, &view);
        // The description is reused: the format carries over, while size, usage, binding and CPU
        // access change to make a one-pixel texture that Finish can map for reading.
        desc.width = desc.height = 1;
        desc.usage = GPU_USAGE_STAGING;
        desc.bindFlags = 0;
        desc.cpuAccessFlags = GPU_CPU_ACCESS_READ;
        device->CreateTexture2D(desc, nullptr, &pixel);
        const GpuShaderInput inputs[] = {{"POSITION", 0, "in_position"}, {"COLOR", 0, "in_colour"}};
        device->CreateVertexShader({kVs, inputs, 2}, &vs);
        device->CreatePixelShader({kPs}, &ps);
        const GpuInputElement elements[] = {{"POSITION", 0, GPU_FORMAT_R32G32B32_FLOAT, 0, 0},
                                            {"COLOR", 0, GPU_FORMAT_R8G8B8A8_UNORM, 0, 12}};
        device->CreateInputLayout(elements, 2, vs, &layout);
        device->CreateBuffer(
            {kRingBytes, GPU_USAGE_DYNAMIC, GPU_BIND_VERTEX_BUFFER, GPU_CPU_ACCESS_WRITE}, nullptr,
            &ring);
        context->OMSetRenderTargets(1, &view, nullptr);
        const GpuViewport viewport{0, 0, kSize, kSize, 0, 1};
        context->RSSetViewports(1, &viewport);
        GpuRasterizerDesc raster;
        raster.cullMode = GPU_CULL_NONE;
        CGpuRasterizerState* state = nullptr;
        device->CreateRasterizerState(raster, &state);
        context->RSSetState(state);
        state->Release();
        context->VSSetShader(vs);
        context->PSSetShader(ps);
        context->IASetInputLayout(layout);
        context->IASetPrimitiveTopology(GPU_TOPOLOGY_TRIANGLELIST);
        ready = ring && layout && view && pixel;
    }

    // Runs also after a failed setup, where pointers not yet filled are still null and are
    // skipped. Objects made from the device are released before the context and the device.
    ~Scene() {
        for (CGpuObject* object : std::initializer_list<CGpuObject*>{ring, layout, ps, vs, pixel,
                                                                     view, target, context, device})
            if (object) object->Release();
    }

    // Waits for the frame's drawing by reading one pixel back.
    void Finish() {
        // The box spans 0 to 1 on each axis, a single texel. The copy follows the frame's draws,
        // so mapping its result for reading has to wait for them.
        const GpuBox box{0, 0, 0, 1, 1, 1};
        context->CopySubresourceRegion(pixel, 0, 0, 0, 0, target, 0, &box);
        GpuMappedSubresource mapped;
        context->Map(pixel, 0, GPU_MAP_READ, &mapped);
        benchmark::DoNotOptimize(*static_cast<uint32_t*>(mapped.data));
        context->Unmap(pixel, 0);
    }
};

// Quad i of a frame: 6 vertices of a 16 x 16 pixel square somewhere on the target.
void FillQuad(Vertex* out, int i) {
    // The remainder is 0 to 239 and 128 pixels make one clip-space unit, so x runs from -1 to
    // about 0.87, and adding w = 0.125 still ends below 1. Quad 1 starts at 37 / 128 - 1, about
    // -0.71.
    const float x = float(i * 37 % 240) / 128.0f - 1;
    const float y = float(i * 53 % 240) / 128.0f - 1;
    const float w = 16 / 128.0f;
    // The unsigned product wraps modulo 2^32 and the shift leaves 24 bits under a full alpha byte:
    // i = 1 gives 0xFF9E3779.
    const uint32_t colour = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const Vertex quad[6] = {{x, y, 0, colour},     {x + w, y, 0, colour},
                            {x, y + w, 0, colour}, {x, y + w, 0, colour},
                            {x + w, y, 0, colour}, {x + w, y + w, 0, colour}};
    std::memcpy(out, quad, sizeof quad);
}

void Batches(benchmark::State& state, Upload upload) {
    Scene scene;
    if (!scene.ready) {
        state.SkipWithError("no GL device");
        return;
    }
    const auto batches = static_cast<int>(state.range(0));
    constexpr uint32_t kBatchBytes = 6 * sizeof(Vertex);
    std::vector<uint8_t> copy(kRingBytes);
    const GLuint name = static_cast<GlBuffer*>(scene.ring)->name;
    for (auto _ : state) {
        uint32_t offset = 0;
        for (int i = 0; i < batches; ++i) {
            // A batch is 96 bytes, so 6144 of them fill the ring exactly. The registered counts
            // need at most 192,000 bytes, so offset returns to 0 only at the start of a frame.
            if (offset + kBatchBytes > kRingBytes) offset = 0;
            if (upload == Upload::SubDataFromCopy) {
                FillQuad(reinterpret_cast<Vertex*>(copy.data() + offset), i);
                // GL_COPY_WRITE_BUFFER is a binding point that drawing does not read, so uploading
                // through it leaves the vertex bindings alone.
                gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
                gl.BufferSubData(GL_COPY_WRITE_BUFFER, offset, kBatchBytes, copy.data() + offset);
            } else if (upload == Upload::SynchronisedMap) {
                gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
                void* data =
                    gl.MapBufferRange(GL_COPY_WRITE_BUFFER, offset, kBatchBytes, GL_MAP_WRITE_BIT);
                FillQuad(static_cast<Vertex*>(data), i);
                gl.UnmapBuffer(GL_COPY_WRITE_BUFFER);
            } else {
                GpuMappedSubresource mapped;
                // Discard gives up the old contents, so it is used only at offset 0, once per
                // frame with the registered counts. Later batches promise not to touch bytes that
                // earlier draws may still read, which holds because offset only grows until it
                // wraps.
                scene.context->Map(scene.ring, 0,
                                   offset == 0 ? GPU_MAP_WRITE_DISCARD : GPU_MAP_WRITE_NO_OVERWRITE,
                                   &mapped);
                FillQuad(reinterpret_cast<Vertex*>(static_cast<uint8_t*>(mapped.data) + offset), i);
                scene.context->Unmap(scene.ring, 0);
            }
            scene.context->IASetVertexBuffers(0, scene.ring, sizeof(Vertex), offset);
            scene.context->Draw(6, 0);
            offset += kBatchBytes;
        }
        scene.Finish();
    }
    state.SetItemsProcessed(state.iterations() * batches);
}

void LayerMap(benchmark::State& state) {
    Batches(state, Upload::LayerMap);
}
void SubDataFromCopy(benchmark::State& state) {
    Batches(state, Upload::SubDataFromCopy);
}
void SynchronisedMap(benchmark::State& state) {
    Batches(state, Upload::SynchronisedMap);
}

BENCHMARK(LayerMap)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(SubDataFromCopy)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(SynchronisedMap)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
