// Drawing a room's layers: the layer pass, the draw-family event dispatch, and the drawers of
// the element kinds.
#pragma once

#include <cstdint>

#include "runner/core/values/rvalue.h"
#include "runner/gfx/state/view_matrices.h"

class CBackground;
struct CLayer;
struct CLayerBackgroundElement;
struct CLayerTilemapElement;
struct CLayerSpriteElement;
struct CLayerTileElement;
struct CLayerTextElement;
struct CLayerSequenceElement;

// Draws the room once for the current target, viewport and camera, culling against the bounds.
void Room_DrawView(const ViewBounds& bounds);
// The layers from the deepest to the nearest with their elements.
void Layer_DrawAll(const ViewBounds& bounds);
// One draw-family event for every instance that has it, layer by layer.
void Draw_DispatchEvent(const ViewBounds& bounds, int32_t type, int32_t subtype);
// Whether the dispatch of that event would run anything: an instance's event, a layer's script
// or an effect's hook.
bool Draw_EventRuns(int32_t type, int32_t subtype);
// The Pre-Draw dispatch; true when it cleared the back buffer for the first qualifying instance.
bool Draw_DispatchPreDraw(const ViewBounds& bounds, int32_t type, int32_t subtype,
                          bool clearWanted);
// A layer's begin or end script, with the event variables naming the layer meanwhile.
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype);
// The layer effect's method (layer_begin, layer_end) when the layer has an enabled effect.
void Layer_EffectHook(CLayer* layer, const char* name, int32_t type, int32_t subtype);
// shader_set and shader_reset unless the shader is -1.
void Layer_SetShader(int32_t shader);
void Layer_ResetShader(int32_t shader);
// A background; without a sprite it covers the whole target in its colour and alpha.
void Layer_DrawBackground(const CLayer* layer, CLayerBackgroundElement* element);
// A sprite element at its position plus the layer's offsets.
void Layer_DrawSprite(const CLayer* layer, const CLayerSpriteElement* element);
// A tile element: part of a sprite frame, when its box meets the view bounds.
void Layer_DrawTile(const CLayer* layer, const CLayerTileElement* element);
// A sequence element: brought up to date for drawing, then its tracks beside their nodes.
void Layer_DrawSequence(const CLayer* layer, CLayerSequenceElement* element);
// A text item in its own transform; the layer's offsets do not move it.
void Layer_DrawText(const CLayer* layer, const CLayerTextElement* element);
// The whole tilemap with its origin at (x, y) and depth; with a layer the element's position
// plus the layer's offsets and the current drawing depth are used instead.
void Layer_DrawTilemap(const CLayer* layer, CLayerTilemapElement* map, float x, float y, float z);
// One cell of a tileset at (x, y) in the draw colour and alpha.
void Tile_DrawSingle(const CBackground* tileset, uint32_t cell, int32_t frame, float x, float y,
                     float depth);
