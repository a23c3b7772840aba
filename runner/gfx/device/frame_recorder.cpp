// Recording the frame's commands and deciding at its end whether it repeats the last one.
#include "runner/gfx/device/frame_recorder.h"

#include <cstring>

// Writes each state, draw, clear, copy and buffer upload call into frame_ and, unless holding_ is
// set, passes it to target_ at once. EndFrame compares the bytes with last_: a held frame that
// repeats is dropped, another is played then. Calls that cannot wait go through Settle, which
// plays what is held and bars the frame from being dropped. Beside that, uses_ and targets_ track
// whether the frame builds on texture contents left from before. The constructor takes over the
// caller's reference to target, which the destructor gives back.
CFrameRecorder::CFrameRecorder(CGpuContext* target) : target_(target) {}

CFrameRecorder::~CFrameRecorder() {
    ReleaseObjects(frameObjects_);
    ReleaseObjects(lastObjects_);
    if (target_) target_->Release();
}

void CFrameRecorder::Release() {
    if (--refs_ == 0) delete this;
}

void CFrameRecorder::ReleaseObjects(std::vector<CGpuObject*>& objects) {
    for (CGpuObject* object : objects)
        object->Release();
    objects.clear();
}

void CFrameRecorder::Begin(FrameOp op) {
    Put(op);
}

// Stores the raw bytes of a value, which suits plain types only: EndFrame compares them bytewise
// and Play copies them back.
template <typename T> void CFrameRecorder::Put(const T& value) {
    PutBytes(&value, sizeof(T));
}

void CFrameRecorder::PutBytes(const void* bytes, size_t size) {
    const size_t at = frame_.size();
    frame_.resize(at + size);
    // Size 0 may come with a null pointer, as from a missing viewport array, and memcpy must not
    // be given one.
    if (size) std::memcpy(frame_.data() + at, bytes, size);
}

template <typename T> void CFrameRecorder::PutObject(T* object) {
    Put(object);
    if (!object) return;
    // One reference per recorded use, given back by ReleaseObjects. It keeps the object alive
    // until Play, and keeps its address from being reused, so equal pointers in frame_ and last_
    // do mean the same object.
    object->AddRef();
    frameObjects_.push_back(object);
}

template <typename T> void CFrameRecorder::PutObjects(uint32_t count, T* const* objects) {
    Put(count);
    // A null array is put as count null pointers, so Play needs no special case and the slots are
    // cleared as asked.
    for (uint32_t i = 0; i < count; ++i)
        PutObject(objects ? objects[i] : nullptr);
}

// Called before work that goes around the recording. The held commands are played first to keep
// the order, and later calls in this frame go straight through. frame_ stays whole for the
// comparison, but with clean_ unset the frame can no longer count as a repeat to drop.
void CFrameRecorder::Settle() {
    clean_ = false;
    if (!holding_) return;
    holding_ = false;
    Play();
}

void CFrameRecorder::Forget() {
    // Comes first, since clearing frame_ would otherwise lose commands that are still held.
    Settle();
    frame_.clear();
    last_.clear();
    ReleaseObjects(frameObjects_);
    ReleaseObjects(lastObjects_);
}

// Take equal, good frames 2, 3 and 4 after a different frame 1 that was good too. Frame 2 runs
// live and matches nothing; frame 3 runs live, matches, and sets holding_; frame 4 is only
// recorded and then dropped. If frame 5 differs, it is played here in full, and frame 6 runs live
// again.
bool CFrameRecorder::EndFrame() {
    const bool same = frame_ == last_;
    // A frame that drew nothing saves nothing by being dropped, and is presented as before.
    const bool good = clean_ && ordered_ && drew_;
    bool dropped = false;
    if (holding_) {
        dropped = same && good;
        if (!dropped) Play();
    }
    // The next frame is held back when this one repeated the one before it.
    holding_ = same && good && lastGood_;
    lastGood_ = good;
    if (dropped) {
        ++dropped_;
    } else {
        // After the swap frame_ and frameObjects_ hold the frame before, so the clearing below
        // lets go of that one. After a drop they hold the repeat itself, and last_ stays as it
        // was.
        frame_.swap(last_);
        frameObjects_.swap(lastObjects_);
    }
    frame_.clear();
    ReleaseObjects(frameObjects_);
    clean_ = ordered_ = true;
    drew_ = false;
    uses_.clear();
    // Bound targets outlast the frame while uses_ does not, so the first draw of the next frame
    // has to check them again.
    targetsChecked_ = false;
    return dropped;
}

void CFrameRecorder::Read(CGpuTexture2D* texture) {
    if (!texture) return;
    uint8_t& use = uses_[texture];
    // A read after a whole write sees this frame's own contents, so it does not tie the frame to
    // earlier ones.
    if (!(use & USE_WHOLE)) use |= USE_READ;
}

void CFrameRecorder::WriteWhole(CGpuTexture2D* texture) {
    if (!texture) return;
    uint8_t& use = uses_[texture];
    const GpuTexture2DDesc& desc = texture->GetDesc();
    // Reading first and overwriting later means the next run would read something else. With more
    // than one mip level, a clear through a view may not reach them all, so it is not accepted as
    // a whole write.
    if ((use & USE_READ) || desc.mipLevels != 1) ordered_ = false;
    use |= USE_WHOLE;
}

void CFrameRecorder::WritePart(CGpuTexture2D* texture) {
    if (!texture) return;
    auto found = uses_.find(texture);
    // Drawing over contents that this frame did not lay down itself, such as a target not cleared
    // first, may build up from frame to frame, so a repeat could look different.
    if (found == uses_.end() || !(found->second & USE_WHOLE)) ordered_ = false;
}

void CFrameRecorder::Copying(CGpuResource* destination, CGpuResource* source, bool whole) {
    drew_ = true;
    auto* to = dynamic_cast<CGpuTexture2D*>(destination);
    // Uses are tracked for 2D textures alone; a copy to anything else makes the frame count as
    // unordered.
    if (!to)
        ordered_ = false;
    else if (whole)
        WriteWhole(to);
    else
        WritePart(to);
    Read(dynamic_cast<CGpuTexture2D*>(source));
}

void CFrameRecorder::CheckTargets() {
    // Done at the first draw rather than at binding, so that a clear made between the two counts
    // as the whole write the target needs.
    if (targetsChecked_) return;
    targetsChecked_ = true;
    for (CGpuTexture2D* texture : targets_)
        WritePart(texture);
}

void CFrameRecorder::IASetVertexBuffers(uint32_t slot, CGpuBuffer* buffer, uint32_t stride,
                                        uint32_t offset) {
    Begin(FrameOp::VertexBuffers);
    Put(slot);
    PutObject(buffer);
    Put(stride);
    Put(offset);
    // While holding, the call exists in the recording alone and Play makes it later. Otherwise it
    // is made now, and the recording serves the comparison. The other state and draw methods
    // follow the same pattern, with arguments put in the order Play reads them.
    if (!holding_) target_->IASetVertexBuffers(slot, buffer, stride, offset);
}

void CFrameRecorder::IASetPrimitiveTopology(GpuTopology topology) {
    Begin(FrameOp::Topology);
    Put(topology);
    if (!holding_) target_->IASetPrimitiveTopology(topology);
}

void CFrameRecorder::IASetIndexBuffer(CGpuBuffer* buffer, GpuFormat format, uint32_t offset) {
    Begin(FrameOp::IndexBuffer);
    PutObject(buffer);
    Put(format);
    Put(offset);
    if (!holding_) target_->IASetIndexBuffer(buffer, format, offset);
}

void CFrameRecorder::IASetInputLayout(CGpuInputLayout* layout) {
    Begin(FrameOp::InputLayout);
    PutObject(layout);
    if (!holding_) target_->IASetInputLayout(layout);
}

void CFrameRecorder::VSSetShader(CGpuVertexShader* shader) {
    Begin(FrameOp::VertexShader);
    PutObject(shader);
    if (!holding_) target_->VSSetShader(shader);
}

void CFrameRecorder::PSSetShader(CGpuPixelShader* shader) {
    Begin(FrameOp::PixelShader);
    PutObject(shader);
    if (!holding_) target_->PSSetShader(shader);
}

void CFrameRecorder::VSSetConstantBuffers(uint32_t slot, uint32_t count,
                                          CGpuBuffer* const* buffers) {
    Begin(FrameOp::VertexConstants);
    Put(slot);
    PutObjects(count, buffers);
    if (!holding_) target_->VSSetConstantBuffers(slot, count, buffers);
}

void CFrameRecorder::PSSetConstantBuffers(uint32_t slot, uint32_t count,
                                          CGpuBuffer* const* buffers) {
    Begin(FrameOp::PixelConstants);
    Put(slot);
    PutObjects(count, buffers);
    if (!holding_) target_->PSSetConstantBuffers(slot, count, buffers);
}

void CFrameRecorder::PSSetShaderResources(uint32_t slot, uint32_t count,
                                          CGpuShaderResourceView* const* views) {
    Begin(FrameOp::Resources);
    Put(slot);
    PutObjects(count, views);
    // Binding counts as reading even if no draw follows. That errs to the cautious side, as a
    // noted read can only stop a frame from being dropped.
    for (uint32_t i = 0; views && i < count; ++i)
        if (views[i]) Read(views[i]->GetTexture());
    if (!holding_) target_->PSSetShaderResources(slot, count, views);
}

void CFrameRecorder::PSSetSamplers(uint32_t slot, uint32_t count,
                                   CGpuSamplerState* const* samplers) {
    Begin(FrameOp::Samplers);
    Put(slot);
    PutObjects(count, samplers);
    if (!holding_) target_->PSSetSamplers(slot, count, samplers);
}

void CFrameRecorder::OMSetRenderTargets(uint32_t count, CGpuRenderTargetView* const* targets,
                                        CGpuDepthStencilView* depth) {
    Begin(FrameOp::Targets);
    PutObjects(count, targets);
    PutObject(depth);
    // Slots past count are set to null, so that targets from an earlier binding are not checked;
    // index 8 is kept for depth.
    for (uint32_t i = 0; i < 8; ++i)
        targets_[i] = targets && i < count && targets[i] ? targets[i]->GetTexture() : nullptr;
    targets_[8] = depth ? depth->GetTexture() : nullptr;
    targetsChecked_ = false;
    if (!holding_) target_->OMSetRenderTargets(count, targets, depth);
}

void CFrameRecorder::OMSetBlendState(CGpuBlendState* state, const float blendFactor[4],
                                     uint32_t sampleMask) {
    Begin(FrameOp::Blend);
    PutObject(state);
    const bool factor = blendFactor != nullptr;
    // Tells Play whether four floats follow.
    Put(factor);
    if (factor) PutBytes(blendFactor, 4 * sizeof(float));
    Put(sampleMask);
    if (!holding_) target_->OMSetBlendState(state, blendFactor, sampleMask);
}

void CFrameRecorder::OMSetDepthStencilState(CGpuDepthStencilState* state, uint32_t stencilRef) {
    Begin(FrameOp::DepthStencil);
    PutObject(state);
    Put(stencilRef);
    if (!holding_) target_->OMSetDepthStencilState(state, stencilRef);
}

void CFrameRecorder::RSSetState(CGpuRasterizerState* state) {
    Begin(FrameOp::Rasterizer);
    PutObject(state);
    if (!holding_) target_->RSSetState(state);
}

void CFrameRecorder::RSSetViewports(uint32_t count, const GpuViewport* viewports) {
    Begin(FrameOp::Viewports);
    // A missing array is recorded as none, so that the recording stays readable.
    const uint32_t kept = viewports ? count : 0;
    Put(kept);
    PutBytes(viewports, kept * sizeof(GpuViewport));
    if (!holding_) target_->RSSetViewports(count, viewports);
}

void CFrameRecorder::RSSetScissorRects(uint32_t count, const GpuRect* rects) {
    Begin(FrameOp::Scissors);
    const uint32_t kept = rects ? count : 0;
    Put(kept);
    PutBytes(rects, kept * sizeof(GpuRect));
    if (!holding_) target_->RSSetScissorRects(count, rects);
}

void CFrameRecorder::Draw(uint32_t vertexCount, uint32_t startVertex) {
    drew_ = true;
    // The put order of count, start and base vertex is the one Play reads back; swapping two would
    // still play, but with wrong ranges.
    Begin(FrameOp::Draw);
    Put(vertexCount);
    Put(startVertex);
    CheckTargets();
    if (!holding_) target_->Draw(vertexCount, startVertex);
}

void CFrameRecorder::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    drew_ = true;
    Begin(FrameOp::DrawIndexed);
    Put(indexCount);
    Put(startIndex);
    Put(baseVertex);
    CheckTargets();
    if (!holding_) target_->DrawIndexed(indexCount, startIndex, baseVertex);
}

void CFrameRecorder::ClearRenderTargetView(CGpuRenderTargetView* view, const float colour[4]) {
    drew_ = true;
    Begin(FrameOp::ClearTarget);
    PutObject(view);
    PutBytes(colour, 4 * sizeof(float));
    if (view) WriteWhole(view->GetTexture());
    if (!holding_) target_->ClearRenderTargetView(view, colour);
}

void CFrameRecorder::ClearDepthStencilView(CGpuDepthStencilView* depth, uint32_t flags, float value,
                                           uint8_t stencil) {
    drew_ = true;
    Begin(FrameOp::ClearDepth);
    PutObject(depth);
    Put(flags);
    Put(value);
    Put(stencil);
    // Depth and stencil share one texture, so clearing just one leaves the other from before and
    // counts as a partial write.
    const uint32_t both = GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL;
    if (depth && (flags & both) == both)
        WriteWhole(depth->GetTexture());
    else if (depth)
        WritePart(depth->GetTexture());
    if (!holding_) target_->ClearDepthStencilView(depth, flags, value, stencil);
}

GpuResult CFrameRecorder::Map(CGpuResource* resource, uint32_t subresource, GpuMap kind,
                              GpuMappedSubresource* out) {
    // The caller needs the mapped memory at once, and what it reads or writes there never enters
    // the recording, so the frame cannot stay held.
    Settle();
    return target_->Map(resource, subresource, kind, out);
}

void CFrameRecorder::Unmap(CGpuResource* resource, uint32_t subresource) {
    // Needs no Settle of its own, since the Map it belongs to has made one.
    target_->Unmap(resource, subresource);
}

void CFrameRecorder::UpdateSubresource(CGpuResource* resource, uint32_t subresource,
                                       const GpuBox* box, const void* data, uint32_t rowPitch,
                                       uint32_t depthPitch) {
    auto* buffer = dynamic_cast<CGpuBuffer*>(resource);
    // Buffer bytes can be copied into the recording and compared. Texture updates, or calls
    // without data, go directly to the target instead.
    if (!buffer || !data) {
        Settle();
        target_->UpdateSubresource(resource, subresource, box, data, rowPitch, depthPitch);
        return;
    }
    const uint32_t width = buffer->GetDesc().byteWidth;
    const uint32_t left = box ? box->left : 0;
    const uint32_t right = box ? box->right : width;
    // An empty or reversed range, or one past the end, is ignored: with a width of 256, a box from
    // 192 to 320 writes nothing. The check also keeps right - left from wrapping below.
    if (right <= left || right > width) return;
    Begin(FrameOp::Upload);
    PutObject(buffer);
    Put(left);
    Put(right - left);
    // The bytes themselves are recorded, so two frames that differ just in uploaded data do not
    // compare equal.
    PutBytes(data, right - left);
    if (!holding_) FrameCommands_Upload(target_, buffer, left, right - left, data);
}

void CFrameRecorder::CopyResource(CGpuResource* destination, CGpuResource* source) {
    Begin(FrameOp::Copy);
    PutObject(destination);
    PutObject(source);
    // A full copy replaces the whole destination, so it can stand in for a clear.
    Copying(destination, source, true);
    if (!holding_) target_->CopyResource(destination, source);
}

void CFrameRecorder::CopySubresourceRegion(CGpuResource* destination, uint32_t destSubresource,
                                           uint32_t x, uint32_t y, uint32_t z, CGpuResource* source,
                                           uint32_t sourceSubresource, const GpuBox* box) {
    Begin(FrameOp::CopyRegion);
    PutObject(destination);
    Put(destSubresource);
    Put(x);
    Put(y);
    Put(z);
    PutObject(source);
    Put(sourceSubresource);
    const bool boxed = box != nullptr;
    Put(boxed);
    if (boxed) Put(*box);
    // Not a whole write even without a box, since one subresource at an offset is all it covers;
    // the destination has to be cleared or fully copied earlier in the frame.
    Copying(destination, source, false);
    if (!holding_)
        target_->CopySubresourceRegion(destination, destSubresource, x, y, z, source,
                                       sourceSubresource, box);
}

void CFrameRecorder::ResolveSubresource(CGpuResource* destination, uint32_t destSubresource,
                                        CGpuResource* source, uint32_t sourceSubresource,
                                        GpuFormat format) {
    Begin(FrameOp::Resolve);
    PutObject(destination);
    Put(destSubresource);
    PutObject(source);
    Put(sourceSubresource);
    Put(format);
    // Counts as a partial write as well, because it fills a single subresource.
    Copying(destination, source, false);
    if (!holding_)
        target_->ResolveSubresource(destination, destSubresource, source, sourceSubresource,
                                    format);
}

void CFrameRecorder::Flush() {
    // Held commands have to reach the target before it flushes, and giving up the recorded
    // references lets objects released elsewhere be destroyed.
    Forget();
    target_->Flush();
}
