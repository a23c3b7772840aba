// CInstance: one instance of a game object in a room, the thing events run on. Its built-in
// state changes only through the setters, which keep the derived state, the bounding box and
// the collision tree in step. The members that read sprites and skeletons are defined by the
// drawing layer (runner/draw/instances); core reaches them only through g_InstanceShape.
#pragma once

#include <cstdint>

#include "runner/core/instances/instance_flag.h"
#include "runner/core/instances/instance_list.h"
#include "runner/core/objects/object_base.h"

class CCode;
class CObject;
class CPhysicsObject;
class CPhysicsWorld;
class CRoom;
class CSkeletonInstance;
class CSprite;
class IBuffer;
struct CInstancePathState;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

class CInstance : public VVObjectBase {
  public:
    int64_t createdPass = 0;
    CObject* object = nullptr;
    CPhysicsObject* physicsObject = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    CSkeletonInstance* maskSkeleton = nullptr;
    VVObjectBase* sequenceInstance = nullptr;
    uint32_t instanceFlags = INSTANCE_FLAG_CONSTRUCTED;
    int32_t id = 0;
    int32_t object_index = 0;
    int32_t sprite_index = -1;
    float sequenceHead = 0.0f;
    int32_t loopCount = 0; // image cycles completed, counted in frames
    float sequenceSpeed = 1.0f;
    float image_index = 0.0f;
    float pendingFrames = 0.0f;
    float image_speed = 1.0f;
    float image_xscale = 1.0f;
    float image_yscale = 1.0f;
    float image_angle = 0.0f;
    float image_alpha = 1.0f;
    uint32_t image_blend = 0xFFFFFF;
    float x = 0.0f;
    float y = 0.0f;
    float xstart = 0.0f;
    float ystart = 0.0f;
    float xprevious = 0.0f;
    float yprevious = 0.0f;
    float direction = 0.0f;
    float speed = 0.0f;
    float friction = 0.0f;
    float gravity_direction = 270.0f;
    float gravity = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    float bbox_left = 0.0f;
    float bbox_top = 0.0f;
    float bbox_right = 0.0f;
    float bbox_bottom = 0.0f;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    int64_t destroyStamp = -1;
    CInstancePathState* pathState = nullptr;
    int64_t rollbackWords[2] = {0, 0};
    CObject* previousObject = nullptr;
    int32_t layer = -1;
    int32_t mask_index = -1;
    uint16_t mouseOverState = 2;
    CInstance* nextInRoom = nullptr;
    CInstance* prevInRoom = nullptr;
    InstanceLink collisionCheckLink;
    InstanceLink dirtyBoundsLink;
    InstanceLink withLink;
    float depth = 0.0f;
    float frameCountSeen = -1.0f;
    int32_t collisionStamp = -1;
    // The room record's codes, run once at room start; not owned.
    CCode* creationCode = nullptr;
    CCode* preCreateCode = nullptr;

    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObject);
    ~CInstance() override;

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
    void PreFree() override;

    // Flags word.
    bool HasFlag(uint32_t bits) const { return (instanceFlags & bits) != 0; }
    void SetFlag(uint32_t bits, bool on) {
        instanceFlags = on ? (instanceFlags | bits) : (instanceFlags & ~bits);
    }
    // Neither dead, deactivated nor awaiting deferred destruction.
    bool IsLive() const { return !HasFlag(INSTANCE_FLAGS_NOT_LIVE); }
    bool IsDead() const { return HasFlag(INSTANCE_FLAG_DEAD); }
    void SetDead(bool on) { SetFlag(INSTANCE_FLAG_DEAD, on); }
    bool IsDeactivated() const { return HasFlag(INSTANCE_FLAG_DEACTIVATED); }
    bool IsCreated() const { return HasFlag(INSTANCE_FLAG_CREATED); }
    void SetCreated(bool on) { SetFlag(INSTANCE_FLAG_CREATED, on); }
    bool IsBBoxDirty() const { return HasFlag(INSTANCE_FLAG_BBOX_DIRTY); }
    bool IsVisible() const { return HasFlag(INSTANCE_FLAG_VISIBLE); }
    void SetVisible(bool on) { SetFlag(INSTANCE_FLAG_VISIBLE, on); }
    bool IsSolid() const { return HasFlag(INSTANCE_FLAG_SOLID); }
    void SetSolid(bool on) { SetFlag(INSTANCE_FLAG_SOLID, on); }
    bool IsPersistent() const { return HasFlag(INSTANCE_FLAG_PERSISTENT); }
    void SetPersistent(bool on) { SetFlag(INSTANCE_FLAG_PERSISTENT, on); }
    bool IsDestroyed() const { return HasFlag(INSTANCE_FLAG_DESTROYED); }
    void SetDestroyed(bool on) { SetFlag(INSTANCE_FLAG_DESTROYED, on); }
    bool IsPrecise() const { return HasFlag(INSTANCE_FLAG_PRECISE); }
    bool IsOnLayer() const { return HasFlag(INSTANCE_FLAG_ON_LAYER); }
    void SetOnLayer(bool on) { SetFlag(INSTANCE_FLAG_ON_LAYER, on); }
    bool IsTimelineRunning() const { return HasFlag(INSTANCE_FLAG_TIMELINE_RUNNING); }
    void SetTimelineRunning(bool on) { SetFlag(INSTANCE_FLAG_TIMELINE_RUNNING, on); }
    bool IsTimelineLoop() const { return HasFlag(INSTANCE_FLAG_TIMELINE_LOOP); }
    void SetTimelineLoop(bool on) { SetFlag(INSTANCE_FLAG_TIMELINE_LOOP, on); }
    bool IsIdentityTransform() const { return HasFlag(INSTANCE_FLAG_IDENTITY); }
    bool IsInTree() const { return HasFlag(INSTANCE_FLAG_IN_TREE); }
    void SetInTree(bool on) { SetFlag(INSTANCE_FLAG_IN_TREE, on); }
    bool IsInSequence() const { return HasFlag(INSTANCE_FLAG_IN_SEQUENCE); }
    void SetInSequence(bool on) { SetFlag(INSTANCE_FLAGS_IN_SEQUENCE, on); }
    bool IsSequenceOwned() const { return HasFlag(INSTANCE_FLAG_SEQUENCE_OWNED); }
    void SetSequenceOwned(bool on) { SetFlag(INSTANCE_FLAG_SEQUENCE_OWNED, on); }
    bool IsObjectChangePending() const { return HasFlag(INSTANCE_FLAG_OBJECT_CHANGE); }
    void SetObjectChangePending(bool on) { SetFlag(INSTANCE_FLAG_OBJECT_CHANGE, on); }
    bool IsInDeactivatedList() const { return HasFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST); }
    void SetInDeactivatedList(bool on) { SetFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST, on); }
    bool IsDestroyDeferred() const { return HasFlag(INSTANCE_FLAG_DESTROY_DEFERRED); }
    void SetDestroyDeferred(bool on) { SetFlag(INSTANCE_FLAG_DESTROY_DEFERRED, on); }
    bool IsManaged() const { return HasFlag(INSTANCE_FLAG_MANAGED); }
    void SetManaged(bool on) { SetFlag(INSTANCE_FLAG_MANAGED, on); }
    bool IsDeferredRunsDestroy() const { return HasFlag(INSTANCE_FLAG_DEFERRED_RUNS_DESTROY); }
    void SetDeferredRunsDestroy(bool on) { SetFlag(INSTANCE_FLAG_DEFERRED_RUNS_DESTROY, on); }

    // Object.
    void SetObjectIndex(int32_t index, bool addToObject);
    // The first half of instance_change; the run loop commits it between stages.
    void ChangeObject(int32_t index);
    void CommitObjectChange();

    // Image, mask and position.
    void SetSpriteIndex(int32_t sprite); // drawing layer
    void SetMaskIndex(int32_t sprite);
    void SetImageAngle(float angle);
    void SetImageXScale(float scale);
    void SetImageYScale(float scale);
    void UpdateIdentityTransform();
    void SetPosition(float newX, float newY);
    // An index outside 0 to 11 reads -1 and writes nothing.
    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t value);
    // image_index, rescaled first when a skeleton animation's frame count changed (drawing
    // layer, as is image_number).
    float GetImageIndex();
    int32_t GetImageNumber();

    // Activation.
    void SetDeactivated(bool on);
    void Activate();
    void Deactivate();
    // Leaves the run loop's pending lists, the collision tree and the object's instance lists.
    void RemoveFromLists();

    // Saved games: appends the instance's record at the buffer's position, and reads one into a
    // newly constructed instance. A record that ends early is refused: false, with the
    // instance and the buffer's position unchanged.
    void WriteState(IBuffer* buffer);
    bool ReadState(IBuffer* buffer, bool addToObject);

    // Copies a freshly constructed instance from another (instance_copy, room copies).
    void CopyFrom(CInstance* source, bool addToObject);

    // Skeleton animations (drawing layer).
    bool HasSkeleton();
    CSkeletonInstance* GetSkeletonAnimation();
    CSkeletonInstance* GetMaskSkeleton();

    // Physics.
    void DestroyPhysicsBody(CPhysicsWorld* world);
    // Makes the body when the object uses physics, the instance has a sprite and R has a world.
    void CreatePhysicsBody(CRoom* room);
    // Destroys the physics objects of the instance and deletes its body record.
    void ReleasePhysicsBody();

    // Motion.
    void ComputeSpeedDirection();
    void ComputeHVSpeed();
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void SetSpeed(float value);
    void SetDirection(float value);
    void AddMotion(float dir, float length);
    void ApplyFrictionGravity();

    // Paths and timelines.
    void StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative,
                   int32_t endAction);
    // One step along the path; true when an end was reached with a non-zero path speed.
    bool UpdatePath();
    void SetPathIndex(int32_t value);
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    void SetPathSpeed(float value);
    void SetPathScale(float value);
    void SetPathOrientation(float value);
    void SetPathEndAction(int32_t value);
    void SetPathXStart(float value);
    void SetPathYStart(float value);
    void SetTimelineIndex(int32_t value);
    void SetTimelinePosition(float value);
    void SetTimelinePrevPosition(float value);
    void SetTimelineSpeed(float value);

    // Geometry and collision tests. The box is computed through g_InstanceShape; the rest is
    // the drawing layer's.
    void ComputeBoundingBox(bool updateTree);
    void PrepareCollision(bool updateTree);
    bool CollisionPoint(float px, float py, bool precise);
    bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
    bool CollisionInstance(CInstance* other, bool prepare);

    // The collision shape's sprite: mask_index's, else sprite_index's; null when none.
    CSprite* GetMaskSprite() const;
    // The skeleton the instance collides by, or null (mask skeleton for a mask, else its own).
    CSkeletonInstance* GetCollisionSkeleton();
    // Whether the instance is tested by its skeleton's bounding polygons.
    bool CollidesBySkeleton() const;
    // The frame a collision skeleton is posed at: 0 for a mask's, else image_index plus
    // pendingFrames (which consume resets).
    float CollisionSkeletonFrame(bool consume);

  private:
    bool m_released = false; // PreFree has run
    CInstancePathState* PathState();
    bool SkeletonCollision(CInstance* other, bool precise);
};

// The shared prototype of every instance, made on first use.
VVObjectBase* Instance_Prototype();
// Forgets it (shut-down: it lives in the global object container and goes with it).
void Instance_ForgetPrototype();
