// The GPU layer: a device, its immediate context and a window's swap chain, in the shape the
// graphics code calls them (buffers, textures, views, state objects, shaders, input layouts,
// draws, read-back). Upper-left origin, depth 0 to 1 and row-major matrices hold above this
// line; a backend converts inside it. No backend type appears here.
#pragma once

#include <cstddef>
#include <cstdint>

class CWindow;

// Results in the Windows HRESULT form: negative is a failure.
using GpuResult = int32_t;
inline constexpr GpuResult GPU_OK = 0;
inline constexpr GpuResult GPU_E_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr GpuResult GPU_E_INVALIDARG = static_cast<int32_t>(0x80070057);
inline constexpr GpuResult GPU_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);
inline constexpr GpuResult GPU_ERROR_INVALID_CALL = static_cast<int32_t>(0x887A0001);
inline constexpr GpuResult GPU_ERROR_NOT_FOUND = static_cast<int32_t>(0x887A0002);
inline constexpr GpuResult GPU_ERROR_DEVICE_REMOVED = static_cast<int32_t>(0x887A0005);
inline constexpr GpuResult GPU_ERROR_DEVICE_HUNG = static_cast<int32_t>(0x887A0006);
inline constexpr GpuResult GPU_ERROR_DEVICE_RESET = static_cast<int32_t>(0x887A0007);
inline constexpr GpuResult GPU_ERROR_NOT_CURRENTLY_AVAILABLE = static_cast<int32_t>(0x887A0022);
inline constexpr GpuResult GPU_STATUS_OCCLUDED = 0x087A0001;

inline bool Gpu_Failed(GpuResult result) {
    return result < 0;
}

// Pixel and vertex-element formats, numbered as DXGI numbers them.
enum GpuFormat : uint32_t {
    GPU_FORMAT_UNKNOWN = 0,
    GPU_FORMAT_R32G32B32A32_FLOAT = 2,
    GPU_FORMAT_R32G32B32_FLOAT = 6,
    GPU_FORMAT_R16G16B16A16_FLOAT = 10,
    GPU_FORMAT_R16G16B16A16_UNORM = 11,
    GPU_FORMAT_R32G32_FLOAT = 16,
    GPU_FORMAT_R8G8B8A8_UNORM = 28,
    GPU_FORMAT_R8G8B8A8_UINT = 30,
    GPU_FORMAT_R16G16_FLOAT = 34,
    GPU_FORMAT_R32_FLOAT = 41,
    GPU_FORMAT_R32_UINT = 42,
    GPU_FORMAT_R24G8_TYPELESS = 44,
    GPU_FORMAT_D24_UNORM_S8_UINT = 45,
    GPU_FORMAT_R24_UNORM_X8_TYPELESS = 46,
    GPU_FORMAT_R8G8_UNORM = 49,
    GPU_FORMAT_R16_FLOAT = 54,
    GPU_FORMAT_R16_UINT = 57,
    GPU_FORMAT_R8_UNORM = 61,
    GPU_FORMAT_BC1_UNORM = 71,
    GPU_FORMAT_BC2_UNORM = 74,
    GPU_FORMAT_BC3_UNORM = 77,
    GPU_FORMAT_B8G8R8A8_UNORM = 87,
    GPU_FORMAT_BC7_UNORM = 98,
    GPU_FORMAT_B4G4R4A4_UNORM = 115,
};

enum GpuFeatureLevel : uint32_t {
    GPU_FEATURE_LEVEL_9_1 = 0x9100,
    GPU_FEATURE_LEVEL_9_2 = 0x9200,
    GPU_FEATURE_LEVEL_9_3 = 0x9300,
    GPU_FEATURE_LEVEL_10_0 = 0xa000,
    GPU_FEATURE_LEVEL_10_1 = 0xa100,
    GPU_FEATURE_LEVEL_11_0 = 0xb000,
    GPU_FEATURE_LEVEL_11_1 = 0xb100,
};

enum class GpuDriverType : uint8_t { Hardware, Warp };

enum GpuUsage : uint8_t {
    GPU_USAGE_DEFAULT,
    GPU_USAGE_IMMUTABLE,
    GPU_USAGE_DYNAMIC,
    GPU_USAGE_STAGING
};

// Bind flags, as Direct3D numbers them.
inline constexpr uint32_t GPU_BIND_VERTEX_BUFFER = 0x1;
inline constexpr uint32_t GPU_BIND_INDEX_BUFFER = 0x2;
inline constexpr uint32_t GPU_BIND_CONSTANT_BUFFER = 0x4;
inline constexpr uint32_t GPU_BIND_SHADER_RESOURCE = 0x8;
inline constexpr uint32_t GPU_BIND_RENDER_TARGET = 0x20;
inline constexpr uint32_t GPU_BIND_DEPTH_STENCIL = 0x40;

inline constexpr uint32_t GPU_CPU_ACCESS_WRITE = 0x10000;
inline constexpr uint32_t GPU_CPU_ACCESS_READ = 0x20000;

enum GpuMap : uint8_t {
    GPU_MAP_READ = 1,
    GPU_MAP_WRITE = 2,
    GPU_MAP_READ_WRITE = 3,
    GPU_MAP_WRITE_DISCARD = 4,
    GPU_MAP_WRITE_NO_OVERWRITE = 5,
};

// Primitive topologies; 1 to 5 as the vertex batch numbers its primitive types.
enum GpuTopology : uint8_t {
    GPU_TOPOLOGY_POINTLIST = 1,
    GPU_TOPOLOGY_LINELIST = 2,
    GPU_TOPOLOGY_LINESTRIP = 3,
    GPU_TOPOLOGY_TRIANGLELIST = 4,
    GPU_TOPOLOGY_TRIANGLESTRIP = 5,
};

// Blend factors and operations, comparisons, stencil operations, fill and cull modes and
// filters, all with Direct3D 11's numbers.
enum GpuBlend : uint8_t {
    GPU_BLEND_ZERO = 1,
    GPU_BLEND_ONE = 2,
    GPU_BLEND_SRC_COLOR = 3,
    GPU_BLEND_INV_SRC_COLOR = 4,
    GPU_BLEND_SRC_ALPHA = 5,
    GPU_BLEND_INV_SRC_ALPHA = 6,
    GPU_BLEND_DEST_ALPHA = 7,
    GPU_BLEND_INV_DEST_ALPHA = 8,
    GPU_BLEND_DEST_COLOR = 9,
    GPU_BLEND_INV_DEST_COLOR = 10,
    GPU_BLEND_SRC_ALPHA_SAT = 11,
    GPU_BLEND_BLEND_FACTOR = 14,
    GPU_BLEND_INV_BLEND_FACTOR = 15,
};

enum GpuBlendOp : uint8_t {
    GPU_BLEND_OP_ADD = 1,
    GPU_BLEND_OP_SUBTRACT = 2,
    GPU_BLEND_OP_REV_SUBTRACT = 3,
    GPU_BLEND_OP_MIN = 4,
    GPU_BLEND_OP_MAX = 5,
};

enum GpuComparison : uint8_t {
    GPU_COMPARISON_NEVER = 1,
    GPU_COMPARISON_LESS = 2,
    GPU_COMPARISON_EQUAL = 3,
    GPU_COMPARISON_LESS_EQUAL = 4,
    GPU_COMPARISON_GREATER = 5,
    GPU_COMPARISON_NOT_EQUAL = 6,
    GPU_COMPARISON_GREATER_EQUAL = 7,
    GPU_COMPARISON_ALWAYS = 8,
};

enum GpuStencilOp : uint8_t {
    GPU_STENCIL_OP_KEEP = 1,
    GPU_STENCIL_OP_ZERO = 2,
    GPU_STENCIL_OP_REPLACE = 3,
    GPU_STENCIL_OP_INCR_SAT = 4,
    GPU_STENCIL_OP_DECR_SAT = 5,
    GPU_STENCIL_OP_INVERT = 6,
    GPU_STENCIL_OP_INCR = 7,
    GPU_STENCIL_OP_DECR = 8,
};

enum GpuFillMode : uint8_t { GPU_FILL_WIREFRAME = 2, GPU_FILL_SOLID = 3 };
enum GpuCullMode : uint8_t { GPU_CULL_NONE = 1, GPU_CULL_FRONT = 2, GPU_CULL_BACK = 3 };

// Filter bits: mip linear 0x1, magnification linear 0x4, minification linear 0x10; 0x55 is
// anisotropic.
inline constexpr uint32_t GPU_FILTER_MIP_LINEAR = 0x1;
inline constexpr uint32_t GPU_FILTER_MAG_LINEAR = 0x4;
inline constexpr uint32_t GPU_FILTER_MIN_LINEAR = 0x10;
inline constexpr uint32_t GPU_FILTER_ANISOTROPIC = 0x55;

enum GpuAddress : uint8_t { GPU_ADDRESS_WRAP = 1, GPU_ADDRESS_MIRROR = 2, GPU_ADDRESS_CLAMP = 3 };

inline constexpr uint32_t GPU_CLEAR_DEPTH = 0x1;
inline constexpr uint32_t GPU_CLEAR_STENCIL = 0x2;

struct GpuBufferDesc {
    uint32_t byteWidth = 0;
    GpuUsage usage = GPU_USAGE_DEFAULT;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
};

struct GpuTexture2DDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    GpuFormat format = GPU_FORMAT_UNKNOWN;
    uint32_t sampleCount = 1;
    GpuUsage usage = GPU_USAGE_DEFAULT;
    uint32_t bindFlags = 0;
    uint32_t cpuAccessFlags = 0;
};

// Initial data or an update of one subresource: rows top first, rowPitch bytes apart.
struct GpuSubresourceData {
    const void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

// A box of texels (right, bottom and back exclusive), or of bytes of a buffer along x.
struct GpuBox {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 1;
};

struct GpuMappedSubresource {
    void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

// A view's format and range; GPU_FORMAT_UNKNOWN takes the texture's format, mipLevels 0 all
// levels from mostDetailedMip.
struct GpuViewDesc {
    GpuFormat format = GPU_FORMAT_UNKNOWN;
    bool multisampled = false;
    uint32_t mostDetailedMip = 0;
    uint32_t mipLevels = 0;
};

struct GpuRenderTargetBlendDesc {
    bool blendEnable = false;
    GpuBlend srcBlend = GPU_BLEND_ONE;
    GpuBlend destBlend = GPU_BLEND_ZERO;
    GpuBlendOp blendOp = GPU_BLEND_OP_ADD;
    GpuBlend srcBlendAlpha = GPU_BLEND_ONE;
    GpuBlend destBlendAlpha = GPU_BLEND_ZERO;
    GpuBlendOp blendOpAlpha = GPU_BLEND_OP_ADD;
    uint8_t writeMask = 0xF; // bit 0 red, 1 green, 2 blue, 3 alpha
    bool operator==(const GpuRenderTargetBlendDesc&) const = default;
};

struct GpuBlendDesc {
    bool alphaToCoverage = false;
    bool independentBlend = false;
    GpuRenderTargetBlendDesc renderTarget[8];
    bool operator==(const GpuBlendDesc&) const = default;
};

struct GpuStencilOpDesc {
    GpuStencilOp failOp = GPU_STENCIL_OP_KEEP;
    GpuStencilOp depthFailOp = GPU_STENCIL_OP_KEEP;
    GpuStencilOp passOp = GPU_STENCIL_OP_KEEP;
    GpuComparison func = GPU_COMPARISON_ALWAYS;
    bool operator==(const GpuStencilOpDesc&) const = default;
};

struct GpuDepthStencilDesc {
    bool depthEnable = true;
    bool depthWrite = true;
    GpuComparison depthFunc = GPU_COMPARISON_LESS;
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    GpuStencilOpDesc frontFace;
    GpuStencilOpDesc backFace;
    bool operator==(const GpuDepthStencilDesc&) const = default;
};

struct GpuRasterizerDesc {
    GpuFillMode fillMode = GPU_FILL_SOLID;
    GpuCullMode cullMode = GPU_CULL_BACK;
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0;
    float slopeScaledDepthBias = 0;
    bool depthClip = true;
    bool scissor = false;
    bool multisample = false;
    bool antialiasedLine = false;
    bool operator==(const GpuRasterizerDesc&) const = default;
};

struct GpuSamplerDesc {
    uint32_t filter = GPU_FILTER_MIN_LINEAR | GPU_FILTER_MAG_LINEAR | GPU_FILTER_MIP_LINEAR;
    GpuAddress addressU = GPU_ADDRESS_CLAMP;
    GpuAddress addressV = GPU_ADDRESS_CLAMP;
    GpuAddress addressW = GPU_ADDRESS_CLAMP;
    float mipLodBias = 0;
    uint32_t maxAnisotropy = 1;
    GpuComparison comparison = GPU_COMPARISON_NEVER;
    float borderColour[4] = {0, 0, 0, 0};
    float minLod = 0;
    float maxLod = 3.402823466e+38f;
};

// One element of a vertex layout, matched to the vertex shader's inputs by semantic.
struct GpuInputElement {
    const char* semantic = nullptr;
    uint32_t semanticIndex = 0;
    GpuFormat format = GPU_FORMAT_UNKNOWN;
    uint32_t inputSlot = 0;
    uint32_t byteOffset = 0;
};

// Shaders are GLSL 330 core source with the tables that tie the source's names to the
// slots the runner binds: vertex inputs to semantics, uniform blocks to constant-buffer
// slots, sampler uniforms to texture and sampler slots.
struct GpuShaderInput {
    const char* semantic = nullptr;
    uint32_t semanticIndex = 0;
    const char* attribute = nullptr;
};

struct GpuShaderBinding {
    const char* name = nullptr;
    uint32_t slot = 0;
    uint32_t samplerSlot = 0; // sampler uniforms only
};

struct GpuShaderDesc {
    const char* source = nullptr;
    const GpuShaderInput* inputs = nullptr; // vertex stage only
    uint32_t inputCount = 0;
    const GpuShaderBinding* constantBuffers = nullptr;
    uint32_t constantBufferCount = 0;
    const GpuShaderBinding* textures = nullptr;
    uint32_t textureCount = 0;
};

struct GpuViewport {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float minDepth = 0;
    float maxDepth = 1;
};

struct GpuRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct GpuAdapterDesc {
    char description[128] = {};
    char version[128] = {};
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint64_t dedicatedVideoMemory = 0;
    uint64_t dedicatedSystemMemory = 0;
    uint64_t sharedSystemMemory = 0;
};

// A display output: its desktop rectangle.
struct GpuOutputDesc {
    GpuRect desktop;
};

struct GpuSwapChainDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    GpuFormat format = GPU_FORMAT_B8G8R8A8_UNORM;
    uint32_t bufferCount = 1;
    CWindow* window = nullptr;
    bool windowed = true;
};

// Every object is counted: Release drops one reference and frees the object at zero. Views
// keep their texture, and the context keeps what is bound to it, alive.
class CGpuObject {
  public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

  protected:
    virtual ~CGpuObject() = default;
};

class CGpuResource : public CGpuObject {};

class CGpuBuffer : public CGpuResource {
  public:
    virtual const GpuBufferDesc& GetDesc() const = 0;
};

class CGpuTexture2D : public CGpuResource {
  public:
    virtual const GpuTexture2DDesc& GetDesc() const = 0;
};

class CGpuRenderTargetView : public CGpuObject {
  public:
    virtual CGpuTexture2D* GetTexture() const = 0;
};
class CGpuDepthStencilView : public CGpuObject {
  public:
    virtual CGpuTexture2D* GetTexture() const = 0;
};
class CGpuShaderResourceView : public CGpuObject {
  public:
    virtual CGpuTexture2D* GetTexture() const = 0;
};

class CGpuBlendState : public CGpuObject {};
class CGpuDepthStencilState : public CGpuObject {};
class CGpuRasterizerState : public CGpuObject {};
class CGpuSamplerState : public CGpuObject {};
class CGpuVertexShader : public CGpuObject {};
class CGpuPixelShader : public CGpuObject {};
class CGpuInputLayout : public CGpuObject {};

class CGpuDevice : public CGpuObject {
  public:
    virtual GpuResult CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                   CGpuBuffer** out) = 0;
    virtual GpuResult CreateTexture2D(const GpuTexture2DDesc& desc,
                                      const GpuSubresourceData* initial, CGpuTexture2D** out) = 0;
    // A null description views the whole texture in its own format.
    virtual GpuResult CreateRenderTargetView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                             CGpuRenderTargetView** out) = 0;
    virtual GpuResult CreateDepthStencilView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                             CGpuDepthStencilView** out) = 0;
    virtual GpuResult CreateShaderResourceView(CGpuTexture2D* texture, const GpuViewDesc* desc,
                                               CGpuShaderResourceView** out) = 0;
    virtual GpuResult CreateBlendState(const GpuBlendDesc& desc, CGpuBlendState** out) = 0;
    virtual GpuResult CreateDepthStencilState(const GpuDepthStencilDesc& desc,
                                              CGpuDepthStencilState** out) = 0;
    virtual GpuResult CreateRasterizerState(const GpuRasterizerDesc& desc,
                                            CGpuRasterizerState** out) = 0;
    virtual GpuResult CreateSamplerState(const GpuSamplerDesc& desc, CGpuSamplerState** out) = 0;
    // A shader that does not compile fails with GPU_E_FAIL; the log tells why.
    virtual GpuResult CreateVertexShader(const GpuShaderDesc& desc, CGpuVertexShader** out) = 0;
    virtual GpuResult CreatePixelShader(const GpuShaderDesc& desc, CGpuPixelShader** out) = 0;
    // The last compile or link log of this device ("" when there was none).
    virtual const char* GetShaderLog() const = 0;
    // Links the pair as the draws will use it; a failure leaves the log in GetShaderLog.
    virtual GpuResult LinkShaders(CGpuVertexShader*, CGpuPixelShader*) { return GPU_OK; }
    // Fails with GPU_E_INVALIDARG when an input of the shader has no element.
    virtual GpuResult CreateInputLayout(const GpuInputElement* elements, uint32_t count,
                                        CGpuVertexShader* shader, CGpuInputLayout** out) = 0;
    // The number of quality levels for the sample count (0: not supported).
    virtual GpuResult CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                                    uint32_t* levels) = 0;
    virtual GpuResult GetDeviceRemovedReason() = 0;
    virtual GpuFeatureLevel GetFeatureLevel() const = 0;
    virtual const GpuAdapterDesc& GetAdapterDesc() const = 0;
    // The desktop rectangle of output `index`; GPU_ERROR_NOT_FOUND past the last.
    virtual GpuResult GetOutputDesc(uint32_t index, GpuOutputDesc* out) = 0;
};

class CGpuContext : public CGpuObject {
  public:
    virtual void IASetVertexBuffers(uint32_t slot, CGpuBuffer* buffer, uint32_t stride,
                                    uint32_t offset) = 0;
    virtual void IASetPrimitiveTopology(GpuTopology topology) = 0;
    // Indices of R16_UINT or R32_UINT from a byte offset of the buffer, for DrawIndexed.
    virtual void IASetIndexBuffer(CGpuBuffer* buffer, GpuFormat format, uint32_t offset) = 0;
    virtual void IASetInputLayout(CGpuInputLayout* layout) = 0;
    virtual void VSSetShader(CGpuVertexShader* shader) = 0;
    virtual void PSSetShader(CGpuPixelShader* shader) = 0;
    virtual void VSSetConstantBuffers(uint32_t slot, uint32_t count,
                                      CGpuBuffer* const* buffers) = 0;
    virtual void PSSetConstantBuffers(uint32_t slot, uint32_t count,
                                      CGpuBuffer* const* buffers) = 0;
    virtual void PSSetShaderResources(uint32_t slot, uint32_t count,
                                      CGpuShaderResourceView* const* views) = 0;
    virtual void PSSetSamplers(uint32_t slot, uint32_t count,
                               CGpuSamplerState* const* samplers) = 0;
    virtual void OMSetRenderTargets(uint32_t count, CGpuRenderTargetView* const* targets,
                                    CGpuDepthStencilView* depth) = 0;
    virtual void OMSetBlendState(CGpuBlendState* state, const float blendFactor[4],
                                 uint32_t sampleMask) = 0;
    virtual void OMSetDepthStencilState(CGpuDepthStencilState* state, uint32_t stencilRef) = 0;
    virtual void RSSetState(CGpuRasterizerState* state) = 0;
    virtual void RSSetViewports(uint32_t count, const GpuViewport* viewports) = 0;
    virtual void RSSetScissorRects(uint32_t count, const GpuRect* rects) = 0;
    virtual void Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
    // Draws the vertices that indexCount indices from startIndex name, each moved by baseVertex.
    virtual void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) = 0;
    virtual void ClearRenderTargetView(CGpuRenderTargetView* target, const float colour[4]) = 0;
    virtual void ClearDepthStencilView(CGpuDepthStencilView* depth, uint32_t flags, float value,
                                       uint8_t stencil) = 0;
    // Buffers map WRITE_DISCARD or WRITE_NO_OVERWRITE (dynamic) and textures READ (staging).
    virtual GpuResult Map(CGpuResource* resource, uint32_t subresource, GpuMap kind,
                          GpuMappedSubresource* out) = 0;
    virtual void Unmap(CGpuResource* resource, uint32_t subresource) = 0;
    virtual void UpdateSubresource(CGpuResource* resource, uint32_t subresource, const GpuBox* box,
                                   const void* data, uint32_t rowPitch, uint32_t depthPitch) = 0;
    virtual void CopyResource(CGpuResource* destination, CGpuResource* source) = 0;
    virtual void CopySubresourceRegion(CGpuResource* destination, uint32_t destSubresource,
                                       uint32_t x, uint32_t y, uint32_t z, CGpuResource* source,
                                       uint32_t sourceSubresource, const GpuBox* box) = 0;
    virtual void ResolveSubresource(CGpuResource* destination, uint32_t destSubresource,
                                    CGpuResource* source, uint32_t sourceSubresource,
                                    GpuFormat format) = 0;
    virtual void Flush() = 0;
};

class CGpuOutput : public CGpuObject {
  public:
    // Blocks until the display's next vertical blank.
    virtual GpuResult WaitForVBlank() = 0;
};

class CGpuSwapChain : public CGpuObject {
  public:
    virtual GpuResult GetBuffer(uint32_t index, CGpuTexture2D** out) = 0;
    virtual GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height,
                                    GpuFormat format, uint32_t flags) = 0;
    virtual GpuResult SetFullscreenState(bool fullscreen) = 0;
    virtual GpuResult Present(uint32_t syncInterval, uint32_t flags) = 0;
    virtual GpuResult GetContainingOutput(CGpuOutput** out) = 0;
};

// Makes devices and swap chains; the OpenGL backend is the one in use unless a test
// installs another.
class CGpuFactory {
  public:
    virtual ~CGpuFactory() = default;
    virtual GpuResult CreateDevice(GpuDriverType driver, const GpuFeatureLevel* levels,
                                   uint32_t levelCount, CGpuDevice** device,
                                   GpuFeatureLevel* obtained, CGpuContext** context) = 0;
    virtual GpuResult CreateSwapChain(CGpuDevice* device, const GpuSwapChainDesc& desc,
                                      CGpuSwapChain** out) = 0;
};

CGpuFactory* Gpu_GetFactory();
// Installs a factory (null: the OpenGL one again); the caller keeps ownership.
void Gpu_SetFactory(CGpuFactory* factory);

// Bytes of one pixel (or of a 4 x 4 block for the compressed formats) of a format, 0 when
// the format holds no pixels.
uint32_t Gpu_FormatBytes(GpuFormat format);
