// A layer's effect value.
#pragma once

struct CLayer;
struct RValue;

// Stores the layer's effect value as the script setters store theirs, without their check.
void Layer_SetEffect(CLayer* layer, const RValue* value);
