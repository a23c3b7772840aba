// Bone world transforms and the setup pose of bones and slots.
#include "platform/skeleton/skeleton_pose.h"

#include <cmath>

namespace {

// Poses a skeleton in two stages: setup values are copied from the shared data into this
// skeleton's own bones and slots, then UpdateWorldTransform turns the local bone values into world
// matrices. Animation changes the local values in between, and the world-space queries read
// whatever the last update left, so an update has to follow a change before they are asked. Bones
// and slots point into the data, which must therefore outlive the skeleton. The y-down flag is
// process-wide and enters only at bones without a parent.
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979323846f;

bool g_YDown = false;

// The two axes get separate angles, so shearX tilts one axis and shearY the other; with rotation
// 0, scale 1 and no shear they lie at 0 and 90 degrees, which gives the identity. A child
// multiplies its parent's world matrix by its own, so the parent has to be up to date first.
void UpdateBone(CSkelBone& bone, const CSkelBone* parent, const CSkelSkeleton& s) {
    const float rx = (bone.rotation + bone.shearX) * kDegRad;
    const float ry = (bone.rotation + 90.0f + bone.shearY) * kDegRad;
    const float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
    const float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
    if (!parent) {
        // Only roots take the skeleton's scale and position, and children inherit both through the
        // parent matrix. The flip negates the y row and the bone's y offset, but not the
        // skeleton's own y.
        const float sx = s.scaleX, sy = g_YDown ? -s.scaleY : s.scaleY;
        bone.a = la * sx;
        bone.b = lb * sx;
        bone.c = lc * sy;
        bone.d = ld * sy;
        bone.worldX = bone.x * sx + s.x;
        bone.worldY = bone.y * sy + s.y;
        return;
    }
    bone.worldX = parent->a * bone.x + parent->b * bone.y + parent->worldX;
    bone.worldY = parent->c * bone.x + parent->d * bone.y + parent->worldY;
    bone.a = parent->a * la + parent->b * lc;
    bone.b = parent->a * lb + parent->b * ld;
    bone.c = parent->c * la + parent->d * lc;
    bone.d = parent->c * lb + parent->d * ld;
}

} // namespace

void Skel_SetYDown(bool yDown) {
    g_YDown = yDown;
}

bool Skel_GetYDown() {
    return g_YDown;
}

float CSkelBone::WorldRotationX() const {
    return std::atan2(c, a) * kRadDeg;
}

float CSkelBone::WorldRotationY() const {
    return std::atan2(d, b) * kRadDeg;
}

float CSkelBone::WorldScaleX() const {
    return std::sqrt(a * a + c * c);
}

float CSkelBone::WorldScaleY() const {
    return std::sqrt(b * b + d * d);
}

void CSkelBone::WorldToLocal(float wx, float wy, float* lx, float* ly) const {
    const float det = a * d - b * c;
    // A matrix collapsed by a zero scale has no inverse; the zero factor then gives the local
    // point 0, 0 instead of a division by zero.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    const float dx = wx - worldX, dy = wy - worldY;
    *lx = (dx * d - dy * b) * inv;
    *ly = (dy * a - dx * c) * inv;
}

void CSkelBone::LocalToWorld(float lx, float ly, float* wx, float* wy) const {
    *wx = a * lx + b * ly + worldX;
    *wy = c * lx + d * ly + worldY;
}

CSkelSkeleton::CSkelSkeleton(const CSkelData* skeletonData) : data(skeletonData) {
    bones.resize(data->bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i].data = &data->bones[i];
        bones[i].parent = data->bones[i].parent;
    }
    slots.resize(data->slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].data = &data->slots[i];
        slots[i].bone = data->slots[i].bone;
    }
    SetToSetupPose();
}

void CSkelSkeleton::UpdateWorldTransform() {
    // Bones are stored parents first.
    for (auto& bone : bones)
        UpdateBone(bone, bone.parent >= 0 ? &bones[size_t(bone.parent)] : nullptr, *this);
}

void CSkelSkeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void CSkelSkeleton::SetBonesToSetupPose() {
    for (auto& bone : bones) {
        const CSkelBoneData& d = *bone.data;
        bone.x = d.x;
        bone.y = d.y;
        bone.rotation = d.rotation;
        bone.scaleX = d.scaleX;
        bone.scaleY = d.scaleY;
        bone.shearX = d.shearX;
        bone.shearY = d.shearY;
    }
}

// Attachments are looked up through the current skin, so calling this after SetSkin is what brings
// a changed skin fully into view.
void CSkelSkeleton::SetSlotsToSetupPose() {
    drawOrder.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        drawOrder[i] = int32_t(i);
        CSkelSlot& slot = slots[i];
        slot.colour = slot.data->colour;
        if (slot.data->hasDark) slot.dark = slot.data->dark;
        slot.attachment = slot.data->attachment.empty()
                              ? nullptr
                              : GetAttachment(int32_t(i), slot.data->attachment);
    }
}

void CSkelSkeleton::SetSkin(CSkelSkin* newSkin) {
    if (newSkin == skin) return;
    // A slot whose setup attachment is not in the new skin keeps what it shows. Going from one
    // skin to another, or to null, changes no slot here.
    if (newSkin && !skin) {
        for (size_t i = 0; i < slots.size(); ++i) {
            const std::string& name = slots[i].data->attachment;
            if (!name.empty())
                if (CSkelAttachment* a = newSkin->Find(int32_t(i), name)) slots[i].attachment = a;
        }
    }
    skin = newSkin;
}

bool CSkelSkeleton::SetSkinByName(const std::string& name) {
    CSkelSkin* found = data->FindSkin(name);
    if (!found) return false;
    SetSkin(found);
    return true;
}

CSkelAttachment* CSkelSkeleton::GetAttachment(int32_t slot, const std::string& name) const {
    if (skin)
        if (CSkelAttachment* a = skin->Find(slot, name)) return a;
    return data->defaultSkin ? data->defaultSkin->Find(slot, name) : nullptr;
}
