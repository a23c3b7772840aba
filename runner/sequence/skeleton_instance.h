// CSkeletonInstance: the per-instance animation of a skeleton sprite, posed for drawing and for
// collisions against its bounding polygons.
#pragma once

#include <cstdint>

class CInstance;
class CSprite;

// The skeleton data of a skeleton sprite, as the runner reads it.
struct CSkeletonData {
    // Length of the default animation in frames.
    int32_t defaultAnimationFrames = 0;
};

class CSkeletonInstance {
  public:
    CSkeletonData* data;
    float time = 0.0f; // the animation's time, in frames

    explicit CSkeletonInstance(CSkeletonData* skeletonData);
    ~CSkeletonInstance() = default;
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    // A new animation for the source's skeleton data with the source's track state.
    static CSkeletonInstance* CopyFrom(const CSkeletonInstance* source);
    // Frames of the track's animation; without an animation one is built from the sprite's data.
    static int32_t GetAnimationFrames(CSkeletonInstance* animation, CSprite* sprite, int32_t track);

    // Advances to the frame and sets the root transform; true when the pose changed.
    bool Pose(float frame, float x, float y, float xscale, float yscale, float angle,
              CInstance* instance, CSprite* sprite);
    // The posed skeleton's bounds {left, top, right, bottom}; false when it has none.
    bool GetBoundingBox(float box[4], float frame, float x, float y, float xscale, float yscale,
                        float angle);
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
    // True when the skeleton's bounds meet the sprite's set mask pixels.
    bool CollideSprite(float frame, float x, float y, float xscale, float yscale, float angle,
                       CSprite* sprite, const float spriteBox[4], float imageIndex, float sx,
                       float sy, float sxscale, float syscale, float sangle);

  private:
    bool posed = false;
    float pose[6] = {};
};

// The instance the skeleton code works for while posing (null when none).
extern CInstance* Skeleton_CurrentInstance;
