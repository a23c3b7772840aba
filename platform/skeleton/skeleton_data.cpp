// Look-ups in skeleton data and skins.
#include "platform/skeleton/skeleton_data.h"

#include <algorithm>

namespace {

// Finds parts of the skeleton data by name or key and limits colour channels to 0..1. The name
// look-ups scan linearly, so the first of several equal names wins, and a miss gives -1 for
// indices or null for pointers, which callers must test.
float Clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

} // namespace

void CSkelColour::Set(float red, float green, float blue, float alpha) {
    r = Clamp01(red);
    g = Clamp01(green);
    b = Clamp01(blue);
    a = Clamp01(alpha);
}

CSkelAttachment* CSkelSkin::Find(int32_t slot, const std::string& name) const {
    const auto it = attachments.find({slot, name});
    return it == attachments.end() ? nullptr : it->second.get();
}

void CSkelSkin::AddSkin(const CSkelSkin& other) {
    // emplace does nothing for a key already present; added entries share ownership of the same
    // attachment object rather than copying it.
    for (const auto& [key, attachment] : other.attachments)
        attachments.emplace(key, attachment);
}

int32_t CSkelData::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int32_t(i);
    return -1;
}

int32_t CSkelData::FindSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return int32_t(i);
    return -1;
}

CSkelSkin* CSkelData::FindSkin(const std::string& name) const {
    for (const auto& skin : skins)
        if (skin->name == name) return skin.get();
    return nullptr;
}

// The result points into the animations vector, so adding animations later can invalidate it.
const CSkelAnimation* CSkelData::FindAnimation(const std::string& name) const {
    for (const auto& animation : animations)
        if (animation.name == name) return &animation;
    return nullptr;
}

const CSkelEventData* CSkelData::FindEvent(const std::string& name) const {
    for (const auto& event : events)
        if (event.name == name) return &event;
    return nullptr;
}
