// The skeleton members of sprite_get_info: the atlas pages, and with the skeleton data loaded
// its animation and skin names, its bones and its slots in their setup pose.
#include "runner/draw/sprites/sprite_info.h"

#include <string>
#include <vector>

#include "runner/code/objects/held_value.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/values/counted_string.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// The struct lives in out; the pointer returned is for adding members to it.
VVObjectBase* NewStruct(RValue* out) {
    VVObjectBase* s = Struct_CreateValue(out);
    Struct_InitObject(out);
    return s;
}

// The member is added even for an empty list, as the number 0, so its name is present either way.
void AddList(VVObjectBase* s, const char* name, std::vector<CHeldValue>& items) {
    CHeldValue list;
    SpriteInfo_ArrayOrZero(list.Get(), items);
    s->AddRValue(name, list.Get(), 0);
}

void AddNames(VVObjectBase* s, const char* name, const std::vector<std::string>& names) {
    std::vector<CHeldValue> items(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        RValue_SetString(items[i].Get(), names[i].c_str());
    AddList(s, name, items);
}

// The index must be a valid one, as it is used without a test; the loop in SpriteInfo_AddSkeleton
// runs over exactly these bones.
void BoneStruct(const CSkelData& data, int32_t index, RValue* out) {
    const CSkelBoneData& bone = data.bones[size_t(index)];
    VVObjectBase* b = NewStruct(out);
    CHeldValue parent;
    // A negative parent means the bone has none, and "parent" then keeps the empty value it was
    // made with. Otherwise the parent is given by name, not by index.
    if (bone.parent >= 0)
        RValue_SetString(parent.Get(), data.bones[size_t(bone.parent)].name.c_str());
    b->AddRValue("parent", parent.Get(), 0);
    b->AddString("name", bone.name.c_str(), 0);
    b->AddInt("index", index, 0);
    b->AddReal("length", bone.length, 0);
    b->AddReal("x", bone.x, 0);
    b->AddReal("y", bone.y, 0);
    b->AddReal("rotation", bone.rotation, 0);
    b->AddReal("scale_x", bone.scaleX, 0);
    b->AddReal("scale_y", bone.scaleY, 0);
    b->AddReal("shear_x", bone.shearX, 0);
    b->AddReal("shear_y", bone.shearY, 0);
    b->AddInt("transform_mode", bone.transformMode, 0);
}

// Dereferences the skeleton data untested, which holds because SpriteInfo_AddSkeleton returns
// before the slots when there is none.
void SlotStruct(const CSkeletonSprite& skeleton, int32_t index, RValue* out) {
    const CSkelData& data = *skeleton.data;
    const CSkelSlotData& slot = data.slots[size_t(index)];
    VVObjectBase* s = NewStruct(out);
    s->AddString("name", slot.name.c_str(), 0);
    s->AddInt("index", index, 0);
    // Both ends of the range are tested before the bone is read; a slot whose bone is outside it
    // gets "(none)" as the name.
    const bool hasBone = slot.bone >= 0 && size_t(slot.bone) < data.bones.size();
    s->AddString("bone", hasBone ? data.bones[size_t(slot.bone)].name.c_str() : "(none)", 0);
    s->AddString("attachment", slot.attachment.c_str(), 0);
    s->AddReal("red", slot.colour.r, 0);
    s->AddReal("green", slot.colour.g, 0);
    s->AddReal("blue", slot.colour.b, 0);
    s->AddReal("alpha", slot.colour.a, 0);
    s->AddInt("blend_mode", slot.blendMode, 0);
    // The dark members are left out altogether for a slot without a dark colour, so a script has
    // to check that they exist.
    if (slot.hasDark) {
        s->AddReal("dark_red", slot.dark.r, 0);
        s->AddReal("dark_green", slot.dark.g, 0);
        s->AddReal("dark_blue", slot.dark.b, 0);
        s->AddReal("dark_alpha", slot.dark.a, 0);
    }
    // The names are asked of the skeleton sprite by the slot's name, which is why this function
    // takes the whole sprite and not only its data.
    AddNames(s, "attachments", skeleton.GetSlotAttachmentNames(slot.name));
}

} // namespace

void SpriteInfo_AddSkeleton(VVObjectBase* s, const CSkeletonSprite& skeleton) {
    const int32_t pages = skeleton.GetAtlasPageCount();
    s->AddInt("num_atlas", pages, 0);
    std::vector<CHeldValue> textures(static_cast<size_t>(pages));
    for (int32_t i = 0; i < pages; ++i) {
        // Written directly, since a value just made holds nothing that would need releasing first.
        textures[size_t(i)].Get()->val = skeleton.GetAtlasPageTexture(i);
        textures[size_t(i)].Get()->kind = VALUE_REAL;
    }
    AddList(s, "atlas_textures", textures);
    s->AddBool("premultiplied", skeleton.IsPremultiplied(), 0);
    // The atlas members above don't need the skeleton data, so they are there even when it isn't
    // loaded. All that follows reads it.
    if (!skeleton.data) return;
    const CSkelData& data = *skeleton.data;
    std::vector<std::string> names;
    for (const CSkelAnimation& a : data.animations)
        names.push_back(a.name);
    AddNames(s, "animation_names", names);
    // The list is used again for the skins; without the clear, "skin_names" would begin with the
    // animation names.
    names.clear();
    for (const auto& skin : data.skins)
        names.push_back(skin->name);
    AddNames(s, "skin_names", names);
    // Made at full size so each bone is written to its own position, which makes the "index"
    // member equal to the place in the array. The slots below work the same way.
    std::vector<CHeldValue> bones(data.bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
        BoneStruct(data, int32_t(i), bones[i].Get());
    AddList(s, "bones", bones);
    std::vector<CHeldValue> slots(data.slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
        SlotStruct(skeleton, int32_t(i), slots[i].Get());
    AddList(s, "slots", slots);
}
