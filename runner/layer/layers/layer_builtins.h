// The layer built-in functions, their shared conventions (the target room, a layer given by
// name or id, an element by id) and the forced draw depth.
#pragma once

#include <cstdint>

class CRoom;
struct CLayer;
struct CLayerElement;
struct RValue;

constexpr uint32_t REF_TYPE_LAYER = 0x08000006;
constexpr uint32_t REF_TYPE_TILEMAP = 0x0100000C;
constexpr uint32_t REF_TYPE_INSTANCE = 0x04000001;

// layer_force_draw_depth's state.
extern bool g_LayerForceDrawDepth;
extern float g_LayerForcedDepth;

// Registers every layer built-in (InitLFCFunctions).
void Layer_RegisterBuiltins();

// Argument i as a layer: a string by name, else an id (a layer ref or a number).
CLayer* Layer_GetFromArg(CRoom* room, RValue* args, int32_t i);
// Argument i as an element id, then the element when it is of the kind.
CLayerElement* Layer_GetElementArg(CRoom* room, RValue* args, int32_t i, int32_t kind);
// The script error "<name>() - wrong number of arguments".
void Layer_WrongCount(const char* name);
// The result becomes a ref of the tag holding the index.
void Layer_SetRef(RValue* result, uint32_t tag, int32_t index);
