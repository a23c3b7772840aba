// The rows of the layer built-ins by family, in registration order, and the handlers of the
// general family that live beside the instance functions.
#pragma once

#include <cstdint>

#include "runner/code/builtins/builtin_registry.h"

class VVObjectBase;
struct RValue;

extern const BuiltinFunction g_LayerGeneralRows[];
extern const int32_t g_LayerGeneralRowCount;
// instance_activate_layer, instance_deactivate_layer.
extern const BuiltinFunction g_LayerActivationRows[];
extern const int32_t g_LayerActivationRowCount;
// The tilemap, tile-cell and tilemap-drawing functions.
extern const BuiltinFunction g_TilemapRows[];
extern const int32_t g_TilemapRowCount;
// layer_instance_get_instance.
extern const BuiltinFunction g_LayerInstanceRows[];
extern const int32_t g_LayerInstanceRowCount;

void F_layer_destroy_instances(RValue* result, VVObjectBase* self, VVObjectBase* other,
                               int32_t argc, RValue* args);
void F_layer_add_instance(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                          RValue* args);
void F_layer_has_instance(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                          RValue* args);
