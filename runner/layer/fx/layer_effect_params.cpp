// Decoding a layer's effect properties: reals, "#RRGGBBAA" colours as four values and resource
// names, grouped into parameters by name; image files are left out.
#include "runner/layer/fx/layer_effect_params.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/string_number.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/loader/image_view.h"

namespace {

// Turns the flat property records of a layer's effect into a self-contained parameter block.
// Records are first read and filtered, then the distinct names are counted, then runs of records
// sharing a name offset are gathered into temporary parameters, and last everything is copied into
// the block. Names are compared by their offset in the image, not by their text. Until the final
// copy, names and texts still refer to the image, so it must stay loaded throughout the read.
enum PropertyType : int32_t { PROPERTY_REAL = 0, PROPERTY_COLOUR = 1, PROPERTY_RESOURCE = 2 };

// The limit includes the "0x" prefix, leaving room for 13 digits, of which the cast to 32 bits
// keeps the lowest eight.
constexpr size_t kColourTextMax = 15;

struct Property {
    int32_t type;
    uint32_t name;
    const char* value;
    bool accepted;
};

struct Param {
    uint32_t name;
    int32_t kind;
    std::vector<float> numbers;
    std::vector<const char*> texts;
};

void AppendValues(Param& param, const Property& p) {
    if (param.kind == LAYER_EFFECT_TEXT) {
        // Only the pointer into the image is kept; the text is duplicated when the block is
        // filled.
        param.texts.push_back(p.value);
        return;
    }
    if (p.type != PROPERTY_COLOUR) {
        double number = 0.0;
        String_ReadReal(p.value, &number);
        param.numbers.push_back(static_cast<float>(number));
        return;
    }
    // Stays 0 for a text without a leading '#', which then adds four zeros.
    uint32_t colour = 0;
    if (p.value[0] == '#') {
        std::string hex = std::string("0x") + (p.value + 1);
        if (hex.size() > kColourTextMax) hex.resize(kColourTextMax);
        int64_t read = 0;
        String_ReadInt64(hex.c_str(), &read);
        colour = static_cast<uint32_t>(read);
    }
    // The lowest byte comes first, so the text's last digit pair is the first value: "#11223344"
    // adds 0x44, 0x33, 0x22 and 0x11, each divided by 255.
    for (int32_t shift = 0; shift < 32; shift += 8)
        param.numbers.push_back(static_cast<float>((colour >> shift) & 0xFF) / 255.0f);
}

} // namespace

LayerEffectParams* LayerEffectParams_Read(const CImageView& r, uint32_t typeOffset,
                                          uint32_t propertiesAt, int32_t count) {
    std::vector<Property> properties;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t at = propertiesAt + 12 * uint32_t(i);
        Property p{r.I32(at), r.U32(at + 4), nullptr, false};
        // The returned text is dropped; the call is made for its check of the name offset.
        r.Text(p.name, "an effect property's name");
        const uint32_t value = r.U32(at + 8);
        p.value = value ? r.Text(value, "an effect property's value") : nullptr;
        // A zero value offset leaves the property without a value and rejects it. The suffixes
        // match anywhere in the text and in lower case only.
        p.accepted = p.value && !std::strstr(p.value, ".png") && !std::strstr(p.value, ".jpg");
        properties.push_back(p);
    }
    // A name counts at its first appearance, and only if that property is accepted. The result
    // caps how many parameters the next loop may start.
    size_t paramCount = 0;
    for (size_t i = 0; i < properties.size(); ++i) {
        bool earlier = false;
        for (size_t j = 0; j < i && !earlier; ++j)
            earlier = properties[j].name == properties[i].name;
        if (properties[i].accepted && !earlier) ++paramCount;
    }

    std::vector<Param> params;
    uint32_t previous = 0;
    for (const Property& p : properties) {
        if (!p.accepted) continue;
        // The first accepted property starts a parameter, whatever its name's offset.
        if (params.empty() || p.name != previous) {
            // A name met again after another one would make a parameter beyond the count.
            if (params.size() == paramCount) continue;
            params.push_back({p.name,
                              p.type == PROPERTY_RESOURCE ? LAYER_EFFECT_TEXT : LAYER_EFFECT_FLOAT,
                              {},
                              {}});
            previous = p.name;
        }
        Param& param = params.back();
        // A parameter's kind is fixed by its first property, since its values form one array of
        // either floats or strings. Later properties of the other kind are skipped.
        if ((param.kind == LAYER_EFFECT_TEXT) != (p.type == PROPERTY_RESOURCE)) continue;
        AppendValues(param, p);
    }

    // Every text is checked before the block is made: a failed check leaves nothing behind.
    const char* effectType = r.Text(typeOffset, "an effect type name");
    auto* block = new LayerEffectParams;
    block->effectType = String_Duplicate(effectType);
    block->count = int32_t(params.size());
    block->params = new LayerEffectParam[params.size()];
    for (size_t i = 0; i < params.size(); ++i) {
        LayerEffectParam& to = block->params[i];
        const Param& from = params[i];
        to.name = String_Duplicate(r.Text(from.name, "an effect property's name"));
        to.valueKind = from.kind;
        if (from.kind == LAYER_EFFECT_TEXT) {
            to.valueCount = int32_t(from.texts.size());
            auto** texts = static_cast<char**>(MM_ALLOC(from.texts.size() * sizeof(char*), true));
            for (size_t v = 0; v < from.texts.size(); ++v)
                texts[v] = String_Duplicate(from.texts[v]);
            to.values = texts;
        } else {
            to.valueCount = int32_t(from.numbers.size());
            to.values = MM_ALLOC(from.numbers.size() * sizeof(float), false);
            if (to.values) std::memcpy(to.values, from.numbers.data(), from.numbers.size() * 4);
        }
    }
    block->singleLayer = true;
    return block;
}
