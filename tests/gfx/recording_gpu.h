// A GPU layer that records what the graphics code asks of it: objects with their descriptions
// and contents, the context's bound state, every draw with the vertices it read, presents,
// and results that a test can make fail.
#pragma once

#include "platform/gpu/gpu.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A declaration is enough because only a pointer is kept here; the source file includes the full
// type to advance the clock.
class ManualClock;

// Live objects of the recording layer, for leak checks.
extern int32_t g_RecordedLiveObjects;

// The reference count behind every recorded object. Each class inherits it beside its GPU
// interface and forwards the interface's AddRef and Release to it, so both bases share one count.
// The count is a plain integer, so the objects belong to one thread.
class RecObject {
  public:
    void AddRef() { ++m_refs; }
    void Release();
    int32_t RefCount() const { return m_refs; }
    // Virtual because Release deletes through this base; without it the buffers, views and other
    // derived parts would not be destroyed.
    virtual ~RecObject();
    RecObject();

  private:
    // Starts at one for the creator, so a creation method hands its object out without a further
    // AddRef.
    int32_t m_refs = 1;
};

class RecBuffer final : public CGpuBuffer, public RecObject {
  public:
    // Both bases have a method of this name. The override settles which one is meant and leads
    // calls through the interface to the shared count.
    void AddRef() override { RecObject::AddRef(); }
    void Release() override { RecObject::Release(); }
    const GpuBufferDesc& GetDesc() const override { return desc; }
    GpuBufferDesc desc;
    // Holds byteWidth bytes from creation on. Map exposes this storage directly, so the vector
    // must not be resized while a caller still writes through a mapped pointer.
    std::vector<uint8_t> bytes;
    // Counts UpdateSubresource calls only; initial data and writes through Map leave it alone.
    int32_t uploads = 0;
};

class RecTexture final : public CGpuTexture2D, public RecObject {
  public:
    void AddRef() override { RecObject::AddRef(); }
    void Release() override { RecObject::Release(); }
    const GpuTexture2DDesc& GetDesc() const override { return desc; }
    GpuTexture2DDesc desc;
    // The first level as tightly packed rows of four bytes per pixel. CreateTexture2D sizes it,
    // while the back buffer of a swap chain has only a description and leaves it empty.
    std::vector<uint8_t> pixels;
    std::map<uint32_t, std::vector<uint8_t>> mips; // the levels below the first, as uploaded
    // Set to "backbuffer" by CreateSwapChain, so a test can tell that texture from those made by
    // CreateTexture2D, which leaves the name empty.
    std::string name;
};

// One template for the three view kinds. A view owns a reference to its texture, so the texture
// lives at least as long. For the same reason a surviving view of the back buffer makes
// ResizeBuffers refuse.
template <typename Base> class RecView final : public Base, public RecObject {
  public:
    explicit RecView(RecTexture* t) : texture(t) { t->AddRef(); }
    ~RecView() override { texture->Release(); }
    void AddRef() override { RecObject::AddRef(); }
    void Release() override { RecObject::Release(); }
    // Returns the pointer without adding a reference; a caller that keeps it beyond the view's
    // life must add its own.
    CGpuTexture2D* GetTexture() const override { return texture; }
    RecTexture* texture;
};
using RecTargetView = RecView<CGpuRenderTargetView>;
using RecDepthView = RecView<CGpuDepthStencilView>;
using RecResourceView = RecView<CGpuShaderResourceView>;

// Keeps a copy of the description an object was made from, which is all that tests need of states
// and shaders. Nothing is compiled or checked.
template <typename Base, typename Desc> class RecState final : public Base, public RecObject {
  public:
    explicit RecState(const Desc& d) : desc(d) {}
    void AddRef() override { RecObject::AddRef(); }
    void Release() override { RecObject::Release(); }
    Desc desc;
};
using RecBlend = RecState<CGpuBlendState, GpuBlendDesc>;
using RecDepthStencil = RecState<CGpuDepthStencilState, GpuDepthStencilDesc>;
using RecRasterizer = RecState<CGpuRasterizerState, GpuRasterizerDesc>;
using RecSampler = RecState<CGpuSamplerState, GpuSamplerDesc>;
using RecVertexShader = RecState<CGpuVertexShader, GpuShaderDesc>;
using RecPixelShader = RecState<CGpuPixelShader, GpuShaderDesc>;

class RecLayout final : public CGpuInputLayout, public RecObject {
  public:
    void AddRef() override { RecObject::AddRef(); }
    void Release() override { RecObject::Release(); }
    std::vector<GpuInputElement> elements;
};

// One draw as the context saw it.
struct RecDraw {
    GpuTopology topology;
    // The number asked for: vertices for Draw, indices for DrawIndexed. It is kept even when the
    // vertices could not be read.
    uint32_t count;
    uint32_t stride;
    // Empty when no buffer was bound or the range did not fit it, so a test should check the size
    // before reading vertices.
    std::vector<uint8_t> vertices; // count x stride bytes read from the bound buffer
    bool indexed;                  // the vertices are the ones the indices named, in their order
    // This and the following pointers are not counted. Compare them only while the objects they
    // name are still alive.
    const RecLayout* layout;
    const RecVertexShader* vertexShader;
    const RecPixelShader* pixelShader;
    const RecTexture* texture0; // behind the view at stage 0
    const RecTexture* target0;  // behind render-target view 0 (null: none)
    // Meaningful only when hasBlend is true; otherwise it keeps its initial value.
    GpuBlendDesc blend;
    bool hasBlend;
};

class RecContext;

// Makes the recorded objects. Creating buffers, 2D textures and vertex shaders can be made to fail
// through the factory's FailNext; the other creations succeed without asking it.
class RecDevice final : public CGpuDevice, public RecObject {
  public:
    explicit RecDevice(GpuFeatureLevel level) : featureLevel(level) {}
    void AddRef() override { RecObject::AddRef(); }
    void Release() override { RecObject::Release(); }
    GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                           CGpuBuffer** out) override;
    GpuResult CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial,
                              CGpuTexture2D** out) override;
    GpuResult CreateRenderTargetView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                     CGpuRenderTargetView** out) override;
    GpuResult CreateDepthStencilView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                     CGpuDepthStencilView** out) override;
    GpuResult CreateShaderResourceView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                       CGpuShaderResourceView** out) override;
    GpuResult CreateBlendState(const GpuBlendDesc& desc, CGpuBlendState** out) override;
    GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                      CGpuDepthStencilState** out) override;
    GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc,
                                    CGpuRasterizerState** out) override;
    GpuResult CreateSamplerState(const GpuSamplerDesc& desc, CGpuSamplerState** out) override;
    GpuResult CreateVertexShader(const GpuShaderDesc& desc, CGpuVertexShader** out) override;
    GpuResult CreatePixelShader(const GpuShaderDesc& desc, CGpuPixelShader** out) override;
    const char* GetShaderLog() const override { return ""; }
    GpuResult CreateInputLayout(const GpuInputElement* elements, uint32_t count,
                                CGpuVertexShader* shader, CGpuInputLayout** out) override;
    GpuResult CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                            uint32_t* levels) override;
    // Returns whatever a test stored in removedReason. A failing Present does not change it, so a
    // test of device loss must set both.
    GpuResult GetDeviceRemovedReason() override { return removedReason; }
    GpuFeatureLevel GetFeatureLevel() const override { return featureLevel; }
    const GpuAdapterDesc& GetAdapterDesc() const override { return adapter; }
    GpuResult GetOutputDesc(uint32_t index, GpuOutputDesc* out) override;

    GpuFeatureLevel featureLevel;
    GpuAdapterDesc adapter;
    GpuResult removedReason = GPU_OK;
    // Counts successful CreateBuffer calls, so a test can see whether buffers are reused or made
    // anew.
    int32_t buffersMade = 0;
    // Sample counts with quality levels, per format.
    std::map<uint32_t, std::vector<uint32_t>> multisample;
};

// Setters replace the bound state, a draw copies what it needs of it into draws, and calls are
// noted in log. Bound objects are held by reference, so the caller may release its own after
// binding.
class RecContext final : public CGpuContext, public RecObject {
  public:
    void AddRef() override { RecObject::AddRef(); }
    // Does more than forward: it also lets go of everything bound, since those references would
    // otherwise keep the objects alive.
    void Release() override;
    void IASetVertexBuffers(uint32_t slot, CGpuBuffer* buffer, uint32_t stride,
                            uint32_t offset) override;
    void IASetPrimitiveTopology(GpuTopology topology) override;
    void IASetIndexBuffer(CGpuBuffer* buffer, GpuFormat format, uint32_t offset) override;
    void IASetInputLayout(CGpuInputLayout* layout) override;
    void VSSetShader(CGpuVertexShader* shader) override;
    void PSSetShader(CGpuPixelShader* shader) override;
    void VSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) override;
    void PSSetConstantBuffers(uint32_t slot, uint32_t count, CGpuBuffer* const* buffers) override;
    void PSSetShaderResources(uint32_t slot, uint32_t count,
                              CGpuShaderResourceView* const* views) override;
    void PSSetSamplers(uint32_t slot, uint32_t count, CGpuSamplerState* const* samplers) override;
    void OMSetRenderTargets(uint32_t count, CGpuRenderTargetView* const* targets,
                            CGpuDepthStencilView* depth) override;
    void OMSetBlendState(CGpuBlendState* state, const float blendFactor[4],
                         uint32_t sampleMask) override;
    void OMSetDepthStencilState(CGpuDepthStencilState* state, uint32_t stencilRef) override;
    void RSSetState(CGpuRasterizerState* state) override;
    void RSSetViewports(uint32_t count, const GpuViewport* viewports) override;
    void RSSetScissorRects(uint32_t count, const GpuRect* rects) override;
    void Draw(uint32_t vertexCount, uint32_t startVertex) override;
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override;
    void ClearRenderTargetView(CGpuRenderTargetView* target, const float colour[4]) override;
    void ClearDepthStencilView(CGpuDepthStencilView* depth, uint32_t flags, float value,
                               uint8_t stencil) override;
    GpuResult Map(CGpuResource* resource, uint32_t subresource, GpuMap kind,
                  GpuMappedSubresource* out) override;
    void Unmap(CGpuResource* resource, uint32_t subresource) override;
    void UpdateSubresource(CGpuResource* resource, uint32_t subresource, const GpuBox* box,
                           const void* data, uint32_t rowPitch, uint32_t depthPitch) override;
    // Copies and resolves do nothing and leave no log entry, so a destination keeps its old
    // contents.
    void CopyResource(CGpuResource*, CGpuResource*) override {}
    void CopySubresourceRegion(CGpuResource*, uint32_t, uint32_t, uint32_t, uint32_t, CGpuResource*,
                               uint32_t, const GpuBox*) override {}
    void ResolveSubresource(CGpuResource*, uint32_t, CGpuResource*, uint32_t, GpuFormat) override {}
    void Flush() override { Log("Flush"); }

    void Log(const std::string& entry) { log.push_back(entry); }
    // Entries of the log that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;

    // Not a full trace: the index buffer, layout, shader, resource and viewport setters and the
    // map calls add no entry.
    std::vector<std::string> log;
    std::vector<RecDraw> draws;
    std::vector<GpuMap> maps;
    // This and the other bound pointers own references. Change them through Hold, or the counts no
    // longer match.
    RecBuffer* vertexBuffer = nullptr;
    uint32_t stride = 0, offset = 0;
    RecBuffer* indexBuffer = nullptr;
    GpuFormat indexFormat = GPU_FORMAT_UNKNOWN;
    uint32_t indexOffset = 0;
    GpuTopology topology = GPU_TOPOLOGY_POINTLIST;
    RecLayout* layout = nullptr;
    RecVertexShader* vertexShader = nullptr;
    RecPixelShader* pixelShader = nullptr;
    // Four slots per stage, and the setters do not check the range, so slot + count may be at most
    // 4.
    RecBuffer* vsBuffers[4] = {};
    RecBuffer* psBuffers[4] = {};
    // Stage 0 is the one a recorded draw reports as texture0; the others can be read here while
    // they are bound.
    RecResourceView* resources[8] = {};
    RecTargetView* targets[4] = {};
    RecDepthView* depth = nullptr;
    RecBlend* blend = nullptr;
    GpuViewport viewport;
    std::vector<std::pair<const RecTexture*, uint32_t>> clears; // target, colour as RGBA bytes

  private:
    // Records a draw of the bound state with its vertices.
    void Record(uint32_t count, std::vector<uint8_t> vertices, bool indexed);
};

class RecOutput final : public CGpuOutput, public RecObject {
  public:
    void AddRef() override { RecObject::AddRef(); }
    void Release() override { RecObject::Release(); }
    GpuResult WaitForVBlank() override;
    // Called on each vertical-blank wait. GetContainingOutput fills it with the code that moves
    // the factory's clock; when empty, the wait returns at once.
    std::function<void()> onWait;
};

class RecSwapChain final : public CGpuSwapChain, public RecObject {
  public:
    void AddRef() override { RecObject::AddRef(); }
    void Release() override;
    // Drops the chain's own reference, so backBuffer must have been set before the chain is
    // destroyed. CreateSwapChain does this directly after construction.
    ~RecSwapChain() override { backBuffer->Release(); }
    GpuResult GetBuffer(uint32_t index, CGpuTexture2D** out) override;
    GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format,
                            uint32_t flags) override;
    GpuResult SetFullscreenState(bool fullscreen) override;
    GpuResult Present(uint32_t syncInterval, uint32_t flags) override;
    GpuResult GetContainingOutput(CGpuOutput** out) override;

    // Width and height follow each successful ResizeBuffers; the other fields stay as they were at
    // creation.
    GpuSwapChainDesc desc;
    RecTexture* backBuffer = nullptr;
};

// The factory and everything a test steers or reads.
class RecordingGpu final : public CGpuFactory {
  public:
    RecordingGpu();
    ~RecordingGpu() override;
    GpuResult CreateDevice(GpuDriverType driver, const GpuFeatureLevel* levels, uint32_t levelCount,
                           CGpuDevice** device, GpuFeatureLevel* obtained,
                           CGpuContext** context) override;
    GpuResult CreateSwapChain(CGpuDevice* device, const GpuSwapChainDesc& desc,
                              CGpuSwapChain** out) override;

    // The result the next call of a name gives instead of its own (once).
    void FailNext(const std::string& call, GpuResult result) { failures[call].push_back(result); }
    GpuResult TakeFailure(const std::string& call);

    // Names that are asked for are CreateBuffer, CreateTexture2D, CreateVertexShader,
    // ResizeBuffers and SetFullscreenState. A result under any other name stays unused, and
    // Present takes its results from presentResults instead.
    std::map<std::string, std::vector<GpuResult>> failures;
    // Feature levels a driver accepts in a list; empty refuses the driver.
    std::map<GpuDriverType, bool> driverWorks = {{GpuDriverType::Hardware, true},
                                                 {GpuDriverType::Warp, true}};
    // When false, CreateDevice refuses a list that starts with level 11.1, which lets a test check
    // that the caller tries again with a shorter list.
    bool knowsLevel11_1 = true;
    // Sample counts with quality levels, per format, of the devices made.
    std::map<uint32_t, std::vector<uint32_t>> multisample;
    // Creation events in order ("CreateDevice hardware", "CreateSwapChain 640x480", ...).
    std::vector<std::string> events;
    std::vector<uint32_t> presents;        // sync intervals
    // Once this is empty, Present returns GPU_OK.
    std::vector<GpuResult> presentResults; // consumed from the front
    // Holds every request in order, including those that returned a planned failure.
    std::vector<bool> fullscreenStates;
    // A vertical-blank wait advances the clock by this many microseconds.
    ManualClock* clock = nullptr;
    // About one frame at 60 Hz, as 1,000,000 / 60 is roughly 16,667.
    int64_t vblankWait = 16666;
    int32_t vblankWaits = 0;
    // When false, GetContainingOutput gives a null output and a not-found result, so the caller
    // has nothing to wait on.
    bool outputAvailable = true;

    // Plain pointers to the objects made last; the factory owns no reference to them. context and
    // swapChain are cleared when those objects are released, but device is not, so read it only
    // while the caller still holds the device.
    RecDevice* device = nullptr;
    RecContext* context = nullptr;
    RecSwapChain* swapChain = nullptr;
};

extern RecordingGpu* g_RecordingGpu;
