// A posed skeleton: bones with local and world transforms, slots with colours and attachments,
// the draw order and the skin, made from shared skeleton data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/skeleton/skeleton_data.h"

struct CSkelBone {
    const CSkelBoneData* data = nullptr;
    int32_t parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: (a b; c d) and the world position.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    float WorldRotationX() const; // degrees
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    // A world point in this bone's local space, and back.
    void WorldToLocal(float wx, float wy, float* lx, float* ly) const;
    void LocalToWorld(float lx, float ly, float* wx, float* wy) const;
};

struct CSkelSlot {
    const CSkelSlotData* data = nullptr;
    int32_t bone = 0;
    CSkelColour colour;
    CSkelColour dark{0, 0, 0, 0};
    CSkelAttachment* attachment = nullptr;
};

class CSkelSkeleton {
  public:
    const CSkelData* data;
    std::vector<CSkelBone> bones;
    std::vector<CSkelSlot> slots;
    std::vector<int32_t> drawOrder; // slot indices, back to front
    CSkelSkin* skin = nullptr;
    CSkelColour colour;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

    explicit CSkelSkeleton(const CSkelData* skeletonData);

    void UpdateWorldTransform();
    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Sets the skin; slots keep their attachments except that, when going from no skin, each
    // slot shows its setup attachment from the new skin.
    void SetSkin(CSkelSkin* newSkin);
    // False when the data has no skin of that name.
    bool SetSkinByName(const std::string& name);
    // The attachment by slot index and name, from the skin then the default skin.
    CSkelAttachment* GetAttachment(int32_t slot, const std::string& name) const;
    int32_t FindBone(const std::string& name) const { return data->FindBone(name); }
    int32_t FindSlot(const std::string& name) const { return data->FindSlot(name); }
};

// The process-wide y-down flag: world transforms turn the skeleton's y axis downward.
void Skel_SetYDown(bool yDown);
bool Skel_GetYDown();
