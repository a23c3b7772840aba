// The element built-ins of background, sprite, text and tile elements: their registrars and the
// steps they share (count test and initial result, finding an element of a kind, the name and
// id searches of a layer's list).
#pragma once

#include <cstdint>

struct CLayerElement;
struct RValue;

void LayerBackground_RegisterBuiltins();
void LayerSprite_RegisterBuiltins();
void LayerTile_RegisterBuiltins();
void LayerText_RegisterBuiltins();
void LayerSequence_RegisterBuiltins();

// The result `countResult`, the count test (raising "<name>() - wrong number of arguments"),
// then the result `initial`; false after a wrong count.
bool ElementBuiltin_Start(RValue* result, int32_t argc, int32_t wanted, const char* name,
                          double countResult, double initial);
// The element of argument 0 in the target room when it is of the kind; null otherwise.
CLayerElement* ElementBuiltin_Find(RValue* args, int32_t kind);
// Removes the element of argument 0's id whatever its kind, and a dynamic layer it empties.
void ElementBuiltin_Destroy(RValue* result, int32_t argc, RValue* args, const char* name);
// Argument 0 as a layer, argument 1 as an element id: 1 when the first element of the layer's
// list with that id is of the kind, 0 otherwise or without the layer.
double ElementBuiltin_Exists(RValue* args, int32_t kind);
// Argument 0 as a layer, argument 1 as a name: the id of the first named element of the layer
// whose name matches ignoring ASCII case when it is of the kind, -1 otherwise.
double ElementBuiltin_FindByName(RValue* args, int32_t kind);
// The result becomes the 32-bit colour read as an unsigned number.
void ElementBuiltin_SetColour(RValue* result, int32_t colour);
