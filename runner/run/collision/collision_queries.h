// The collision queries and motion commands of the run loop: instances at a point, in a shape,
// along a line or in the way of self at a trial position; counting and nearest searches; and
// moving self by small steps against obstacles. Targets: -3 all instances of the current room,
// 100000 and above an instance id, else an object index with its descendants.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CObject;
class VVObjectBase;

// Every hit of a list query, in the order found.
using CollisionHits = std::vector<CInstance*>;

// How a query finds its candidates.
enum CollisionQueryWay : int32_t {
    COLLISION_QUERY_NOTHING = -1, // nothing can match
    COLLISION_QUERY_TREE = 1,
    COLLISION_QUERY_WALK = 2,
};
// Enters the target's instances in the tree when that pays; object receives the target's
// object (null for -3 and instance ids).
int32_t CollisionTree_PrepareQuery(int32_t target, CObject** object);

// The shape queries: the first hit, or null with every hit appended to list when one is given.
// With notMe the calling instance is never a hit.
CInstance* Command_CollisionPoint(VVObjectBase* self, float x, float y, int32_t target,
                                  bool precise, bool notMe, CollisionHits* list);
CInstance* Command_CollisionRectangle(VVObjectBase* self, float x1, float y1, float x2, float y2,
                                      int32_t target, bool precise, bool notMe,
                                      CollisionHits* list);
// The ellipse within the rectangle (x1, y1)-(x2, y2).
CInstance* Command_CollisionEllipse(VVObjectBase* self, float x1, float y1, float x2, float y2,
                                    int32_t target, bool precise, bool notMe, CollisionHits* list);
CInstance* Command_CollisionLine(VVObjectBase* self, float x1, float y1, float x2, float y2,
                                 int32_t target, bool precise, bool notMe, CollisionHits* list);
// The first instance whose precise point test hits.
CInstance* Command_InstancePosition(float x, float y, int32_t target, CollisionHits* list);
bool Command_PositionOccupied(float x, float y, int32_t target);

// Self moved to (x, y) for the test and back afterwards.
CInstance* Command_InstancePlace(VVObjectBase* self, float x, float y, int32_t target,
                                 CollisionHits* list);
bool Command_PlaceMeeting(VVObjectBase* self, int32_t target, float x, float y);
bool Command_PlaceEmpty(VVObjectBase* self, float x, float y, int32_t target);
// No solid instance meets self at (x, y).
bool Command_PlaceFree(VVObjectBase* self, float x, float y);

// By squared distance to the instances' positions; target -3 or an object.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
int32_t Command_InstanceNumber(int32_t target);

// One-pixel steps in the direction while the next position is free (all: empty of every
// instance; else free of solids), at most maximum steps (1000 when it is not above 0).
void Command_MoveContact(VVObjectBase* self, float direction, float maximum, bool all);
// One-pixel steps in the direction until the position is free.
void Command_MoveOutside(VVObjectBase* self, float direction, float maximum, bool all);
void Command_MoveTowardsPoint(VVObjectBase* self, float x, float y, float speed);
// Each coordinate whose grid is above 0 snaps to its nearest multiple (halves to even).
void Command_MoveSnap(VVObjectBase* self, float h, float v);
void Command_Bounce(VVObjectBase* self, bool advanced, bool all);
