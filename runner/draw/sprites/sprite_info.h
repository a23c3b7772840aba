// The parts of sprite_get_info's struct that are built apart from the built-in.
#pragma once

#include <vector>

class CHeldValue;
class CSkeletonSprite;
class VVObjectBase;
struct RValue;

// Makes the value an array of the items, or the number 0 when there are none: an array is made
// by its first element.
void SpriteInfo_ArrayOrZero(RValue* out, std::vector<CHeldValue>& items);
// "num_atlas", "atlas_textures" and "premultiplied"; with the skeleton data loaded also
// "animation_names", "skin_names", "bones" and "slots".
void SpriteInfo_AddSkeleton(VVObjectBase* s, const CSkeletonSprite& skeleton);
