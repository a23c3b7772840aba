// The recording GPU layer.
#include "tests/gfx/recording_gpu.h"

#include "tests/core/manual_clock.h"

#include <cstring>

// Raised and lowered by the RecObject constructor and destructor alone, so it returns to its
// earlier value once every reference taken in between has been released.
int32_t g_RecordedLiveObjects = 0;
// Set while a RecordingGpu lives. Most users test it for null, because recorded objects may be
// released after the factory; Present and GetContainingOutput read it directly and need a live
// one.
RecordingGpu* g_RecordingGpu = nullptr;

namespace {

template <typename T> T* Cast(void* object) {
    return static_cast<T*>(object);
}

std::string Name(GpuDriverType driver) {
    return driver == GpuDriverType::Hardware ? "hardware" : "warp";
}

// Asks the factory for a planned result under this call name. Without a factory nothing can be
// planned, so the call goes on normally.
GpuResult Failure(const char* call) {
    return g_RecordingGpu ? g_RecordingGpu->TakeFailure(call) : GPU_OK;
}

// The new object gains its reference before the old one loses its own. If both are the same object
// with one reference left, the other order would delete it while it is being bound. A null object
// just empties the slot.
template <typename T> void Hold(T*& slot, T* object) {
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

} // namespace

RecObject::RecObject() {
    ++g_RecordedLiveObjects;
}

RecObject::~RecObject() {
    --g_RecordedLiveObjects;
}

// The creator's reference counts as the first, so an object that was never shared goes at its
// first Release. Nothing may touch the object after this call.
void RecObject::Release() {
    if (--m_refs == 0) delete this;
}

// A planned failure returns before anything is allocated, so it leaves a null result, no live
// object and an unchanged buffersMade.
GpuResult RecDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                  CGpuBuffer** out) {
    *out = nullptr;
    if (GpuResult r = Failure("CreateBuffer")) return r;
    auto* buffer = new RecBuffer();
    ++buffersMade;
    buffer->desc = desc;
    buffer->bytes.assign(desc.byteWidth, 0);
    // Copies byteWidth bytes, so initial data must be at least that long. Without it the buffer
    // stays zeroed.
    if (initial && initial->data) std::memcpy(buffer->bytes.data(), initial->data, desc.byteWidth);
    *out = buffer;
    return GPU_OK;
}

// Initial data is ignored; contents arrive through UpdateSubresource. The event is pushed only
// after the failure check, so a failed creation leaves none.
GpuResult RecDevice::CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData*,
                                     CGpuTexture2D** out) {
    *out = nullptr;
    if (GpuResult r = Failure("CreateTexture2D")) return r;
    if (g_RecordingGpu)
        g_RecordingGpu->events.push_back("CreateTexture2D " + std::to_string(desc.width) + "x" +
                                         std::to_string(desc.height));
    auto* texture = new RecTexture();
    texture->desc = desc;
    // Storage is four bytes per pixel whatever the format says, so 640 x 480 takes 1,228,800
    // bytes.
    texture->pixels.assign(size_t(desc.width) * desc.height * 4, 0);
    *out = texture;
    return GPU_OK;
}

// The view keeps its own reference to the texture and ignores the view description. The texture
// must be one of this layer's and not null, since the cast is unchecked and the view uses it at
// once.
GpuResult RecDevice::CreateRenderTargetView(CGpuTexture2D* texture, const GpuViewDesc*,
                                            CGpuRenderTargetView** out) {
    *out = new RecTargetView(static_cast<RecTexture*>(texture));
    return GPU_OK;
}

GpuResult RecDevice::CreateDepthStencilView(CGpuTexture2D* texture, const GpuViewDesc*,
                                            CGpuDepthStencilView** out) {
    *out = new RecDepthView(static_cast<RecTexture*>(texture));
    return GPU_OK;
}

GpuResult RecDevice::CreateShaderResourceView(CGpuTexture2D* texture, const GpuViewDesc*,
                                              CGpuShaderResourceView** out) {
    *out = new RecResourceView(static_cast<RecTexture*>(texture));
    return GPU_OK;
}

// The event lets a test count how many states were really made. No planned failure is asked for
// here, nor in the other three state creators.
GpuResult RecDevice::CreateBlendState(const GpuBlendDesc& desc, CGpuBlendState** out) {
    *out = new RecBlend(desc);
    if (g_RecordingGpu) g_RecordingGpu->events.push_back("CreateBlendState");
    return GPU_OK;
}

GpuResult RecDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                             CGpuDepthStencilState** out) {
    *out = new RecDepthStencil(desc);
    if (g_RecordingGpu) g_RecordingGpu->events.push_back("CreateDepthStencilState");
    return GPU_OK;
}

GpuResult RecDevice::CreateRasterizerState(const GpuRasterizerDesc& desc,
                                           CGpuRasterizerState** out) {
    *out = new RecRasterizer(desc);
    if (g_RecordingGpu) g_RecordingGpu->events.push_back("CreateRasterizerState");
    return GPU_OK;
}

GpuResult RecDevice::CreateSamplerState(const GpuSamplerDesc& desc, CGpuSamplerState** out) {
    *out = new RecSampler(desc);
    if (g_RecordingGpu) g_RecordingGpu->events.push_back("CreateSamplerState");
    return GPU_OK;
}

// The one shader creation that can be made to fail; pixel shaders succeed without asking for a
// planned result.
GpuResult RecDevice::CreateVertexShader(const GpuShaderDesc& desc, CGpuVertexShader** out) {
    *out = nullptr;
    if (GpuResult r = Failure("CreateVertexShader")) return r;
    *out = new RecVertexShader(desc);
    return GPU_OK;
}

GpuResult RecDevice::CreatePixelShader(const GpuShaderDesc& desc, CGpuPixelShader** out) {
    *out = new RecPixelShader(desc);
    return GPU_OK;
}

// The elements are copied, so the caller's array may go after the call. The shader is not compared
// with them.
GpuResult RecDevice::CreateInputLayout(const GpuInputElement* elements, uint32_t count,
                                       CGpuVertexShader*, CGpuInputLayout** out) {
    auto* layout = new RecLayout();
    layout->elements.assign(elements, elements + count);
    *out = layout;
    return GPU_OK;
}

// Answers one quality level for a sample count listed under the format and zero otherwise. The
// lookup adds an empty list for an unknown format, which changes no answer.
GpuResult RecDevice::CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                                   uint32_t* levels) {
    *levels = 0;
    for (uint32_t n : multisample[format])
        if (n == sampleCount) *levels = 1;
    return GPU_OK;
}

// Models a single 1920 x 1080 output. Any index above 0 ends a caller's enumeration and leaves the
// description untouched.
GpuResult RecDevice::GetOutputDesc(uint32_t index, GpuOutputDesc* out) {
    if (index > 0) return GPU_ERROR_NOT_FOUND;
    out->desktop = {0, 0, 1920, 1080};
    return GPU_OK;
}

void RecContext::Release() {
    // The context keeps what is bound to it; it lets all of it go with itself.
    if (g_RecordingGpu && g_RecordingGpu->context == this) {
        // The cast is needed because Hold deduces its type from both arguments, and a plain
        // nullptr has no pointer type to deduce from.
        Hold(vertexBuffer, static_cast<RecBuffer*>(nullptr));
        Hold(indexBuffer, static_cast<RecBuffer*>(nullptr));
        for (auto& b : vsBuffers)
            Hold(b, static_cast<RecBuffer*>(nullptr));
        for (auto& b : psBuffers)
            Hold(b, static_cast<RecBuffer*>(nullptr));
        for (auto& r : resources)
            Hold(r, static_cast<RecResourceView*>(nullptr));
        for (auto& t : targets)
            Hold(t, static_cast<RecTargetView*>(nullptr));
        Hold(depth, static_cast<RecDepthView*>(nullptr));
        Hold(blend, static_cast<RecBlend*>(nullptr));
        Hold(layout, static_cast<RecLayout*>(nullptr));
        Hold(vertexShader, static_cast<RecVertexShader*>(nullptr));
        Hold(pixelShader, static_cast<RecPixelShader*>(nullptr));
        // Clearing the pointer keeps the factory from naming a dead context and makes the
        // unbinding run once: at the first Release while the factory still names this context, not
        // at the last.
        g_RecordingGpu->context = nullptr;
    }
    // Must come last, since it may delete the context whose members were just used.
    RecObject::Release();
}

// The match is on the bare prefix, so "Draw" also finds "DrawIndexed 6", while "Draw " with a
// space finds plain draws only. An empty prefix returns the whole log.
std::vector<std::string> RecContext::Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
        if (entry.compare(0, prefix.size(), prefix) == 0) out.push_back(entry);
    return out;
}

// The slot is ignored, so a later call replaces the buffer whichever slot it names.
void RecContext::IASetVertexBuffers(uint32_t, CGpuBuffer* buffer, uint32_t s, uint32_t o) {
    Hold(vertexBuffer, static_cast<RecBuffer*>(buffer));
    stride = s;
    offset = o;
    Log("IASetVertexBuffers " + std::to_string(s) + " " + std::to_string(o));
}

void RecContext::IASetPrimitiveTopology(GpuTopology t) {
    topology = t;
    Log("IASetPrimitiveTopology " + std::to_string(int(t)));
}

// Leaves no log entry, like the layout, shader and resource setters; its effect shows in the bound
// fields and in the draws.
void RecContext::IASetIndexBuffer(CGpuBuffer* buffer, GpuFormat format, uint32_t o) {
    Hold(indexBuffer, static_cast<RecBuffer*>(buffer));
    indexFormat = format;
    indexOffset = o;
}

void RecContext::IASetInputLayout(CGpuInputLayout* l) {
    Hold(layout, static_cast<RecLayout*>(l));
}

void RecContext::VSSetShader(CGpuVertexShader* shader) {
    Hold(vertexShader, static_cast<RecVertexShader*>(shader));
}

void RecContext::PSSetShader(CGpuPixelShader* shader) {
    Hold(pixelShader, static_cast<RecPixelShader*>(shader));
}

// slot + count must stay within the four entries of the array. The log entry names the first slot
// only.
void RecContext::VSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) {
    for (uint32_t i = 0; i < count; ++i)
        Hold(vsBuffers[slot + i], static_cast<RecBuffer*>(buffers[i]));
    Log("VSSetConstantBuffers " + std::to_string(slot));
}

void RecContext::PSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) {
    for (uint32_t i = 0; i < count; ++i)
        Hold(psBuffers[slot + i], static_cast<RecBuffer*>(buffers[i]));
    Log("PSSetConstantBuffers " + std::to_string(slot));
}

void RecContext::PSSetShaderResources(uint32_t slot, uint32_t count,
                                      CGpuShaderResourceView* const* views) {
    for (uint32_t i = 0; i < count; ++i)
        Hold(resources[slot + i], static_cast<RecResourceView*>(views[i]));
}

// Samplers are logged but not kept, so a recorded draw does not tell which were bound.
void RecContext::PSSetSamplers(uint32_t slot, uint32_t count, CGpuSamplerState* const*) {
    Log("PSSetSamplers " + std::to_string(slot) + " " + std::to_string(count));
}

void RecContext::OMSetRenderTargets(uint32_t count, CGpuRenderTargetView* const* views,
                                    CGpuDepthStencilView* d) {
    // All four slots are rewritten, as the call replaces the whole set. Binding one target after
    // two releases the second, and null views release them all.
    for (uint32_t i = 0; i < 4; ++i)
        Hold(targets[i], i < count && views ? static_cast<RecTargetView*>(views[i]) : nullptr);
    Hold(depth, static_cast<RecDepthView*>(d));
    Log("OMSetRenderTargets " + std::to_string(count));
}

void RecContext::OMSetBlendState(CGpuBlendState* state, const float*, uint32_t) {
    Hold(blend, static_cast<RecBlend*>(state));
    Log("OMSetBlendState");
}

void RecContext::OMSetDepthStencilState(CGpuDepthStencilState*, uint32_t) {
    Log("OMSetDepthStencilState");
}

void RecContext::RSSetState(CGpuRasterizerState*) {
    Log("RSSetState");
}

// Only the first viewport is kept, so the caller must pass at least one.
void RecContext::RSSetViewports(uint32_t, const GpuViewport* viewports) {
    viewport = viewports[0];
}

void RecContext::RSSetScissorRects(uint32_t, const GpuRect*) {}

void RecContext::Record(uint32_t count, std::vector<uint8_t> vertices, bool indexed) {
    RecDraw draw{};
    draw.topology = topology;
    draw.count = count;
    draw.stride = stride;
    draw.vertices = std::move(vertices);
    draw.indexed = indexed;
    // These pointers and the textures below are not counted. They can be compared while the
    // objects live, but the draw does not keep them alive.
    draw.layout = layout;
    draw.vertexShader = vertexShader;
    draw.pixelShader = pixelShader;
    draw.texture0 = resources[0] ? resources[0]->texture : nullptr;
    draw.target0 = targets[0] ? targets[0]->texture : nullptr;
    draw.hasBlend = blend != nullptr;
    // The blend description is copied, so it stays readable after the state has gone. Without a
    // blend state it keeps its initial value, and hasBlend tells the two apart.
    if (blend) draw.blend = blend->desc;
    draws.push_back(draw);
}

void RecContext::Draw(uint32_t vertexCount, uint32_t startVertex) {
    std::vector<uint8_t> vertices;
    if (vertexBuffer) {
        // With offset 0, stride 20, start vertex 3 and six vertices, the bytes 60 to 180 are
        // taken. A range past the end of the buffer still records the draw, but with no vertices.
        const size_t begin = offset + size_t(startVertex) * stride;
        const size_t end = begin + size_t(vertexCount) * stride;
        if (end <= vertexBuffer->bytes.size())
            vertices.assign(vertexBuffer->bytes.begin() + long(begin),
                            vertexBuffer->bytes.begin() + long(end));
    }
    Record(vertexCount, std::move(vertices), false);
    Log("Draw " + std::to_string(vertexCount));
}

void RecContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    // Every index must name a vertex of the bound buffer, or the draw records no vertices.
    std::vector<uint8_t> vertices;
    // Any format other than 32-bit counts as 16-bit. The index offset is in bytes but startIndex
    // in indices, so 16-bit index 6 starts at byte 12.
    const size_t size = indexFormat == GPU_FORMAT_R32_UINT ? 4 : 2;
    const size_t first = indexOffset + size_t(startIndex) * size;
    bool whole = vertexBuffer && indexBuffer &&
                 first + size_t(indexCount) * size <= indexBuffer->bytes.size();
    for (uint32_t i = 0; whole && i < indexCount; ++i) {
        // Cleared first because a 16-bit index fills only two of the four bytes; the others must
        // be zero for the value to be right.
        uint32_t index = 0;
        std::memcpy(&index, indexBuffer->bytes.data() + first + i * size, size);
        // Signed 64-bit arithmetic keeps a negative result visible: index 2 with base vertex -3
        // gives -1, which the test below refuses before the wrapped byte offset matters.
        const int64_t vertex = int64_t(index) + baseVertex;
        const size_t begin = offset + size_t(vertex) * stride;
        whole = vertex >= 0 && begin + stride <= vertexBuffer->bytes.size();
        if (whole)
            vertices.insert(vertices.end(), vertexBuffer->bytes.begin() + long(begin),
                            vertexBuffer->bytes.begin() + long(begin + stride));
    }
    // Drops the vertices gathered before a bad index, so a test sees the complete list or nothing.
    if (!whole) vertices.clear();
    Record(indexCount, std::move(vertices), true);
    Log("DrawIndexed " + std::to_string(indexCount));
}

void RecContext::ClearRenderTargetView(CGpuRenderTargetView* target, const float colour[4]) {
    uint32_t rgba = 0;
    // Red lands in the lowest byte and each channel is rounded: 0.5 becomes 128, and opaque red
    // becomes 0xFF0000FF. Components are expected between 0 and 1.
    for (int i = 0; i < 4; ++i)
        rgba |= uint32_t(colour[i] * 255.0f + 0.5f) << (8 * i);
    clears.push_back({static_cast<RecTargetView*>(target)->texture, rgba});
    Log("ClearRenderTargetView");
}

void RecContext::ClearDepthStencilView(CGpuDepthStencilView*, uint32_t, float, uint8_t) {
    Log("ClearDepthStencilView");
}

// Gives out the buffer's own storage, so writes take effect at once and Unmap has nothing to copy.
// The kind is recorded but changes nothing: old contents stay even for a discarding map. Only
// buffers may be mapped, as the cast is unchecked.
GpuResult RecContext::Map(CGpuResource* resource, uint32_t, GpuMap kind,
                          GpuMappedSubresource* out) {
    maps.push_back(kind);
    out->data = static_cast<RecBuffer*>(resource)->bytes.data();
    return GPU_OK;
}

void RecContext::Unmap(CGpuResource*, uint32_t) {}

void RecContext::UpdateSubresource(CGpuResource* resource, uint32_t subresource, const GpuBox* box,
                                   const void* data, uint32_t rowPitch, uint32_t depthPitch) {
    if (auto* buffer = dynamic_cast<RecBuffer*>(resource)) {
        // For a buffer the box edges are byte offsets: left 64 and right 128 copy 64 bytes to
        // offset 64. The range must lie within the buffer.
        const size_t length = box ? box->right - box->left : buffer->bytes.size();
        std::memcpy(buffer->bytes.data() + (box ? box->left : 0), data, length);
        ++buffer->uploads;
        return;
    }
    auto* texture = dynamic_cast<RecTexture*>(resource);
    // Lower levels are kept as one block of depthPitch bytes, so the caller must pass the level's
    // full size there. Row padding stays in, and a box is not considered.
    if (texture && subresource > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        texture->mips[subresource].assign(bytes, bytes + depthPitch);
        return;
    }
    // A boxed update of the first level is not applied, so pixels shows full uploads only.
    if (!texture || box) return;
    // Rows are copied one by one because the source may be padded: at width 3 each row takes 12
    // bytes even if rowPitch is 16.
    const size_t row = size_t(texture->desc.width) * 4;
    for (uint32_t y = 0; y < texture->desc.height; ++y)
        std::memcpy(texture->pixels.data() + y * row,
                    static_cast<const uint8_t*>(data) + size_t(y) * rowPitch, row);
}

GpuResult RecOutput::WaitForVBlank() {
    if (onWait) onWait();
    return GPU_OK;
}

// The factory's pointer is cleared at the first Release, even if other references keep the chain
// alive.
void RecSwapChain::Release() {
    if (g_RecordingGpu && g_RecordingGpu->swapChain == this) g_RecordingGpu->swapChain = nullptr;
    RecObject::Release();
}

// The caller receives its own reference and must release it, or a later ResizeBuffers is refused.
GpuResult RecSwapChain::GetBuffer(uint32_t, CGpuTexture2D** out) {
    backBuffer->AddRef();
    *out = backBuffer;
    return GPU_OK;
}

GpuResult RecSwapChain::ResizeBuffers(uint32_t, uint32_t width, uint32_t height, GpuFormat,
                                      uint32_t) {
    // Recorded before either refusal, so the events show attempts as well as successful resizes.
    if (g_RecordingGpu)
        g_RecordingGpu->events.push_back("ResizeBuffers " + std::to_string(width) + "x" +
                                         std::to_string(height));
    if (GpuResult r = Failure("ResizeBuffers")) return r;
    // As with DXGI, every reference to the back buffer must be gone.
    if (backBuffer->RefCount() > 1) return GPU_ERROR_INVALID_CALL;
    // The back buffer stays the same object and only its description changes, so pointers that
    // tests hold to it remain good. Format and flags are ignored.
    desc.width = width;
    desc.height = height;
    backBuffer->desc.width = width;
    backBuffer->desc.height = height;
    return GPU_OK;
}

GpuResult RecSwapChain::SetFullscreenState(bool fullscreen) {
    // The request is noted even when a planned failure follows, so a test can count attempts.
    if (g_RecordingGpu) g_RecordingGpu->fullscreenStates.push_back(fullscreen);
    return Failure("SetFullscreenState");
}

GpuResult RecSwapChain::Present(uint32_t syncInterval, uint32_t) {
    RecordingGpu* gpu = g_RecordingGpu;
    gpu->presents.push_back(syncInterval);
    // Planned results are used up one per call. With one entry, the first Present returns it and
    // the second returns GPU_OK.
    if (gpu->presentResults.empty()) return GPU_OK;
    const GpuResult result = gpu->presentResults.front();
    gpu->presentResults.erase(gpu->presentResults.begin());
    return result;
}

GpuResult RecSwapChain::GetContainingOutput(CGpuOutput** out) {
    RecordingGpu* gpu = g_RecordingGpu;
    if (!gpu->outputAvailable) {
        *out = nullptr;
        return GPU_ERROR_NOT_FOUND;
    }
    // Each call makes a new output with one reference, which the caller must release. Its wait
    // callback holds a plain pointer to the factory, so the factory must outlive any wait.
    auto* output = new RecOutput();
    output->onWait = [gpu] {
        ++gpu->vblankWaits;
        // Moving the clock instead of sleeping lets timing code see a frame pass without real
        // delay. The wait is counted even when no clock is set.
        if (gpu->clock) gpu->clock->Advance(gpu->vblankWait);
    };
    *out = output;
    return GPU_OK;
}

RecordingGpu::RecordingGpu() {
    // The global names a single factory, so a second one made meanwhile would take over all
    // recording.
    g_RecordingGpu = this;
}

RecordingGpu::~RecordingGpu() {
    g_RecordingGpu = nullptr;
}

// Results queue up per call name, and a queued GPU_OK lets one call through: GPU_OK followed by an
// error makes the second call fail. find is used so that asking adds no entry.
GpuResult RecordingGpu::TakeFailure(const std::string& call) {
    auto it = failures.find(call);
    if (it == failures.end() || it->second.empty()) return GPU_OK;
    const GpuResult result = it->second.front();
    it->second.erase(it->second.begin());
    return result;
}

GpuResult RecordingGpu::CreateDevice(GpuDriverType driver, const GpuFeatureLevel* levels,
                                     uint32_t levelCount, CGpuDevice** outDevice,
                                     GpuFeatureLevel* obtained, CGpuContext** outContext) {
    // Noted before the checks, so refused attempts appear too and a test can follow the order of
    // fallbacks.
    events.push_back("CreateDevice " + Name(driver) + " " + std::to_string(levelCount));
    if (!driverWorks[driver]) return GPU_E_FAIL;
    // Copies Direct3D 11, where a runtime without level 11.1 rejects a list containing it as an
    // invalid argument. Only the first entry is looked at, so the list must not be empty.
    if (!knowsLevel11_1 && levels[0] == GPU_FEATURE_LEVEL_11_1) return GPU_E_INVALIDARG;
    // The device gets the first level asked for. The sample-count table is copied into it, so
    // later changes to the factory's table do not reach a device already made.
    device = new RecDevice(levels[0]);
    device->multisample = multisample;
    context = new RecContext();
    *outDevice = device;
    *outContext = context;
    *obtained = levels[0];
    return GPU_OK;
}

GpuResult RecordingGpu::CreateSwapChain(CGpuDevice*, const GpuSwapChainDesc& desc,
                                        CGpuSwapChain** out) {
    events.push_back("CreateSwapChain " + std::to_string(desc.width) + "x" +
                     std::to_string(desc.height));
    auto* chain = new RecSwapChain();
    chain->desc = desc;
    // The chain owns this first reference and drops it in its destructor. ResizeBuffers relies on
    // it being the only one left.
    chain->backBuffer = new RecTexture();
    chain->backBuffer->name = "backbuffer";
    chain->backBuffer->desc.width = desc.width;
    chain->backBuffer->desc.height = desc.height;
    chain->backBuffer->desc.format = desc.format;
    swapChain = chain;
    *out = chain;
    return GPU_OK;
}
