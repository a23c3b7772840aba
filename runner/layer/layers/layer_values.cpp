// A layer's script and effect values, stored so that objects among them stay alive through the
// layer's proxy; what a layer owns and frees; its effect settings.
#include <cstring>

#include "runner/core/gc/gc_owner_stack.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_gc_proxy.h"
#include "runner/layer/layers/layer_values.h"
#include "runner/layer/layers/script_ref_validate.h"
#include "runner/run/loader/loader_state.h"

namespace {

// Replaces a stored value. The proxy is made on the first object value and then kept; it is pushed
// as owner around the free and the copy, and the pop must match that push. The old value is freed
// first, so `value` must not be the field itself.
void Store(CLayer* layer, RValue* field, const RValue* value) {
    if (value->Kind() == VALUE_OBJECT && !layer->proxy) layer->proxy = new Layer_GCProxy(layer);
    GCOwner_Push(layer->proxy);
    RValue_Free(field);
    RValue_CopyInto(field, value);
    GCOwner_Pop(1);
}

// An object counts only if it is a script reference. Otherwise the number decides: 0 is a valid
// script index, -1 means none.
bool HasScript(const RValue& value) {
    if (value.Kind() == VALUE_OBJECT)
        return value.pObj && value.pObj->kind == OBJECT_KIND_SCRIPTREF;
    return RValue_ToInt32(&value) >= 0;
}

// Text values are stored as an array of pointers, hence the pointer size; kinds not listed take 4
// bytes each.
int32_t ValueBytes(int32_t kind) {
    switch (kind) {
    case LAYER_EFFECT_BYTE:
        return 1;
    case LAYER_EFFECT_TEXT:
        return sizeof(char*);
    default:
        return 4;
    }
}

} // namespace

void CLayer::SetBeginScript(const RValue* value) {
    // A value that fails validation leaves the previous script in place.
    if (ScriptRef_Validate(value, "layer_script_begin")) Store(this, &scriptBegin, value);
}

void CLayer::SetEndScript(const RValue* value) {
    if (ScriptRef_Validate(value, "layer_script_end")) Store(this, &scriptEnd, value);
}

void Layer_SetEffect(CLayer* layer, const RValue* value) {
    Store(layer, &layer->effect, value);
}

bool CLayer::HasBeginScript() const {
    return HasScript(scriptBegin);
}

bool CLayer::HasEndScript() const {
    return HasScript(scriptEnd);
}

// Frees the name, effect parameters and proxy, and nulls each so that a second call finds nothing
// to free. The script and effect values are not released here; LayerPool_Release does that for
// pooled layers, passing false because their memory belongs to a block.
void CLayer::Free(bool destroy) {
    // A name lying in the loaded data file is not the layer's to free.
    if (!Wad_Contains(name)) MM_FREE(const_cast<char*>(name));
    name = nullptr;
    LayerEffectParams_Free(effectParams);
    effectParams = nullptr;
    if (proxy) {
        Layer_ReleaseProxy(proxy);
        proxy = nullptr;
    }
    if (destroy) delete this;
}

// Works from the inside out: the strings of a text parameter go before the array that points to
// them, and that array before the parameter list.
void LayerEffectParams_Free(LayerEffectParams* params) {
    if (!params) return;
    for (int32_t i = 0; i < params->count; ++i) {
        LayerEffectParam& p = params->params[i];
        MM_FREE(p.name);
        if (p.valueKind == LAYER_EFFECT_TEXT)
            for (int32_t v = 0; v < p.valueCount; ++v)
                MM_FREE(static_cast<char**>(p.values)[v]);
        MM_FREE(p.values);
    }
    // Matches LayerEffectParams_Copy: the list comes from new[], the struct from new, and strings
    // and value arrays from the memory manager.
    delete[] params->params;
    MM_FREE(params->effectType);
    delete params;
}

// Makes a deep copy that shares no memory with the source, so each can be passed to
// LayerEffectParams_Free on its own.
LayerEffectParams* LayerEffectParams_Copy(const LayerEffectParams* params) {
    if (!params) return nullptr;
    auto* copy = new LayerEffectParams;
    copy->effectType = String_Duplicate(params->effectType);
    copy->count = params->count;
    copy->singleLayer = params->singleLayer;
    copy->params = new LayerEffectParam[size_t(params->count)];
    for (int32_t i = 0; i < params->count; ++i) {
        const LayerEffectParam& from = params->params[i];
        LayerEffectParam& to = copy->params[i];
        to.name = String_Duplicate(from.name);
        to.valueKind = from.valueKind;
        to.valueCount = from.valueCount;
        // Three text values take 3 * 8 = 24 bytes with 8-byte pointers; three byte values take 3.
        const size_t bytes = size_t(from.valueCount) * size_t(ValueBytes(from.valueKind));
        // With no values nothing is allocated, and `values` keeps its initial state.
        if (bytes == 0) continue;
        to.values = MM_ALLOC(bytes, false);
        // Each string is duplicated; copying only the pointers would have both copies free the
        // same strings.
        if (from.valueKind == LAYER_EFFECT_TEXT) {
            for (int32_t v = 0; v < from.valueCount; ++v)
                static_cast<char**>(to.values)[v] =
                    String_Duplicate(static_cast<char**>(from.values)[v]);
        } else {
            std::memcpy(to.values, from.values, bytes);
        }
    }
    return copy;
}
