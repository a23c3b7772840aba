// room_get_info: a room definition as a tree of structs and arrays: its settings, views, layers
// with their elements and tile cells, and its instance records.
#include "runner/lib/game/room_info_builtins.h"

#include <cstring>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/method.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"

namespace {

// Builds the result of room_get_info from nested value slots. F_room_get_info resolves the room
// and its flags, then the functions ending in Struct each turn a slot into a struct and fill it,
// while those ending in Keys add the keys of one element kind to a struct that already exists.
// Lists are first gathered in a vector of held values, then copied into a script array and
// attached under a key. The tags here mark what kind of thing an index refers to when Tagged joins
// the two.
constexpr uint32_t kObjectTag = 0x01000000;
constexpr uint32_t kSpriteTag = 0x01000001;
constexpr uint32_t kFontTag = 0x01000006;
constexpr uint32_t kShaderTag = 0x01000008;
constexpr uint32_t kSequenceTag = 0x01000009;
constexpr uint32_t kTilesetTag = 0x0100000D;
constexpr uint32_t kInstanceTag = 0x04000001;
constexpr uint32_t kParticleSystemInstanceTag = 0x04000004;
// Added to a code unit's index to form a script index, so unit 12 is given out as 100012.
constexpr int32_t kScriptBase = 100000;

// All sections start switched on, so an omitted argument keeps its section. The flags nest:
// elements has an effect only while layers is on, and tiles only while both of those are.
struct InfoFlags {
    bool views = true;
    bool instances = true;
    bool layers = true;
    bool elements = true;
    bool tiles = true;
};

// Puts the tag in the upper 32 bits and the index in the lower 32. The cast to uint32_t keeps a
// negative index from spreading its sign over the tag: sprite 5 gives 0x0100000100000005, and
// sprite -1 gives 0x01000001FFFFFFFF.
int64_t Tagged(uint32_t tag, int32_t index) {
    return int64_t((uint64_t{tag} << 32) | uint32_t(index));
}

// A new struct in the value.
VVObjectBase* NewStruct(RValue* value) {
    // The struct must exist in the value before it is initialised. The returned pointer is for
    // adding keys, while callers pass on the value itself.
    VVObjectBase* s = Struct_CreateValue(value);
    Struct_InitObject(value);
    return s;
}

// The held values as a new array in the value.
void ArrayOf(RValue* value, std::vector<CHeldValue>& items) {
    // The array gets its full length up front and is then filled by position, so an empty vector
    // still yields an array, of length 0.
    RValueArray* array = ArrayResult_Make(value, int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        ArrayResult_Store(array, int32_t(i), items[i].Get());
}

// The function index of a method value, else -1.
int32_t FunctionIndexOf(const RValue& value) {
    // The order matters: pObj is a valid member to read only for an object value, and its kind
    // only when it is not null. The cast below relies on all three tests.
    if (value.Kind() != VALUE_OBJECT || !value.pObj || value.pObj->kind != OBJECT_KIND_SCRIPTREF)
        return -1;
    return Method_GetFunctionIndex(static_cast<const CScriptRef*>(value.pObj));
}

// The code unit at a position of the code table as a script index, -1 for none.
int32_t CodeIndex(int32_t position) {
    // A negative position means no code and never reaches Code_Get. The number given out comes
    // from the unit's own index, not from the position passed in.
    const CCode* code = position < 0 ? nullptr : Code_Get(position);
    return code ? kScriptBase + code->index : -1;
}

void ViewStruct(const CView& v, RValue* out) {
    VVObjectBase* s = NewStruct(out);
    s->AddBool("visible", v.visible, 0);
    s->AddReal("xview", v.viewX, 0);
    s->AddReal("yview", v.viewY, 0);
    s->AddReal("wview", v.viewWidth, 0);
    s->AddReal("hview", v.viewHeight, 0);
    s->AddInt("xport", v.portX, 0);
    s->AddInt("yport", v.portY, 0);
    s->AddInt("wport", v.portWidth, 0);
    s->AddInt("hport", v.portHeight, 0);
    s->AddInt("hborder", v.hBorder, 0);
    s->AddInt("vborder", v.vBorder, 0);
    s->AddInt("hspeed", v.hSpeed, 0);
    s->AddInt("vspeed", v.vSpeed, 0);
    // The one field holds either an object index or an instance id, told apart by size: 42 gets
    // the object tag and 100005 the instance tag. A negative value also falls on the object side.
    s->AddInt64("object", Tagged(v.object < 100000 ? kObjectTag : kInstanceTag, v.object), 0);
    s->AddInt("cameraID", v.cameraId, 0);
}

// Converts entry i of a parameter's value array. The array's layout depends on valueKind:
// four-byte words for the float, int and byte kinds, and string pointers for text. The caller must
// keep i below valueCount and have a non-null values pointer.
void EffectValue(const LayerEffectParam& p, int32_t i, RValue* out) {
    const auto* words = static_cast<const float*>(p.values);
    // The fields of the value are written directly here, so the flags have to be cleared by hand
    // as well.
    out->flags = 0;
    switch (p.valueKind) {
    case LAYER_EFFECT_FLOAT:
        out->val = words[i];
        out->kind = VALUE_REAL;
        break;
    case LAYER_EFFECT_INT: {
        int32_t n = 0;
        // Copies the raw bits of the word. Reading it as a float and converting would give a
        // different number.
        std::memcpy(&n, words + i, 4);
        out->v64 = n;
        out->kind = VALUE_INT32;
        break;
    }
    case LAYER_EFFECT_BYTE: {
        int32_t n = 0;
        // The byte kind also takes a whole four-byte word for each entry. Any nonzero word becomes
        // 1.0, since a bool value carries its state in the real member.
        std::memcpy(&n, words + i, 4);
        out->val = n != 0 ? 1.0 : 0.0;
        out->kind = VALUE_BOOL;
        break;
    }
    case LAYER_EFFECT_TEXT:
        // The index steps over pointers here, not over four-byte words, so the array needs its own
        // cast.
        RValue_SetString(out, static_cast<char* const*>(p.values)[i]);
        break;
    // An unknown kind gives a real 0, so the entry still holds a defined value.
    default:
        out->val = 0;
        out->kind = VALUE_REAL;
    }
}

void EffectInfo(const LayerEffectParams& e, RValue* out) {
    VVObjectBase* s = NewStruct(out);
    s->AddString("name", e.effectType ? e.effectType : "", 0);
    s->AddBool("singleLayerOnly", e.singleLayer, 0);
    // One slot for each parameter, sized before the loop so that every struct can be built in
    // place.
    std::vector<CHeldValue> params(size_t(e.count));
    for (int32_t i = 0; i < e.count; ++i) {
        const LayerEffectParam& p = e.params[i];
        VVObjectBase* ps = NewStruct(params[size_t(i)].Get());
        ps->AddString("name", p.name ? p.name : "", 0);
        // A null values pointer gives an empty list whatever valueCount says, which keeps
        // EffectValue from reading through it.
        std::vector<CHeldValue> values(size_t(p.values ? p.valueCount : 0));
        for (size_t v = 0; v < values.size(); ++v)
            EffectValue(p, int32_t(v), values[v].Get());
        CHeldValue list;
        ArrayOf(list.Get(), values);
        ps->AddRValue("values", list.Get(), 0);
    }
    CHeldValue list;
    ArrayOf(list.Get(), params);
    s->AddRValue("effectParams", list.Get(), 0);
}

// The tilemap's cells as int64 values, decoded when they still lie encoded in the data file.
void TileData(const CLayerTilemapElement& t, RValue* out) {
    // The width is widened first so that the product is formed in 64 bits. A map of 20 by 15 gives
    // 300 cells, and a width or height of zero or less gives an empty array.
    const int64_t count = t.width > 0 && t.height > 0 ? int64_t{t.width} * t.height : 0;
    // Filled with zeros, so a cell that the copy does not write reads as 0.
    std::vector<uint32_t> cells(size_t(count), 0);
    Tilemap_CopyCells(&t, cells.data(), count);
    RValueArray* array = ArrayResult_Make(out, int32_t(count));
    for (int64_t i = 0; i < count; ++i) {
        RValue* cell = array->Item(int32_t(i));
        // The cells are unsigned, so one with its top bit set stays positive when widened:
        // 0x80000001 becomes 2147483649.
        cell->v64 = cells[size_t(i)];
        cell->kind = VALUE_INT64;
    }
}

// Works on the struct that ElementStruct has begun, which already holds id and type. The visible
// key is the background's own flag, separate from the layer's key of the same name.
void BackgroundKeys(VVObjectBase* s, const LayerBackground& b) {
    s->AddBool("visible", b.visible, 0);
    s->AddInt64("sprite_index", Tagged(kSpriteTag, b.sprite), 0);
    s->AddBool("htiled", b.htiled, 0);
    s->AddBool("vtiled", b.vtiled, 0);
    s->AddReal("xscale", b.xscale, 0);
    s->AddReal("yscale", b.yscale, 0);
    s->AddBool("stretch", b.stretch, 0);
    s->AddInt("blendColour", b.blend, 0);
    s->AddReal("blendAlpha", b.alpha, 0);
    s->AddReal("image_index", b.index, 0);
    s->AddReal("image_speed", b.speed, 0);
    s->AddInt("speed_type", b.speedType, 0);
}

void SpriteKeys(VVObjectBase* s, const CLayerSpriteElement& e) {
    s->AddInt64("sprite_index", Tagged(kSpriteTag, e.sprite), 0);
    s->AddReal("image_index", e.index, 0);
    s->AddReal("image_speed", e.speed, 0);
    s->AddInt("speed_type", e.speedType, 0);
    s->AddReal("image_xscale", e.xscale, 0);
    s->AddReal("image_yscale", e.yscale, 0);
    s->AddReal("image_angle", e.angle, 0);
    s->AddInt("image_blend", e.blend, 0);
    s->AddReal("image_alpha", e.alpha, 0);
    s->AddReal("x", e.x, 0);
    s->AddReal("y", e.y, 0);
}

void TilemapKeys(VVObjectBase* s, const CLayerTilemapElement& e, bool tiles) {
    s->AddReal("x", e.x, 0);
    s->AddReal("y", e.y, 0);
    s->AddInt("width", e.width, 0);
    s->AddInt("height", e.height, 0);
    // The mask goes out as a signed 32-bit number, so one that uses the top bit shows up as
    // negative.
    s->AddInt("data_mask", int32_t(e.mask), 0);
    s->AddInt64("tileset_index", Tagged(kTilesetTag, e.tileset), 0);
    // With tiles off the key is absent, not an empty array. This also saves the decoding and one
    // script value for each cell, the largest part of the work on a big map.
    if (!tiles) return;
    CHeldValue data;
    TileData(e, data.Get());
    s->AddRValue("tiles", data.Get(), 0);
}

void ParticleKeys(VVObjectBase* s, const CLayerParticleElement& e) {
    s->AddReal("x", e.x, 0);
    s->AddReal("y", e.y, 0);
    // The id names a running particle system, hence the instance tag and not an asset tag.
    s->AddInt64("ps", Tagged(kParticleSystemInstanceTag, e.systemId), 0);
    s->AddReal("xscale", e.xscale, 0);
    s->AddReal("yscale", e.yscale, 0);
    s->AddReal("angle", e.angle, 0);
    s->AddInt("blend", e.blend, 0);
    s->AddReal("alpha", e.alpha, 0);
}

// Each tile of this kind is an element with its own struct, unlike a tilemap, whose cells share
// one struct and one array.
void TileKeys(VVObjectBase* s, const CLayerTileElement& e) {
    s->AddBool("visible", e.visible, 0);
    s->AddInt64("sprite_index", Tagged(kSpriteTag, e.sprite), 0);
    s->AddReal("x", e.x, 0);
    s->AddReal("y", e.y, 0);
    s->AddInt("width", e.width, 0);
    s->AddInt("height", e.height, 0);
    s->AddReal("image_xscale", e.xscale, 0);
    s->AddReal("image_yscale", e.yscale, 0);
    s->AddReal("image_angle", e.reserved, 0);
    s->AddInt("image_blend", e.blend, 0);
    s->AddReal("image_alpha", e.alpha, 0);
    s->AddInt("xo", e.left, 0);
    s->AddInt("yo", e.top, 0);
}

void SequenceKeys(VVObjectBase* s, const CLayerSequenceElement& e) {
    s->AddInt64("seq_id", Tagged(kSequenceTag, e.sequence), 0);
    s->AddReal("image_speed", e.speedScale, 0);
    // The key is spelled speedType here but speed_type for backgrounds and sprites. Scripts find
    // keys by exact name, so neither spelling can be changed freely.
    s->AddInt("speedType", int32_t(e.unread), 0);
    s->AddReal("image_xscale", e.xscale, 0);
    s->AddReal("image_yscale", e.yscale, 0);
    s->AddReal("image_angle", e.angle, 0);
    s->AddInt("image_blend", e.blend, 0);
    s->AddReal("image_alpha", e.alpha, 0);
    s->AddReal("x", e.x, 0);
    s->AddReal("y", e.y, 0);
    s->AddReal("head_position", e.headPosition, 0);
}

// The scale, angle, blend and alpha keys have no image_ prefix here, as with particles and unlike
// sprites, tiles and sequences.
void TextKeys(VVObjectBase* s, const CLayerTextElement& e) {
    s->AddReal("x", e.x, 0);
    s->AddReal("y", e.y, 0);
    s->AddInt64("font_index", Tagged(kFontTag, e.font), 0);
    s->AddReal("xscale", e.xscale, 0);
    s->AddReal("yscale", e.yscale, 0);
    s->AddReal("angle", e.angle, 0);
    s->AddInt("blend", e.blend, 0);
    s->AddReal("alpha", e.alpha, 0);
    s->AddReal("xorigin", e.xorigin, 0);
    s->AddReal("yorigin", e.yorigin, 0);
    s->AddString("text", e.text ? e.text : "", 0);
    // Both alignments are packed in one number, the horizontal one in the lowest byte and the
    // vertical one in the next: 0x0201 gives h_align 1 and v_align 2.
    s->AddInt("h_align", e.alignment & 0xFF, 0);
    s->AddInt("v_align", (e.alignment >> 8) & 0xFF, 0);
    s->AddReal("char_spacing", e.charSpacing, 0);
    s->AddReal("line_spacing", e.lineSpacing, 0);
    s->AddReal("frame_width", e.frameWidth, 0);
    s->AddReal("frame_height", e.frameHeight, 0);
    s->AddBool("wrap", e.wrap, 0);
}

void ElementStruct(const CLayerElement* e, bool tiles, RValue* out) {
    VVObjectBase* s = NewStruct(out);
    // An element without a name has no name key at all, whereas a layer without one gets an empty
    // string.
    if (e->name) s->AddString("name", e->name, 0);
    s->AddInt("id", e->id, 0);
    s->AddInt("type", e->kind, 0);
    // The kind decides which class the element is cast to, so each case must match the class that
    // is created with that kind. A kind not listed keeps just the common keys.
    switch (e->kind) {
    case LAYER_ELEMENT_BACKGROUND:
        // A background element may have no background data. It then stays in the list with the
        // common keys alone.
        if (const LayerBackground* b = static_cast<const CLayerBackgroundElement*>(e)->background)
            BackgroundKeys(s, *b);
        break;
    case LAYER_ELEMENT_INSTANCE:
        s->AddInt64("inst_id",
                    Tagged(kInstanceTag, static_cast<const CLayerInstanceElement*>(e)->instanceId),
                    0);
        break;
    case LAYER_ELEMENT_SPRITE:
        SpriteKeys(s, *static_cast<const CLayerSpriteElement*>(e));
        break;
    case LAYER_ELEMENT_TILEMAP:
        TilemapKeys(s, *static_cast<const CLayerTilemapElement*>(e), tiles);
        break;
    case LAYER_ELEMENT_PARTICLE:
        ParticleKeys(s, *static_cast<const CLayerParticleElement*>(e));
        break;
    case LAYER_ELEMENT_TILE:
        TileKeys(s, *static_cast<const CLayerTileElement*>(e));
        break;
    case LAYER_ELEMENT_SEQUENCE:
        SequenceKeys(s, *static_cast<const CLayerSequenceElement*>(e));
        break;
    case LAYER_ELEMENT_TEXT:
        TextKeys(s, *static_cast<const CLayerTextElement*>(e));
        break;
    default:
        break;
    }
}

void LayerStruct(const CLayer* layer, const InfoFlags& flags, RValue* out) {
    VVObjectBase* s = NewStruct(out);
    s->AddInt("id", layer->id, 0);
    s->AddString("name", layer->name ? layer->name : "", 0);
    s->AddInt("depth", layer->depth, 0);
    s->AddReal("xoffset", layer->x, 0);
    s->AddReal("yoffset", layer->y, 0);
    s->AddReal("hspeed", layer->hspeed, 0);
    s->AddReal("vspeed", layer->vspeed, 0);
    s->AddBool("visible", layer->visible, 0);
    // The three script keys hold a function index, or -1 when the layer's value is not a method.
    s->AddInt("beginScript", FunctionIndexOf(layer->scriptBegin), 0);
    s->AddInt("endScript", FunctionIndexOf(layer->scriptEnd), 0);
    s->AddInt("effect", FunctionIndexOf(layer->effect), 0);
    s->AddBool("effectEnabled", layer->effectEnabled, 0);
    s->AddBool("effectToBeEnabled", layer->effectEnabledNext, 0);
    s->AddInt64("shaderID", Tagged(kShaderTag, layer->shader), 0);
    // Every layer of the data file names an effect type; an empty one describes no effect.
    if (layer->effectParams && layer->effectParams->effectType &&
        layer->effectParams->effectType[0] != '\0') {
        CHeldValue info;
        EffectInfo(*layer->effectParams, info.Get());
        s->AddRValue("effectInfo", info.Get(), 0);
    }
    // Leaving here omits the elements key. Keys that do not depend on this flag have to be added
    // above this line.
    if (!flags.elements) return;
    // The vector is sized from the list's stored count, and the loop stops at whichever ends
    // first, the links or the slots. A count that disagrees with the links therefore cannot cause
    // a write past the vector.
    std::vector<CHeldValue> elements(size_t(layer->elements.count));
    size_t i = 0;
    for (const CLayerElement* e = layer->elements.first; e && i < elements.size(); e = e->next)
        ElementStruct(e, flags.tiles, elements[i++].Get());
    CHeldValue list;
    ArrayOf(list.Get(), elements);
    s->AddRValue("elements", list.Get(), 0);
}

void InstanceStruct(const RoomInstanceRecord& r, RValue* out) {
    VVObjectBase* s = NewStruct(out);
    s->AddInt("x", r.x, 0);
    s->AddInt("y", r.y, 0);
    // Despite its key, object_index holds the object's name as a string and not a number.
    s->AddString("object_index", Object_GetName(r.objectIndex), 0);
    s->AddInt64("id", Tagged(kInstanceTag, r.id), 0);
    // The record stores positions in the code table, which CodeIndex turns into script indexes, or
    // -1 where there is no code.
    s->AddInt("creation_code", CodeIndex(r.creationCode), 0);
    s->AddInt("pre_creation_code", CodeIndex(r.preCreateCode), 0);
    s->AddReal("xscale", r.xScale, 0);
    s->AddReal("yscale", r.yScale, 0);
    s->AddReal("image_speed", r.imageSpeed, 0);
    s->AddInt("image_index", r.imageIndex, 0);
    s->AddInt("colour", int32_t(r.colour), 0);
    s->AddReal("angle", r.angle, 0);
}

void AddList(VVObjectBase* s, const char* key, std::vector<CHeldValue>& items) {
    CHeldValue list;
    ArrayOf(list.Get(), items);
    s->AddRValue(key, list.Get(), 0);
}

void F_room_get_info(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const int32_t index =
        Arg_GetHandle(args, 0, GLOBAL_REF_ROOM, Room_Number(), nullptr, false, false);
    InfoFlags flags;
    // Maps argument position to flag, so the order of this array is the order scripts must use.
    // With arguments (room, false, true) views is switched off, instances stays on, and the three
    // flags not given keep their default of true.
    bool* order[] = {&flags.views, &flags.instances, &flags.layers, &flags.elements, &flags.tiles};
    // Argument 0 is the room, hence the shift by one. Arguments after the fifth flag are ignored,
    // which also keeps the index inside the array.
    for (int32_t i = 1; i < argc && i <= 5; ++i)
        *order[i - 1] = Arg_GetBool(args, i);
    const CRoom* room = Room_Data(index);
    // Without room data no struct is made and the result is left as it was on entry.
    if (!room) return;
    VVObjectBase* s = NewStruct(result);
    s->AddInt("width", room->width, 0);
    s->AddInt("height", room->height, 0);
    s->AddBool("persistent", room->persistent, 0);
    s->AddInt("colour", int32_t(room->colour), 0);
    // The room holds a pointer to its code unit, so no table lookup is needed, but the number is
    // formed as in CodeIndex.
    s->AddInt("creationCode", room->creationCode ? kScriptBase + room->creationCode->index : -1, 0);
    s->AddBool("physicsWorld", room->physicsEnabled, 0);
    s->AddInt("physicsGravityX", room->gravityX, 0);
    s->AddInt("physicsGravityY", room->gravityY, 0);
    s->AddReal("physicsPixToMeters", room->pixelsToMetres, 0);
    s->AddBool("enableViews", room->viewsEnabled, 0);
    s->AddBool("clearDisplayBuffer", room->clearDisplayBuffer, 0);
    s->AddBool("clearViewportBackground", room->drawBackgroundColour, 0);
    if (flags.views) {
        // All view slots are listed, including those not visible, so a position in the array is
        // the view's number.
        std::vector<CHeldValue> views(ROOM_VIEW_COUNT);
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
            ViewStruct(room->views[v], views[size_t(v)].Get());
        AddList(s, "views", views);
    }
    if (flags.layers) {
        // The same double bound as for a layer's elements: the loop ends with the links or with
        // the slots, whichever comes first.
        std::vector<CHeldValue> layers(size_t(room->layers->list.count));
        size_t i = 0;
        for (const CLayer* layer = room->layers->list.first; layer && i < layers.size();
             layer = layer->next)
            LayerStruct(layer, flags, layers[i++].Get());
        AddList(s, "layers", layers);
    }
    if (flags.instances) {
        std::vector<CHeldValue> records(room->records.size());
        for (size_t i = 0; i < records.size(); ++i)
            InstanceStruct(*room->records[i], records[i].Get());
        AddList(s, "instances", records);
    }
}

// The count is -1 because the flags after the room are optional.
const BuiltinFunction kRows[] = {
    {"room_get_info", Builtin_Fixed<1, F_room_get_info>, -1},
};

} // namespace

void RoomInfo_AddRows() {
    Function_AddRows(kRows);
}
