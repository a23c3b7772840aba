// The OpenGL backend's objects behind the interfaces of gpu.h: counted references, and the
// buffers, textures, views, state objects, shaders and input layouts of a device.
#pragma once

#include "platform/gpu/gl_core.h"
#include "platform/gpu/gl_formats.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A counted reference to a backend object.
template <class T> class GpuRef {
  public:
    GpuRef() = default;
    GpuRef(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    GpuRef(const GpuRef& other) : GpuRef(other.object_) {}
    GpuRef& operator=(const GpuRef& other) {
        Reset(other.object_);
        return *this;
    }
    ~GpuRef() { Reset(nullptr); }
    void Reset(T* object) {
        if (object == object_) return;
        if (object) object->AddRef();
        T* old = std::exchange(object_, object);
        if (old) old->Release();
    }
    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_ = nullptr;
};

// The reference count, the device core and a serial number that is never reused.
template <class Interface> class GlObject : public Interface {
  public:
    explicit GlObject(std::shared_ptr<GlCore> core)
        : core_(std::move(core)), serial_(core_->NextSerial()) {}
    void AddRef() override { ++refs_; }
    void Release() override {
        if (--refs_ == 0) delete this;
    }
    uint32_t RefCount() const { return refs_; }
    uint64_t Serial() const { return serial_; }
    GlCore& Core() const { return *core_; }
    const std::shared_ptr<GlCore>& SharedCore() const { return core_; }

  protected:
    ~GlObject() override = default;

  private:
    std::shared_ptr<GlCore> core_;
    uint32_t refs_ = 1;
    uint64_t serial_;
};

class GlBuffer final : public GlObject<CGpuBuffer> {
  public:
    GlBuffer(std::shared_ptr<GlCore> core, const GpuBufferDesc& desc)
        : GlObject(std::move(core)), desc(desc) {}
    ~GlBuffer() override;
    const GpuBufferDesc& GetDesc() const override { return desc; }

    GpuBufferDesc desc;
    GLuint name = 0;
    bool mapped = false;
};

// A texture lives in GL, or for staging usage in CPU memory in the layout Map hands out; a
// swap chain's back buffer may instead be its window's framebuffer 0.
class GlTexture final : public GlObject<CGpuTexture2D> {
  public:
    GlTexture(std::shared_ptr<GlCore> core, const GpuTexture2DDesc& desc, const GlFormat& format)
        : GlObject(std::move(core)), desc(desc), format(format) {}
    ~GlTexture() override;
    const GpuTexture2DDesc& GetDesc() const override { return desc; }

    bool Staging() const { return desc.usage == GPU_USAGE_STAGING; }
    uint32_t LevelWidth(uint32_t level) const;
    uint32_t LevelHeight(uint32_t level) const;
    // Bytes of one row of the level (of one row of blocks for the compressed formats).
    uint32_t RowPitch(uint32_t level) const;
    // Rows of the level (rows of blocks for the compressed formats).
    uint32_t Rows(uint32_t level) const;
    // The level's size in GL, which is 1/scale of it in each direction (at least one texel).
    uint32_t StoredWidth(uint32_t level) const;
    uint32_t StoredHeight(uint32_t level) const;
    // Where the level starts in the staging memory.
    uint8_t* StagingLevel(uint32_t level);
    GlAttachment Attachment(uint32_t level) const;

    GpuTexture2DDesc desc;
    const GlFormat& format;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    uint32_t window = 0; // the SDL window id when this is the window's framebuffer 0
    // Render targets and depth buffers made under GpuTest_SetTargetScale keep 1/scale of their
    // size in GL; everything outside the layer still sees the size they were made with.
    uint32_t scale = 1;
    std::vector<uint8_t> staging;
    // The mip range GL samples; a view of another range sets it when bound.
    GLint baseLevel = 0;
    GLint maxLevel = 0;
};

// Makes a texture, uploading the initial data of each mip level.
GpuResult GlTexture_Create(const std::shared_ptr<GlCore>& core, const GpuTexture2DDesc& desc,
                           const GpuSubresourceData* initial, GlTexture** out);
// The scale that render targets and depth buffers are made with (1 unless a test sets it).
uint32_t GlTexture_TargetScale();
// The texture that stands for a window's framebuffer 0, of the window's drawable size: a
// render target that draws, clears, copies and read-backs reach, but that cannot be sampled.
GlTexture* GlTexture_CreateWindow(const std::shared_ptr<GlCore>& core, uint32_t windowId,
                                  uint32_t width, uint32_t height, GpuFormat format);

template <class Interface> class GlView final : public GlObject<Interface> {
  public:
    GlView(GlTexture* texture, const GpuViewDesc& desc)
        : GlObject<Interface>(texture->SharedCore()), texture(texture), desc(desc) {}
    CGpuTexture2D* GetTexture() const override { return texture.Get(); }

    GpuRef<GlTexture> texture;
    GpuViewDesc desc;
};

using GlRenderTargetView = GlView<CGpuRenderTargetView>;
using GlDepthStencilView = GlView<CGpuDepthStencilView>;
using GlShaderResourceView = GlView<CGpuShaderResourceView>;

template <class Interface, class Desc> class GlStateObject final : public GlObject<Interface> {
  public:
    GlStateObject(std::shared_ptr<GlCore> core, const Desc& desc)
        : GlObject<Interface>(std::move(core)), desc(desc) {}
    Desc desc;
};

using GlBlendState = GlStateObject<CGpuBlendState, GpuBlendDesc>;
using GlDepthStencilState = GlStateObject<CGpuDepthStencilState, GpuDepthStencilDesc>;
using GlRasterizerState = GlStateObject<CGpuRasterizerState, GpuRasterizerDesc>;

class GlSamplerState final : public GlObject<CGpuSamplerState> {
  public:
    using GlObject::GlObject;
    ~GlSamplerState() override;
    GLuint name = 0;
};

struct GlShaderInput {
    std::string semantic;
    uint32_t semanticIndex = 0;
    std::string attribute;
};

struct GlShaderBinding {
    std::string name;
    uint32_t slot = 0;
    uint32_t samplerSlot = 0;
};

// A compiled stage with the tables that tie its names to the runner's slots.
template <class Interface> class GlShader final : public GlObject<Interface> {
  public:
    using GlObject<Interface>::GlObject;
    ~GlShader() override;

    GLuint name = 0;
    std::vector<GlShaderInput> inputs;
    std::vector<GlShaderBinding> constantBuffers;
    std::vector<GlShaderBinding> textures;
};

using GlVertexShader = GlShader<CGpuVertexShader>;
using GlPixelShader = GlShader<CGpuPixelShader>;

struct GlLayoutElement {
    std::string semantic;
    uint32_t semanticIndex = 0;
    const GlFormat* format = nullptr;
    uint32_t slot = 0;
    uint32_t offset = 0;
};

class GlInputLayout final : public GlObject<CGpuInputLayout> {
  public:
    using GlObject::GlObject;
    std::vector<GlLayoutElement> elements;
};

// Vertex constant-buffer slot s is uniform-buffer binding s, pixel slot s binding 16 + s.
inline constexpr uint32_t GL_CONSTANT_SLOTS = 14;
inline constexpr uint32_t GL_PIXEL_BINDING_BASE = 16;
// The texture unit uploads and copies bind to; programs use the units below it.
inline constexpr GLenum GL_SCRATCH_UNIT = 31;
