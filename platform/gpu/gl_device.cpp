// The device's buffers and its questions about formats, samples and outputs.
#include "platform/gpu/gl_device.h"

#include "platform/window/window.h"

// Creates buffers and answers questions about sample counts and display outputs. Buffer creation
// checks its description first, then goes through Begin, which refuses a removed device, makes the
// shared context current and clears old GL errors, so that the error check after the upload speaks
// for that upload alone. The two queries do not call Begin: one reads the limits stored in the
// core, the other asks the window layer.
GpuResult GlDevice::Begin() {
    if (Core().removedReason != GPU_OK) return GPU_ERROR_DEVICE_REMOVED;
    Core().MakeCurrent();
    Core().TakeError();
    return GPU_OK;
}

// The last release can come while another context is current, so the core's own is made current
// before the GL name is deleted.
GlBuffer::~GlBuffer() {
    if (!name) return;
    Core().MakeCurrent();
    gl.DeleteBuffers(1, &name);
}

GpuResult GlDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                 CGpuBuffer** out) {
    if (!out) return GPU_E_INVALIDARG;
    *out = nullptr;
    if (desc.byteWidth == 0 || desc.usage == GPU_USAGE_STAGING) return GPU_E_INVALIDARG;
    if ((desc.bindFlags & GPU_BIND_CONSTANT_BUFFER) && desc.byteWidth % 16 != 0)
        return GPU_E_INVALIDARG;
    if (desc.usage == GPU_USAGE_IMMUTABLE && !(initial && initial->data)) return GPU_E_INVALIDARG;
    if (const GpuResult lost = Begin(); lost != GPU_OK) return lost;

    auto* buffer = new GlBuffer(SharedCore(), desc);
    gl.GenBuffers(1, &buffer->name);
    // Draws do not read the copy-write target, so binding here leaves the vertex array's index
    // buffer alone.
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    const GLenum usage = desc.usage == GPU_USAGE_DYNAMIC             ? GL_STREAM_DRAW
                         : desc.bindFlags & GPU_BIND_CONSTANT_BUFFER ? GL_DYNAMIC_DRAW
                                                                     : GL_STATIC_DRAW;
    gl.BufferData(GL_COPY_WRITE_BUFFER, desc.byteWidth, initial ? initial->data : nullptr, usage);
    if (const GpuResult result = Core().TakeError(); result != GPU_OK) {
        buffer->Release();
        return result;
    }
    *out = buffer;
    return GPU_OK;
}

GpuResult GlDevice::CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount,
                                                  uint32_t* levels) {
    if (!levels) return GPU_E_INVALIDARG;
    *levels = 0;
    const GlFormat* entry = GlFormat_Find(format);
    if (!entry || sampleCount == 0) return GPU_E_INVALIDARG;
    const GlCaps& caps = Core().Caps();
    GLint most = 1;
    switch (entry->kind) {
    case GlFormatKind::Colour:
        most = caps.maxColourSamples;
        break;
    case GlFormatKind::Integer:
        most = caps.maxIntegerSamples;
        break;
    case GlFormatKind::DepthStencil:
        most = caps.maxDepthSamples;
        break;
    case GlFormatKind::Compressed:
        // Block-compressed formats get no multisampling: the limit is 1 where the driver has the
        // extension and 0 where it lacks it, so that even a count of 1 then yields 0 levels with
        // GPU_OK.
        most = (format == GPU_FORMAT_BC7_UNORM ? caps.bptc : caps.s3tc) ? 1 : 0;
        break;
    }
    const bool powerOfTwo = (sampleCount & (sampleCount - 1)) == 0;
    if (powerOfTwo && static_cast<GLint>(sampleCount) <= most) *levels = 1;
    return GPU_OK;
}

GpuResult GlDevice::GetOutputDesc(uint32_t index, GpuOutputDesc* out) {
    if (!out) return GPU_E_INVALIDARG;
    OsDisplay display;
    // The range test comes before the cast, since an index above INT32_MAX would turn negative.
    if (index > INT32_MAX || !OsDisplay_Get(static_cast<int32_t>(index), display))
        return GPU_ERROR_NOT_FOUND;
    out->desktop = {display.bounds.left, display.bounds.top, display.bounds.right,
                    display.bounds.bottom};
    return GPU_OK;
}
