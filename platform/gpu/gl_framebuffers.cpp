// The framebuffer cache: one framebuffer object per set of attachments.
#include "platform/gpu/gl_framebuffers.h"

namespace {

// Maps a set of attachments to a framebuffer object, building it on the first request and
// returning the stored one afterwards. Sets are told apart by texture serials and levels, not GL
// names, which GL may hand out again after a deletion. A texture's framebuffers must therefore be
// dropped through Forget when it goes away.
void Attach(GLenum point, const GlAttachment& attachment) {
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, point, attachment.target, attachment.texture,
                            attachment.level);
}

} // namespace

GlFramebuffer GlFramebufferCache::Get(const GlFramebufferKey& key) {
    Key packed{};
    for (int i = 0; i < 8; ++i) {
        packed[i * 2] = key.colour[i].serial;
        packed[i * 2 + 1] = static_cast<uint64_t>(key.colour[i].level);
    }
    packed[16] = key.depth.serial;
    packed[17] = static_cast<uint64_t>(key.depth.level);
    // A hit returns without binding anything; only the path below changes the binding.
    if (auto found = entries_.find(packed); found != entries_.end()) return found->second;

    GlFramebuffer made;
    gl.GenFramebuffers(1, &made.name);
    gl.BindFramebuffer(GL_FRAMEBUFFER, made.name);
    GLenum drawBuffers[8];
    GLsizei drawCount = 0;
    for (int i = 0; i < 8; ++i) {
        if (key.colour[i].serial == 0) {
            drawBuffers[i] = GL_NONE;
            continue;
        }
        Attach(GL_COLOR_ATTACHMENT0 + i, key.colour[i]);
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        // Counts up to the last used slot, gaps included: colours 0 and 2 give 3, with GL_NONE in
        // between.
        drawCount = i + 1;
    }
    if (key.depth.serial != 0) Attach(GL_DEPTH_STENCIL_ATTACHMENT, key.depth);
    if (drawCount > 0)
        gl.DrawBuffers(drawCount, drawBuffers);
    else {
        const GLenum none = GL_NONE;
        gl.DrawBuffers(1, &none);
    }
    gl.ReadBuffer(key.colour[0].serial != 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    made.complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Incomplete framebuffers are stored too, so a bad set is checked once.
    entries_.emplace(packed, made);
    return made;
}

void GlFramebufferCache::Forget(uint64_t textureSerial) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        bool holds = false;
        // Serials sit at the even places, levels at the odd ones.
        for (int i = 0; i < 18; i += 2)
            holds = holds || it->first[i] == textureSerial;
        if (holds) {
            gl.DeleteFramebuffers(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlFramebufferCache::DeleteAll() {
    for (auto& [key, framebuffer] : entries_)
        gl.DeleteFramebuffers(1, &framebuffer.name);
    entries_.clear();
}
