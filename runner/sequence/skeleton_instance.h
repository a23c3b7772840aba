// CSkeletonInstance: the per-instance animation of a skeletal sprite. The instance's image
// index drives the animation state; the posed skeleton is drawn and collides by its bounding
// polygons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/skeleton/skeleton_bounds.h"
#include "platform/skeleton/skeleton_pose.h"
#include "platform/skeleton/skeleton_state.h"
#include "runner/sequence/skeleton_sprite.h"

class CInstance;
class CSprite;
class CDS_List;
class CSkeletonSkin;

// A custom attachment: a region attachment on a one-page atlas of its own.
struct CCustomAttachment {
    SkeletonPageTexture texture; // borrowed
    CSkelAtlasPage page;
    CSkelAtlasRegion region;
    CSkelAttachmentPtr attachment;
};

// What a custom attachment is made from: its texture and texture coordinates, size, placement
// and colour.
struct CustomAttachmentSpec {
    std::string name, pageName;
    int32_t textureId = -1;
    int32_t width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    float x = 0, y = 0, xscale = 1, yscale = 1, rotation = 0;
    CSkelColour colour;
};

class CSkeletonInstance {
  public:
    float lastFrame = 0.0f; // the frame last advanced to, within the animation
    int32_t lastDirection = 0;
    bool drawCollision = false;
    bool needsPose = false;
    float lastAngle = 0.0f;
    CSkeletonSprite* data; // the sprite's skeleton, shared
    std::unique_ptr<CSkelSkeleton> skeleton;
    std::unique_ptr<CSkelBounds> bounds;
    const CSkelAnimation* currentAnimation = nullptr;
    std::unique_ptr<CSkelStateData> stateData;
    std::unique_ptr<CSkelAnimationState> state;
    std::vector<std::unique_ptr<CCustomAttachment>> customAttachments;
    CSkeletonSkin* skinObject = nullptr; // the skin struct shown, counted in its use

    explicit CSkeletonInstance(CSkeletonSprite* skeletonSprite);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // A new record posed as the source is, with its tracks, skin, slots and mixes.
    static CSkeletonInstance* CopyFrom(const CSkeletonInstance* source);
    // Frames of the track's animation at the sprite's rate; without a record, those of the
    // animation a new record would start with.
    static int32_t GetAnimationFrames(CSkeletonInstance* animation, CSprite* sprite, int32_t track);
    // The sprite's frames per second: its playback speed unless counted per game frame.
    static double FrameRate(const CSprite* sprite);

    // Animation.
    bool SetAnimation(const char* name, bool loop, CInstance* instance);
    bool SetAnimationExt(const char* name, int32_t track, bool loop, CInstance* instance);
    void ClearTrack(int32_t track, bool mixOut, float duration);
    bool SetMix(const char* from, const char* to, float duration);
    std::string GetAnimationName(int32_t track) const;
    bool IsLooping(int32_t track) const;
    bool IsAnimationFinished(int32_t track) const;
    float GetAnimationFramesOf(CSprite* sprite, int32_t track) const;
    float GetFrame(int32_t track) const;
    void SetFrame(int32_t track, float frame);
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFramesByName(const char* name) const;
    // Frames of the event's keys; false (with a warning) when there are none.
    bool GetEventFrames(const char* animation, const char* event,
                        std::vector<double>* frames) const;

    // Posing.
    bool Pose(float frame, float x, float y, float xscale, float yscale, float angle,
              CInstance* instance, CSprite* sprite);
    bool UpdateForInstance(CInstance* instance);
    void UpdateWorld();

    // Skins, attachments, slots and bones.
    // Shows the skin struct (nothing when it is already shown); slots go to their setup pose.
    void SetSkin(CSkeletonSkin* skin);
    // A null name means the data's default skin; a skin struct shown is let go first.
    void SetSkinByName(const char* name);
    // A new skin struct holding the attachments of the named skins (a missing one is reported).
    CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& skins) const;
    // The skeleton shows no skin struct any more.
    void ReleaseSkinObject();
    std::string GetSkinName() const;
    // The slot shows the attachment of that name from the skins, else the custom attachments;
    // a null name clears it.
    void SetAttachment(const char* slot, const char* name);
    // The slot shows the custom attachment of that name; nothing when there is none.
    void SetCustomAttachment(const char* slot, const char* name);
    // Made from a frame of a bitmap sprite; false (with a console line) when the frame has none.
    bool CreateAttachmentFromSprite(const char* name, CSprite* sprite, int32_t frame, float x,
                                    float y, float xscale, float yscale, float rotation,
                                    uint32_t colour, float alpha, bool replace);
    // A second attachment of a name raises a script error unless it replaces the first, whose
    // slots then show the new one.
    bool AddCustomAttachment(const CustomAttachmentSpec& spec, bool replace);
    bool DestroyCustomAttachment(const char* name);
    CSkelAttachment* FindCustom(const char* name) const;
    bool FindAttachment(const char* slot, const char* name) const;
    std::string GetSlotAttachmentName(const char* slot) const;
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    void GetSlotDataInstance(CDS_List* list) const;
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(CInstance* instance, const char* bone, int32_t map) const;
    bool SetBoneState(CInstance* instance, const char* bone, int32_t map);

    // Bounds and collisions; each poses first.
    bool GetBoundingBox(float box[4], float frame, float x, float y, float xscale, float yscale,
                        float angle);
    bool GetMinMax(float box[4]);
    int32_t GetNumBounds();
    // The bounding box's name and its world vertices; false for an index out of range.
    bool GetBounds(int32_t index, std::string* name, std::vector<float>* vertices);
    bool CollidePoint(float frame, float x, float y, float xscale, float yscale, float angle,
                      float px, float py);
    bool CollideRect(float frame, float x, float y, float xscale, float yscale, float angle,
                     float left, float top, float right, float bottom);
    bool CollideLine(float frame, float x, float y, float xscale, float yscale, float angle,
                     float x1, float y1, float x2, float y2);
    bool CollideEllipse(float frame, float x, float y, float xscale, float yscale, float angle,
                        int32_t left, int32_t top, int32_t right, int32_t bottom);
    // True when an edge of the second skeleton's bounding polygons crosses the first's bounds.
    static bool CollideSkeleton(CSkeletonInstance* a, float frameA, float xA, float yA,
                                float xscaleA, float yscaleA, float angleA, CSkeletonInstance* b,
                                float frameB, float xB, float yB, float xscaleB, float yscaleB,
                                float angleB);
    // Names of the slots whose attachment holds the point, topmost first, appended to the list
    // (emptied first).
    void FindSlotsAtPoint(float px, float py, CDS_List* list);
    // True when the skeleton's bounds meet the sprite's set mask pixels.
    bool CollideSprite(float frame, float x, float y, float xscale, float yscale, float angle,
                       CSprite* sprite, const float spriteBox[4], float imageIndex, float sx,
                       float sy, float sxscale, float syscale, float sangle);

  private:
    void CreateSkeleton();
    void ReplaceAttachment(const CSkelAttachment* old, CSkelAttachment* with);
    void CopyCustomAttachments(const CSkeletonInstance& source);
    const CSkelAnimation* Find(const char* name) const;
    void RewindTracks(float delta);
    int32_t Slot(const char* name) const;
};

// The instance the skeleton code works for (whose event, draw or update runs); null when none.
extern CInstance* Skeleton_CurrentInstance;
