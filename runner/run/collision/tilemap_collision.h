// Collisions with the cells of a tilemap element: a point, a rectangle, an ellipse, a segment or
// self's mask at a position against the tiles under the shape's box, by their boxes or, for
// precise tilesets, by the bits of the tileset sprite's frame-0 mask.
#pragma once

#include <cstdint>

class CDS_List;
class VVObjectBase;
struct RValue;

constexpr uint32_t REF_TAG_TILEMAP = 0x0100000C;

// The element id of a tilemap reference; false for any other value.
bool Tilemap_RefElement(const RValue* value, int32_t* elementId);
// A tilemap reference to the element.
void Tilemap_SetRef(RValue* value, int32_t elementId);

// The element's position when it is a tilemap with cells in the layer functions' room, else
// (0, 0).
void Tilemap_Position(int32_t elementId, float* x, float* y);

// Each answers true when a tile is met; with a list given, the tilemap's reference is appended
// to it first. A missing tileset raises the test's script error.
bool Tilemap_PointPlace(float x, float y, int32_t elementId, CDS_List* list);
bool Tilemap_CollisionRect(float x1, float y1, float x2, float y2, int32_t elementId,
                           CDS_List* list, bool precise);
// The ellipse inscribed in the box.
bool Tilemap_CollisionEllipse(float x1, float y1, float x2, float y2, int32_t elementId,
                              CDS_List* list, bool precise);
bool Tilemap_CollisionLine(float x1, float y1, float x2, float y2, int32_t elementId,
                           CDS_List* list, bool precise);
// Self's mask with self moved to (x, y); self's position and box are put back exactly.
bool Tilemap_InstancePlace(VVObjectBase* self, float x, float y, int32_t elementId, CDS_List* list,
                           bool precise);
