// Framebuffer objects for sets of texture attachments, made on first use and kept until one
// of their textures is deleted.
#pragma once

#include "platform/gpu/gl_api.h"

#include <array>
#include <cstdint>
#include <map>

struct GlAttachment {
    uint64_t serial = 0; // the texture's serial, 0 for none
    GLuint texture = 0;
    GLenum target = 0; // GL_TEXTURE_2D or GL_TEXTURE_2D_MULTISAMPLE
    GLint level = 0;
    uint32_t window = 0; // an SDL window id: the attachment is that window's framebuffer 0
};

struct GlFramebufferKey {
    GlAttachment colour[8];
    GlAttachment depth; // a depth-stencil texture
};

struct GlFramebuffer {
    GLuint name = 0;
    bool complete = false;
};

class GlFramebufferCache {
  public:
    // The framebuffer with these attachments; a new one is left bound to GL_FRAMEBUFFER.
    GlFramebuffer Get(const GlFramebufferKey& key);
    // Deletes every framebuffer that holds the texture.
    void Forget(uint64_t textureSerial);
    void DeleteAll();

  private:
    using Key = std::array<uint64_t, 18>; // serial and level of each colour and of the depth
    std::map<Key, GlFramebuffer> entries_;
};
