// Playing a frame recording on the device's context, in the order it was recorded.
#include "runner/gfx/device/frame_recorder.h"

#include <cstring>
#include <vector>

namespace {

// Turns the bytes that CFrameRecorder put in frame_ back into calls. Play takes an op, reads its
// arguments through CReader and calls target_ directly, so nothing is recorded a second time.
// CReader moves forward without markers between commands, so an argument read in another order or
// size than it was put shifts all that follows. FrameCommands_Upload serves both Play and the
// recorder's immediate path, which makes a buffer write act alike in both.
class CReader {
  public:
    CReader(const uint8_t* bytes, size_t size) : at_(bytes), end_(bytes + size) {}
    bool More() const { return at_ < end_; }
    template <typename T> T Get() {
        T value;
        // Copied rather than cast, since items are packed without padding and may lie at any
        // address.
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    // Bytes kept in the recording, valid while it is.
    const uint8_t* Bytes(size_t size) {
        const uint8_t* bytes = at_;
        at_ += size;
        return bytes;
    }

  private:
    const uint8_t* at_;
    const uint8_t* end_;
};

// No stage binds more objects in one call than this.
constexpr uint32_t kMostObjects = 32;

// A run of objects, copied out since the recording keeps them unaligned; the count given back
// is the run's, at most kMostObjects.
template <typename T> uint32_t Objects(CReader& in, T* (&out)[kMostObjects]) {
    const auto count = in.Get<uint32_t>();
    // Entries past the array's end are still read, though not kept, so that the position ends up
    // at the next argument.
    for (uint32_t i = 0; i < count; ++i) {
        T* object = static_cast<T*>(in.Get<void*>());
        if (i < kMostObjects) out[i] = object;
    }
    return count < kMostObjects ? count : kMostObjects;
}

// A counted run of plain items, copied out for the same reason.
template <typename T> std::vector<T> Items(CReader& in) {
    std::vector<T> items(in.Get<uint32_t>());
    // An empty run has no bytes to pass over, and data() of an empty vector may be null, which
    // memcpy does not allow.
    if (!items.empty())
        std::memcpy(items.data(), in.Bytes(items.size() * sizeof(T)), items.size() * sizeof(T));
    return items;
}

// T has to be the very pointer type the recorder put. The bytes go through void*, so a base or
// derived type named here would get no address adjustment.
template <typename T> T* Object(CReader& in) {
    return static_cast<T*>(in.Get<void*>());
}

} // namespace

// The bytes are copied during the call, so the caller's data need not outlive it. The range has to
// lie within the buffer, which the recorder checks before it gets here.
void FrameCommands_Upload(CGpuContext* context, CGpuBuffer* buffer, uint32_t offset, uint32_t size,
                          const void* data) {
    if (buffer->GetDesc().usage != GPU_USAGE_DYNAMIC) {
        // A buffer counts as a single row of bytes, so the box is a byte range: offset 512 and
        // size 256 give left 512, right 768.
        GpuBox box;
        box.left = offset;
        box.right = offset + size;
        box.bottom = 1;
        context->UpdateSubresource(buffer, 0, &box, data, 0, 0);
        return;
    }
    // Discard hands out fresh memory while the GPU may still read the old. Without overwriting,
    // the caller promises not to touch bytes that pending draws use, so writes have to move
    // forward until they start again at 0.
    const GpuMap kind = offset == 0 ? GPU_MAP_WRITE_DISCARD : GPU_MAP_WRITE_NO_OVERWRITE;
    GpuMappedSubresource mapped;
    // A failed map drops this write, and the buffer keeps what it had.
    if (Gpu_Failed(context->Map(buffer, 0, kind, &mapped)) || !mapped.data) return;
    // The mapped pointer is the start of the buffer, not of the range, so the offset is added
    // here.
    std::memcpy(static_cast<uint8_t*>(mapped.data) + offset, data, size);
    context->Unmap(buffer, 0);
}

// Runs the held commands from first to last without changing frame_, because EndFrame still keeps
// it as the recording to compare the next frame with. The object pointers are valid here thanks to
// the references held in frameObjects_.
void CFrameRecorder::Play() {
    CGpuContext* c = target_;
    CReader in(frame_.data(), frame_.size());
    while (in.More()) {
        // There is no length stored with an op, so a new FrameOp needs a case here that reads all
        // its arguments; otherwise they would be taken for the next op.
        switch (in.Get<FrameOp>()) {
        case FrameOp::VertexBuffers: {
            const auto slot = in.Get<uint32_t>();
            auto* buffer = Object<CGpuBuffer>(in);
            const auto stride = in.Get<uint32_t>();
            // At most one read stands inside a call. C++ leaves the order in which arguments are
            // evaluated open, so the earlier ones are read into locals first.
            c->IASetVertexBuffers(slot, buffer, stride, in.Get<uint32_t>());
            break;
        }
        case FrameOp::Topology:
            c->IASetPrimitiveTopology(in.Get<GpuTopology>());
            break;
        case FrameOp::IndexBuffer: {
            auto* buffer = Object<CGpuBuffer>(in);
            const auto format = in.Get<GpuFormat>();
            c->IASetIndexBuffer(buffer, format, in.Get<uint32_t>());
            break;
        }
        case FrameOp::InputLayout:
            c->IASetInputLayout(Object<CGpuInputLayout>(in));
            break;
        case FrameOp::VertexShader:
            c->VSSetShader(Object<CGpuVertexShader>(in));
            break;
        case FrameOp::PixelShader:
            c->PSSetShader(Object<CGpuPixelShader>(in));
            break;
        case FrameOp::VertexConstants: {
            const auto slot = in.Get<uint32_t>();
            CGpuBuffer* buffers[kMostObjects];
            // Entries of the array beyond count stay unset, so count and array have to be passed
            // on together.
            const uint32_t count = Objects(in, buffers);
            c->VSSetConstantBuffers(slot, count, buffers);
            break;
        }
        case FrameOp::PixelConstants: {
            const auto slot = in.Get<uint32_t>();
            CGpuBuffer* buffers[kMostObjects];
            const uint32_t count = Objects(in, buffers);
            c->PSSetConstantBuffers(slot, count, buffers);
            break;
        }
        case FrameOp::Resources: {
            const auto slot = in.Get<uint32_t>();
            CGpuShaderResourceView* views[kMostObjects];
            const uint32_t count = Objects(in, views);
            c->PSSetShaderResources(slot, count, views);
            break;
        }
        case FrameOp::Samplers: {
            const auto slot = in.Get<uint32_t>();
            CGpuSamplerState* samplers[kMostObjects];
            const uint32_t count = Objects(in, samplers);
            c->PSSetSamplers(slot, count, samplers);
            break;
        }
        case FrameOp::Targets: {
            CGpuRenderTargetView* targets[kMostObjects];
            const uint32_t count = Objects(in, targets);
            // The depth view was put after the colour targets, and count is read in its own
            // statement to keep that order.
            c->OMSetRenderTargets(count, targets, Object<CGpuDepthStencilView>(in));
            break;
        }
        case FrameOp::Blend: {
            auto* state = Object<CGpuBlendState>(in);
            float factor[4];
            // The four floats follow only if the flag is set; a null factor is played back as
            // null, which the context takes as its default.
            const bool hasFactor = in.Get<bool>();
            if (hasFactor) std::memcpy(factor, in.Bytes(sizeof factor), sizeof factor);
            c->OMSetBlendState(state, hasFactor ? factor : nullptr, in.Get<uint32_t>());
            break;
        }
        case FrameOp::DepthStencil: {
            auto* state = Object<CGpuDepthStencilState>(in);
            c->OMSetDepthStencilState(state, in.Get<uint32_t>());
            break;
        }
        case FrameOp::Rasterizer:
            c->RSSetState(Object<CGpuRasterizerState>(in));
            break;
        case FrameOp::Viewports: {
            const auto viewports = Items<GpuViewport>(in);
            c->RSSetViewports(uint32_t(viewports.size()), viewports.data());
            break;
        }
        case FrameOp::Scissors: {
            const auto rects = Items<GpuRect>(in);
            c->RSSetScissorRects(uint32_t(rects.size()), rects.data());
            break;
        }
        case FrameOp::Draw: {
            const auto count = in.Get<uint32_t>();
            c->Draw(count, in.Get<uint32_t>());
            break;
        }
        case FrameOp::DrawIndexed: {
            const auto count = in.Get<uint32_t>();
            const auto start = in.Get<uint32_t>();
            c->DrawIndexed(count, start, in.Get<int32_t>());
            break;
        }
        case FrameOp::ClearTarget: {
            auto* view = Object<CGpuRenderTargetView>(in);
            float colour[4];
            // Copied to a local array so that the floats are aligned when the context reads them.
            std::memcpy(colour, in.Bytes(sizeof colour), sizeof colour);
            c->ClearRenderTargetView(view, colour);
            break;
        }
        case FrameOp::ClearDepth: {
            auto* view = Object<CGpuDepthStencilView>(in);
            const auto flags = in.Get<uint32_t>();
            const auto value = in.Get<float>();
            c->ClearDepthStencilView(view, flags, value, in.Get<uint8_t>());
            break;
        }
        case FrameOp::Upload: {
            auto* buffer = Object<CGpuBuffer>(in);
            const auto offset = in.Get<uint32_t>();
            const auto size = in.Get<uint32_t>();
            // Passed straight from the recording without a copy, which holds because frame_ does
            // not change while Play runs.
            FrameCommands_Upload(c, buffer, offset, size, in.Bytes(size));
            break;
        }
        case FrameOp::Copy: {
            auto* destination = Object<CGpuResource>(in);
            c->CopyResource(destination, Object<CGpuResource>(in));
            break;
        }
        case FrameOp::CopyRegion: {
            auto* destination = Object<CGpuResource>(in);
            const auto destSubresource = in.Get<uint32_t>();
            const auto x = in.Get<uint32_t>();
            const auto y = in.Get<uint32_t>();
            const auto z = in.Get<uint32_t>();
            auto* source = Object<CGpuResource>(in);
            const auto sourceSubresource = in.Get<uint32_t>();
            const bool boxed = in.Get<bool>();
            // Without a box nothing was put in its place, so none may be read; the empty one is a
            // filler, and null goes to the call.
            const GpuBox box = boxed ? in.Get<GpuBox>() : GpuBox();
            c->CopySubresourceRegion(destination, destSubresource, x, y, z, source,
                                     sourceSubresource, boxed ? &box : nullptr);
            break;
        }
        case FrameOp::Resolve: {
            auto* destination = Object<CGpuResource>(in);
            const auto destSubresource = in.Get<uint32_t>();
            auto* source = Object<CGpuResource>(in);
            const auto sourceSubresource = in.Get<uint32_t>();
            c->ResolveSubresource(destination, destSubresource, source, sourceSubresource,
                                  in.Get<GpuFormat>());
            break;
        }
        }
    }
}
