// CFrameRecorder: the context the runner draws through. It passes every command on to the
// device's context and keeps the frame's commands as bytes; when a frame repeats the two before
// it, the next one is held back, and if it repeats them too it is never played: what it would
// leave on every target is already there, so the window keeps its picture without a present.
#pragma once

#include "platform/gpu/gpu.h"
#include "runner/gfx/device/frame_commands.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CFrameRecorder final : public CGpuContext {
  public:
    // Takes over the caller's reference to the context.
    explicit CFrameRecorder(CGpuContext* target);
    ~CFrameRecorder() override;
    CFrameRecorder(const CFrameRecorder&) = delete;
    CFrameRecorder& operator=(const CFrameRecorder&) = delete;

    void AddRef() override { ++refs_; }
    void Release() override;

    // Ends the frame: plays what was held back, or drops it when it repeats the frame before.
    // True when the frame was dropped and so needs no present.
    bool EndFrame();
    // Plays what is held back and lets go of the recordings and every object they hold (a swap
    // chain is resized only when nothing holds its buffers): the next frames are drawn, whatever
    // they repeat.
    void Forget();
    // Frames dropped since the recorder was made.
    uint64_t RepeatsDropped() const { return dropped_; }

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
    void CopyResource(CGpuResource* destination, CGpuResource* source) override;
    void CopySubresourceRegion(CGpuResource* destination, uint32_t destSubresource, uint32_t x,
                               uint32_t y, uint32_t z, CGpuResource* source,
                               uint32_t sourceSubresource, const GpuBox* box) override;
    void ResolveSubresource(CGpuResource* destination, uint32_t destSubresource,
                            CGpuResource* source, uint32_t sourceSubresource,
                            GpuFormat format) override;
    // Plays what is held back, lets go of the recordings and flushes the device's context.
    void Flush() override;

  private:
    // What the frame did to a texture so far.
    enum Use : uint8_t { USE_READ = 1, USE_WHOLE = 2 };

    void Begin(FrameOp op);
    template <typename T> void Put(const T& value);
    void PutBytes(const void* bytes, size_t size);
    // The object, with a reference held until the frame that names it is dropped.
    template <typename T> void PutObject(T* object);
    template <typename T> void PutObjects(uint32_t count, T* const* objects);
    // Plays the commands held back, then passes the rest of the frame straight on; the frame
    // can no longer be dropped.
    void Settle();
    void Play();
    void ReleaseObjects(std::vector<CGpuObject*>& objects);

    // The frame may be dropped only when every texture it changes is wholly cleared or copied
    // over before it is read or drawn on: then its result does not depend on the last frame's.
    void Read(CGpuTexture2D* texture);
    void WriteWhole(CGpuTexture2D* texture);
    void WritePart(CGpuTexture2D* texture);
    void CheckTargets();
    // A copy of the source into the destination, the whole of it or a part.
    void Copying(CGpuResource* destination, CGpuResource* source, bool whole);

    CGpuContext* target_;
    int32_t refs_ = 1;
    std::vector<uint8_t> frame_;
    std::vector<uint8_t> last_;
    std::vector<CGpuObject*> frameObjects_;
    std::vector<CGpuObject*> lastObjects_;
    bool holding_ = false;  // this frame's commands are held back
    bool clean_ = true;     // nothing outside the recorded commands touched the device
    bool ordered_ = true;   // every changed texture was cleared before its use
    bool lastGood_ = false; // the last frame was clean and ordered
    bool drew_ = false;     // this frame drew, cleared or copied something
    uint64_t dropped_ = 0;
    std::unordered_map<const CGpuTexture2D*, uint8_t> uses_;
    CGpuTexture2D* targets_[9] = {};
    bool targetsChecked_ = true;
};
