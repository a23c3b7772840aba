// Custom attachments: region attachments that an instance makes from a frame of an ordinary
// sprite, each on a one-page atlas of its own over the sprite's texture page.
#include <memory>

#include "platform/skeleton/skeleton_attachment.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// A new custom attachment: its own page and region, its placement and colour.
std::unique_ptr<CCustomAttachment> Make(const CCustomAttachment& source) {
    // Held on the heap because its parts point at each other: the address stays put when
    // customAttachments grows or the owning pointer is moved.
    auto c = std::make_unique<CCustomAttachment>();
    c->texture = source.texture;
    c->page = source.page;
    // The copied page and region do not point at this object's own parts, so both links are set
    // again here; a link left to the source's parts would dangle once the source is gone, as
    // AddCustomAttachment's local proto is on return.
    c->page.rendererObject = &c->texture;
    c->region = source.region;
    c->region.page = &c->page;
    // A copy of the attachment, not a share, so a change to one instance's does not show in the
    // other's.
    c->attachment = std::make_shared<CSkelAttachment>(*source.attachment);
    SkelRegion_SetRegion(*c->attachment, c->region);
    return c;
}

} // namespace

CSkelAttachment* CSkeletonInstance::FindCustom(const char* name) const {
    // The pointer stays owned by customAttachments and is good until that entry is destroyed or
    // replaced.
    for (const auto& c : customAttachments)
        if (c->attachment->name == name) return c->attachment.get();
    return nullptr;
}

void CSkeletonInstance::ReplaceAttachment(const CSkelAttachment* old, CSkelAttachment* with) {
    if (!skeleton) return;
    // Slots hold plain pointers, so this has to run before the old attachment's owner is erased; a
    // null replacement empties the slots.
    for (CSkelSlot& slot : skeleton->slots)
        if (slot.attachment == old) slot.attachment = with;
}

bool CSkeletonInstance::AddCustomAttachment(const CustomAttachmentSpec& spec, bool replace) {
    size_t existing = customAttachments.size();
    for (size_t i = 0; i < customAttachments.size(); ++i)
        if (customAttachments[i]->attachment->name == spec.name) existing = i;
    if (existing < customAttachments.size() && !replace) {
        Error_Report("Custom attachment with name '%s' already exists", spec.name.c_str());
        return false;
    }
    CCustomAttachment proto;
    proto.texture.textureId = spec.textureId;
    proto.texture.borrowed = true;
    proto.page.name = spec.pageName;
    const TextureRecord* row = GR_Texture_GetEntry(spec.textureId);
    proto.page.width = row ? row->width : 0;
    proto.page.height = row ? row->height : 0;
    proto.region.name = spec.name;
    proto.region.width = proto.region.originalWidth = spec.width;
    proto.region.height = proto.region.originalHeight = spec.height;
    proto.attachment = std::make_shared<CSkelAttachment>();
    CSkelAttachment& a = *proto.attachment;
    a.name = a.path = spec.name;
    a.x = spec.x;
    a.y = spec.y;
    a.scaleX = spec.xscale;
    a.scaleY = spec.yscale;
    a.rotation = spec.rotation;
    a.width = float(spec.width);
    a.height = float(spec.height);
    a.colour = spec.colour;
    auto made = Make(proto);
    // The texture coordinates are the entry's own on its page.
    made->region.u = spec.u;
    made->region.v = spec.v;
    made->region.u2 = spec.u2;
    made->region.v2 = spec.v2;
    // Make ran this before u, v, u2 and v2 were set, so it runs again with them in place.
    SkelRegion_SetRegion(*made->attachment, made->region);
    if (existing < customAttachments.size()) {
        // The slots are moved to the new attachment while the old one is still alive; erasing
        // first would leave them pointing at freed memory.
        ReplaceAttachment(customAttachments[existing]->attachment.get(), made->attachment.get());
        customAttachments.erase(customAttachments.begin() + std::ptrdiff_t(existing));
    }
    customAttachments.push_back(std::move(made));
    return true;
}

bool CSkeletonInstance::CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t frame,
                                                   float x, float y, float xscale, float yscale,
                                                   float rotation, uint32_t colour, float alpha,
                                                   bool replace) {
    // Frames past the end wrap, 7 of 5 being frame 2; a sprite without frames gives a null entry
    // and fails below.
    TPE* e = sprite->frameCount > 0 ? sprite->GetFrameTPE(frame % sprite->frameCount) : nullptr;
    const TextureRecord* row = e ? GR_Texture_GetEntry(e->texture) : nullptr;
    if (!e || !row) {
        RunnerConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                              sprite->name ? sprite->name : "");
        return false;
    }
    if (e->width != e->frameWidth || e->height != e->frameHeight)
        RunnerConsole->Output(
            "WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
            sprite->name ? sprite->name : "");
    CustomAttachmentSpec spec;
    spec.name = name;
    spec.pageName = sprite->name ? sprite->name : "";
    spec.textureId = e->texture;
    spec.width = e->width;
    spec.height = e->height;
    // Pixels on the page become fractions of it: x 64 and width 32 with invWidth 1/256 give u 0.25
    // and u2 0.375.
    spec.u = float(e->x) * row->invWidth;
    spec.v = float(e->y) * row->invHeight;
    spec.u2 = float(e->x + e->width) * row->invWidth;
    spec.v2 = float(e->y + e->height) * row->invHeight;
    spec.x = x - float(e->xOffset);
    spec.y = y - float(e->yOffset);
    spec.xscale = xscale;
    spec.yscale = yscale;
    spec.rotation = rotation;
    // The lowest byte comes first: 0x0080FF gives 1, about 0.502 and 0, and alpha comes from its
    // own argument.
    spec.colour.Set(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                    float((colour >> 16) & 0xFF) / 255.0f, alpha);
    return AddCustomAttachment(spec, replace);
}

bool CSkeletonInstance::DestroyCustomAttachment(const char* name) {
    for (size_t i = 0; i < customAttachments.size(); ++i) {
        if (customAttachments[i]->attachment->name != name) continue;
        // Slots showing it go empty first, and returning right after the erase means i is not used
        // on the shifted list.
        ReplaceAttachment(customAttachments[i]->attachment.get(), nullptr);
        customAttachments.erase(customAttachments.begin() + std::ptrdiff_t(i));
        return true;
    }
    return false;
}

void CSkeletonInstance::CopyCustomAttachments(const CSkeletonInstance& source) {
    // Copies are appended without touching the slots, so CopyFrom calls this before it sets its
    // slots by name.
    for (const auto& c : source.customAttachments)
        customAttachments.push_back(Make(*c));
}
