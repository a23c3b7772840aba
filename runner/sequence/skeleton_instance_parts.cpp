// CSkeletonInstance: skins, slot attachments and colours, and the bone maps that scripts read
// and write.
#include <algorithm>
#include <cmath>

#include "runner/core/instances/instance.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/sequence/skeleton_instance.h"
#include "runner/sequence/skeleton_skin.h"
#include "runner/sequence/skeleton_sprite.h"

namespace {

// Gives scripts access to a skeleton by name: a skin, slot or bone name is resolved to an object
// or index, which is then read or changed. Slot calls share one lookup whose -1 covers every
// failure, and attachments come from skins first, then from the instance's custom ones. Bone calls
// exchange values through a script map held under the data structure lock, either for the setup
// pose shared through the sprite or for this instance's current pose. World positions are turned
// by the instance's image_angle on the way out and turned back on the way in.
constexpr double kPi = 3.14159265358979323846;

// A string value that frees itself.
struct CKey {
    RValue v{};
    explicit CKey(const char* text) {
        v.kind = VALUE_UNDEFINED;
        RValue_SetString(&v, text);
    }
    ~CKey() { RValue_Free(&v); }
    // Not copyable, since a copy would make the destructor run twice for one string.
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
};

void PutReal(CDS_Map* map, const char* key, double value) {
    CKey k(key);
    RValue v{};
    v.kind = VALUE_REAL;
    v.val = value;
    map->Replace(&k.v, &v);
}

void PutString(CDS_Map* map, const char* key, const std::string& text) {
    CKey k(key), v(text.c_str());
    map->Replace(&k.v, &v.v);
}

// The key's value as a number; false when the key is missing or holds no number.
bool GetReal(CDS_Map* map, const char* key, float* out) {
    CKey k(key);
    const CDS_MapEntry* e = map->Find(&k.v);
    // On either failure the output keeps its old value, so the bone setters can take a map that
    // holds only the keys to change.
    if (!e) return false;
    double value = 0;
    if (!RValue_NumberOf(&e->value, &value)) return false;
    *out = float(value);
    return true;
}

// Clamps first, so an out-of-range colour cannot spill into a neighbouring byte; the fraction is
// dropped, so 0.5 gives 127.
uint32_t Channel(float c) {
    return uint32_t(std::clamp(c, 0.0f, 1.0f) * 255.0f);
}

// (x, y) turned by `degrees` about (x0, y0), y growing downward as the bounds are turned.
void Turn(double x0, double y0, double degrees, float* x, float* y) {
    // The minus sign makes positive angles anticlockwise on a screen whose y grows downward: (10,
    // 0) turned by 90 about (0, 0) becomes (0, -10).
    const double t = -degrees * kPi / 180.0;
    const double dx = *x - x0, dy = *y - y0;
    *x = float(x0 + std::cos(t) * dx - std::sin(t) * dy);
    *y = float(y0 + std::sin(t) * dx + std::cos(t) * dy);
}

} // namespace

// Gives -1 for a missing skeleton, a null name or an unknown slot, so callers that test the index
// may then use the skeleton without another check.
int32_t CSkeletonInstance::Slot(const char* name) const {
    return skeleton && name ? skeleton->FindSlot(name) : -1;
}

void CSkeletonInstance::ReleaseSkinObject() {
    if (!skinObject) return;
    // The skeleton and the field both let go before the use is given back, so neither still points
    // to the skin if that was its last use.
    if (skeleton) skeleton->SetSkin(nullptr);
    CSkeletonSkin* released = skinObject;
    skinObject = nullptr;
    released->Release();
}

void CSkeletonInstance::SetSkin(CSkeletonSkin* skin) {
    // Leaving early for a skin already shown keeps the use count unchanged and the slots as they
    // are.
    if (!skeleton || !skin || !skin->skin || skeleton->skin == skin->skin) return;
    ReleaseSkinObject();
    skin->Use();
    skinObject = skin;
    skeleton->SetSkin(skin->skin);
    // Comes after the skin change, so the slots are reset with the new skin in place.
    skeleton->SetSlotsToSetupPose();
}

void CSkeletonInstance::SetSkinByName(const char* name) {
    if (!skeleton) return;
    // Happens before the name is looked up, so an unknown name still drops a shown skin struct and
    // leaves the skeleton without a skin. With no struct shown, an unknown name changes nothing.
    ReleaseSkinObject();
    const CSkelData& d = *data->data;
    CSkelSkin* skin = name ? d.FindSkin(name) : d.defaultSkin;
    // Skins are compared by name; asking for the current one again does not reset the slots.
    if (!skin || (skeleton->skin && skeleton->skin->name == skin->name)) return;
    skeleton->SetSkin(skin);
    skeleton->SetSlotsToSetupPose();
}

// Merges the named skins in list order into a new skin; a missing name is reported and skipped, so
// the result may be empty but is not null.
CSkeletonSkin* CSkeletonInstance::CreateSkin(const char* name,
                                             const std::vector<std::string>& skins) const {
    auto* skin = new CSkelSkin();
    skin->name = name ? name : "";
    for (const std::string& n : skins) {
        const CSkelSkin* found = data && data->data ? data->data->FindSkin(n) : nullptr;
        if (found)
            skin->AddSkin(*found);
        else
            RunnerConsole->Output("Skin %s not found in skeleton\n", n.c_str());
    }
    return new CSkeletonSkin(skin, true);
}

std::string CSkeletonInstance::GetSkinName() const {
    return skeleton && skeleton->skin ? skeleton->skin->name : "";
}

void CSkeletonInstance::SetAttachment(const char* slot, const char* name) {
    if (!skeleton) {
        RunnerConsole->Output(
            "Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
            name ? name : "", slot ? slot : "");
        return;
    }
    // A current skin is required even to clear the slot or to reach a custom attachment;
    // SetCustomAttachment has no such condition.
    if (!skeleton->skin) {
        RunnerConsole->Output("Skeleton instance has no skin set so cannot set attachment \"%s\" "
                              "on slot \"%s\"\n",
                              name ? name : "", slot ? slot : "");
        return;
    }
    const int32_t index = Slot(slot);
    if (index < 0) return;
    CSkelSlot& s = skeleton->slots[size_t(index)];
    if (!name) {
        s.attachment = nullptr;
        return;
    }
    // The current skin wins over the other skins of the data, so a name used by several resolves
    // to the one being shown.
    if (CSkelAttachment* a = skeleton->skin->Find(index, name)) {
        s.attachment = a;
        return;
    }
    for (const auto& skin : data->data->skins)
        if (CSkelAttachment* a = skin->Find(index, name)) {
            s.attachment = a;
            return;
        }
    // When nothing matches, the slot keeps the attachment it had.
    if (CSkelAttachment* a = FindCustom(name)) s.attachment = a;
}

void CSkeletonInstance::SetCustomAttachment(const char* slot, const char* name) {
    const int32_t index = Slot(slot);
    CSkelAttachment* a = name ? FindCustom(name) : nullptr;
    if (index >= 0 && a) skeleton->slots[size_t(index)].attachment = a;
}

bool CSkeletonInstance::FindAttachment(const char* slot, const char* name) const {
    const int32_t index = Slot(slot);
    if (index < 0 || !name) return false;
    for (const auto& skin : data->data->skins)
        if (skin->Find(index, name)) return true;
    // Custom attachments belong to no slot, so one of this name counts for whichever valid slot
    // was asked about.
    return FindCustom(name) != nullptr;
}

std::string CSkeletonInstance::GetSlotAttachmentName(const char* slot) const {
    const int32_t index = Slot(slot);
    if (index < 0) return "";
    const CSkelAttachment* a = skeleton->slots[size_t(index)].attachment;
    return a ? a->name : "";
}

uint32_t CSkeletonInstance::GetSlotColour(const char* slot) const {
    const int32_t index = Slot(slot);
    if (index < 0) return 0xFFFFFFFFu;
    const CSkelColour& c = skeleton->slots[size_t(index)].colour;
    // Red is in the lowest byte and the top byte is always 255, as alpha is read separately: red
    // 1, green 0.5, blue 0 gives 0xFF007FFF. An unknown slot reads as opaque white.
    return 0xFF000000u | Channel(c.r) | Channel(c.g) << 8 | Channel(c.b) << 16;
}

float CSkeletonInstance::GetSlotAlpha(const char* slot) const {
    const int32_t index = Slot(slot);
    return index < 0 ? 1.0f : skeleton->slots[size_t(index)].colour.a;
}

void CSkeletonInstance::SetSlotColour(const char* slot, uint32_t colour) {
    const int32_t index = Slot(slot);
    if (index < 0) return;
    CSkelColour& c = skeleton->slots[size_t(index)].colour;
    // The top byte of the colour is ignored and the slot's alpha kept; SetSlotAlpha does the
    // reverse.
    c.Set(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
          float((colour >> 16) & 0xFF) / 255.0f, c.a);
}

void CSkeletonInstance::SetSlotAlpha(const char* slot, float alpha) {
    const int32_t index = Slot(slot);
    if (index < 0) return;
    CSkelColour& c = skeleton->slots[size_t(index)].colour;
    c.Set(c.r, c.g, c.b, alpha);
}

void CSkeletonInstance::GetSlotDataInstance(CDS_List* list) const {
    if (!skeleton || !list) return;
    // Appends one entry per slot in slot order, with an empty attachment name for an empty slot;
    // the list is not emptied here.
    for (const CSkelSlot& s : skeleton->slots)
        SkeletonSlot_AppendData(list, s.data->name, skeleton->bones[size_t(s.bone)].data->name,
                                s.attachment ? s.attachment->name : "");
}

bool CSkeletonInstance::GetBoneData(const char* bone, int32_t mapIndex) const {
    const int32_t index = skeleton && bone ? skeleton->FindBone(bone) : -1;
    if (index < 0) return false;
    // Held until return, so the map found by index stays locked while it is filled.
    DsLock lock;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (!map) return false;
    // Cleared only once both bone and map are found, so a failed call leaves the map's contents
    // alone.
    map->Clear();
    // The index found in the skeleton also serves the data's bones, which relies on both lists
    // having the same order.
    const CSkelBoneData& b = data->data->bones[size_t(index)];
    PutReal(map, "length", b.length);
    PutReal(map, "x", b.x);
    PutReal(map, "y", b.y);
    PutReal(map, "angle", b.rotation);
    PutReal(map, "xscale", b.scaleX);
    PutReal(map, "yscale", b.scaleY);
    PutString(map, "parent", b.parent >= 0 ? data->data->bones[size_t(b.parent)].name : "");
    return true;
}

// Works as a partial update: keys that are missing or not numbers leave their field unchanged. The
// parent cannot be changed this way.
bool CSkeletonInstance::SetBoneData(const char* bone, int32_t mapIndex) {
    const int32_t index = skeleton && bone ? skeleton->FindBone(bone) : -1;
    if (index < 0) return false;
    DsLock lock;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (!map) return false;
    // The setup pose is the sprite's: every instance of it sees the change.
    CSkelBoneData& b = data->data->bones[size_t(index)];
    GetReal(map, "length", &b.length);
    GetReal(map, "x", &b.x);
    GetReal(map, "y", &b.y);
    GetReal(map, "angle", &b.rotation);
    GetReal(map, "xscale", &b.scaleX);
    GetReal(map, "yscale", &b.scaleY);
    return true;
}

bool CSkeletonInstance::GetBoneState(CInstance* instance, const char* bone,
                                     int32_t mapIndex) const {
    const int32_t index = skeleton && bone ? skeleton->FindBone(bone) : -1;
    if (index < 0) return false;
    DsLock lock;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (!map) return false;
    map->Clear();
    const CSkelBone& b = skeleton->bones[size_t(index)];
    const double angle = instance ? instance->image_angle : 0.0;
    float wx = b.worldX, wy = b.worldY;
    // The stored world position lacks the instance's image_angle, so it is turned about the
    // skeleton's origin here; without an instance the angle is 0.
    Turn(skeleton->x, skeleton->y, angle, &wx, &wy);
    PutReal(map, "x", b.x);
    PutReal(map, "y", b.y);
    PutReal(map, "angle", b.rotation);
    PutReal(map, "xscale", b.scaleX);
    PutReal(map, "yscale", b.scaleY);
    PutReal(map, "worldX", wx);
    PutReal(map, "worldY", wy);
    PutReal(map, "worldAngleX", b.WorldRotationX() - angle);
    PutReal(map, "worldAngleY", b.WorldRotationY() - angle);
    PutReal(map, "worldScaleX", b.WorldScaleX());
    PutReal(map, "worldScaleY", b.WorldScaleY());
    PutReal(map, "appliedAngle", b.rotation);
    // A root bone gets no "parent" key here, whereas GetBoneData stores an empty string.
    if (b.parent >= 0) PutString(map, "parent", skeleton->bones[size_t(b.parent)].data->name);
    return true;
}

// Accepts a map filled by GetBoneState and edited. Rotation and scale are taken directly, while
// position comes from either the local or the world keys. Only local values are written; the world
// transform is not recomputed here.
bool CSkeletonInstance::SetBoneState(CInstance* instance, const char* bone, int32_t mapIndex) {
    const int32_t index = skeleton && bone ? skeleton->FindBone(bone) : -1;
    if (index < 0) return false;
    DsLock lock;
    CDS_Map* map = DsMap_Get(mapIndex);
    if (!map) return false;
    CSkelBone& b = skeleton->bones[size_t(index)];
    GetReal(map, "angle", &b.rotation);
    GetReal(map, "xscale", &b.scaleX);
    GetReal(map, "yscale", &b.scaleY);
    const double angle = instance ? instance->image_angle : 0.0;
    // Starts from the current turned position, so a missing world key counts as not moved.
    float wx = b.worldX, wy = b.worldY;
    Turn(skeleton->x, skeleton->y, angle, &wx, &wy);
    GetReal(map, "worldX", &wx);
    GetReal(map, "worldY", &wy);
    // Undoes the turn, bringing the values back to the space of the bone's stored world position.
    Turn(skeleton->x, skeleton->y, -angle, &wx, &wy);
    // The tolerance absorbs rounding from the turn and back. With angle 0 and a bone at world x
    // 100, a map value of 100.005 counts as unmoved and the local "x" and "y" apply; 105 counts as
    // a move, and the local keys are ignored.
    if (std::fabs(wx - b.worldX) <= 0.01f && std::fabs(wy - b.worldY) <= 0.01f) {
        GetReal(map, "x", &b.x);
        GetReal(map, "y", &b.y);
        return true;
    }
    if (b.parent >= 0) {
        // Converts through the parent's world transform as it stands, so the parent should be up
        // to date before this call.
        skeleton->bones[size_t(b.parent)].WorldToLocal(wx, wy, &b.x, &b.y);
        return true;
    }
    // The root's parent space is the skeleton's own placement.
    const float sy = Skel_GetYDown() ? -skeleton->scaleY : skeleton->scaleY;
    // A zero scale cannot be inverted, so that coordinate is left alone. With the skeleton at x 50
    // and scale 2, world x 70 gives local 10; with y down, y 100 and scale 1, world y 80 gives
    // local 20.
    if (skeleton->scaleX != 0) b.x = (wx - skeleton->x) / skeleton->scaleX;
    if (sy != 0) b.y = (wy - skeleton->y) / sy;
    return true;
}
