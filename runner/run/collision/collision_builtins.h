// The collision query, instance counting and motion built-ins.
#pragma once

#include <cstdint>
#include <vector>

struct RValue;
class CInstance;
class VVObjectBase;

// Adds their rows to the built-in table.
void CollisionBuiltins_AddRows();

// What a list form gathers: an instance, or a tilemap's element (instance null).
struct CollisionItem {
    CInstance* instance;
    int32_t tilemap;
};

// The reference a list form appends for the item.
void CollisionItem_Ref(RValue* value, const CollisionItem& item);

// What collision_rectangle_list appends to its list when not asked for the distance order, from
// its first seven arguments, without a list: the same tests, errors and order.
void CollisionRectangle_ListHits(VVObjectBase* self, RValue* args,
                                 std::vector<CollisionItem>* items);
