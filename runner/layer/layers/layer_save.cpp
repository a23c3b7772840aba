// A layer's record in a saved game: its own fields, then its background, tilemap, sprite and
// tile groups. Instance elements travel with the instances; other kinds are not saved. A record
// is read whole and checked before anything is made from it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_record.h"
#include "runner/layer/elements/tilemap.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_saved.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/layer/layers/layer_values.h"
#include "runner/run/rooms/room.h"

namespace {

// The smallest record of each element group: backgrounds and tiles 13 values, sprites 10, and
// a tilemap's fields around an empty name and no cells.
constexpr int64_t kBackgroundBytes = 13 * 4;
constexpr int64_t kTilemapBytes = 7 * 4 + 1 + 4;
constexpr int64_t kSpriteBytes = 10 * 4;
constexpr int64_t kTileBytes = 13 * 4;
// The most tilemap cells of 4 bytes that a buffer of at most INT32_MAX bytes can hold.
constexpr int64_t kMostCells = INT32_MAX / 4;

// A tilemap as its record holds it.
struct SavedTilemap {
    int32_t tileset;
    std::string name;
    float x, y;
    int32_t width, height;
    float frame;
    std::vector<uint32_t> cells;
    uint32_t mask;
};

struct SavedSprite {
    int32_t sprite;
    float speed;
    int32_t speedType;
    float xscale, yscale, angle;
    uint32_t blend;
    float alpha, x, y;
};

// A layer record read whole, before any layer or element is made from it.
struct SavedLayer {
    int32_t id;
    std::string name;
    int32_t depth;
    float x, y, hspeed, vspeed;
    bool visible, dynamic;
    int32_t beginScript, endScript, effect, shader;
    std::vector<LayerBackground> backgrounds;
    std::vector<SavedTilemap> tilemaps;
    std::vector<SavedSprite> sprites;
    std::vector<CLayerTileElement> tiles;
};

// A side as saved: a grid with a negative side holds no cells (layer_tilemap_create makes none)
// and is saved with that side 0, since a record with a negative side is refused.
int32_t SavedSide(int32_t side) {
    return side > 0 ? side : 0;
}

// A script value as saved: -1 for a method (or, for the effect, also for undefined).
int32_t SavedValue(const RValue& value, bool undefinedIsNone) {
    if (value.Kind() == VALUE_OBJECT) return -1;
    if (undefinedIsNone && value.Kind() == VALUE_UNDEFINED) return -1;
    return RValue_ToInt32(&value);
}

void WriteBackground(BufferRecordWriter& out, const LayerBackground& b) {
    out.Bool(b.visible);
    out.Bool(b.foreground);
    out.S32(b.sprite);
    out.Bool(b.htiled);
    out.Bool(b.vtiled);
    out.F32(b.xscale);
    out.F32(b.yscale);
    out.Bool(b.stretch);
    out.S32(b.blend);
    out.F32(b.alpha);
    out.F32(b.index);
    out.F32(b.speed);
    out.S32(b.speedType);
}

void WriteTilemap(BufferRecordWriter& out, const CLayerTilemapElement& t) {
    out.S32(t.tileset);
    out.String(t.name);
    out.F32(t.x);
    out.F32(t.y);
    out.S32(SavedSide(t.width));
    out.S32(SavedSide(t.height));
    out.F32(t.frame);
    const int64_t count = int64_t{SavedSide(t.width)} * SavedSide(t.height);
    // Cells still in the data file are encoded: decode a copy, leaving the element as it is.
    std::vector<uint32_t> cells(size_t(count), 0);
    Tilemap_CopyCells(&t, cells.data(), count);
    for (uint32_t cell : cells)
        out.U32(cell);
    out.U32(t.mask);
}

void WriteSprite(BufferRecordWriter& out, const CLayerSpriteElement& s) {
    out.S32(s.sprite);
    out.F32(s.speed);
    out.S32(s.speedType);
    out.F32(s.xscale);
    out.F32(s.yscale);
    out.F32(s.angle);
    out.U32(uint32_t(s.blend));
    out.F32(s.alpha);
    out.F32(s.x);
    out.F32(s.y);
}

void WriteTile(BufferRecordWriter& out, const CLayerTileElement& t) {
    out.Bool(t.visible);
    out.S32(t.sprite);
    out.F32(t.x);
    out.F32(t.y);
    out.S32(t.width);
    out.S32(t.height);
    out.F32(t.xscale);
    out.F32(t.yscale);
    out.F32(t.reserved);
    out.U32(uint32_t(t.blend));
    out.F32(t.alpha);
    out.S32(t.left);
    out.S32(t.top);
}

// Writes the count of the layer's elements of the kind, then each of them in list order.
template <class Element, void (*Write)(BufferRecordWriter&, const Element&)>
void WriteGroup(BufferRecordWriter& out, const CLayer& layer, int32_t kind) {
    int32_t count = 0;
    for (const CLayerElement* e = layer.elements.first; e; e = e->next)
        count += e->kind == kind;
    out.S32(count);
    for (const CLayerElement* e = layer.elements.first; e; e = e->next)
        if (e->kind == kind) Write(out, *static_cast<const Element*>(e));
}

void WriteBackgroundElement(BufferRecordWriter& out, const CLayerBackgroundElement& e) {
    // An element without its record is written with a fresh record's values.
    WriteBackground(out, e.background ? *e.background : LayerBackground{});
}

bool ReadBackgrounds(BufferRecordReader& in, std::vector<LayerBackground>& out) {
    const int32_t count = in.Count(kBackgroundBytes);
    for (int32_t i = 0; i < count && in.Whole(); ++i) {
        LayerBackground b;
        b.visible = in.Bool();
        b.foreground = in.Bool();
        b.sprite = in.S32();
        b.htiled = in.Bool();
        b.vtiled = in.Bool();
        b.xscale = in.F32();
        b.yscale = in.F32();
        b.stretch = in.Bool();
        b.blend = in.S32();
        b.alpha = in.F32();
        b.index = in.F32();
        b.speed = in.F32();
        b.speedType = in.S32();
        out.push_back(b);
    }
    return in.Whole();
}

bool ReadTilemaps(BufferRecordReader& in, const IBuffer* buffer, std::vector<SavedTilemap>& out) {
    const int32_t count = in.Count(kTilemapBytes);
    for (int32_t i = 0; i < count && in.Whole(); ++i) {
        SavedTilemap t;
        t.tileset = in.S32();
        t.name = in.String();
        t.x = in.F32();
        t.y = in.F32();
        t.width = in.S32();
        t.height = in.S32();
        t.frame = in.F32();
        // Below 2^62, so the product cannot overflow; the cells must fit the bytes left before
        // any is read or allocated.
        const int64_t cells = int64_t{t.width} * t.height;
        const int64_t left = int64_t{buffer->size} - buffer->position;
        if (!in.Whole() || t.width < 0 || t.height < 0 || cells > kMostCells || cells * 4 > left) {
            in.Fail();
            break;
        }
        t.cells.resize(size_t(cells));
        for (uint32_t& cell : t.cells)
            cell = in.U32();
        t.mask = in.U32();
        out.push_back(std::move(t));
    }
    return in.Whole();
}

bool ReadSprites(BufferRecordReader& in, std::vector<SavedSprite>& out) {
    const int32_t count = in.Count(kSpriteBytes);
    for (int32_t i = 0; i < count && in.Whole(); ++i) {
        SavedSprite s;
        s.sprite = in.S32();
        s.speed = in.F32();
        s.speedType = in.S32();
        s.xscale = in.F32();
        s.yscale = in.F32();
        s.angle = in.F32();
        s.blend = in.U32();
        s.alpha = in.F32();
        s.x = in.F32();
        s.y = in.F32();
        out.push_back(s);
    }
    return in.Whole();
}

bool ReadTiles(BufferRecordReader& in, std::vector<CLayerTileElement>& out) {
    const int32_t count = in.Count(kTileBytes);
    for (int32_t i = 0; i < count && in.Whole(); ++i) {
        CLayerTileElement t;
        t.visible = in.Bool();
        t.sprite = in.S32();
        t.x = in.F32();
        t.y = in.F32();
        t.width = in.S32();
        t.height = in.S32();
        t.xscale = in.F32();
        t.yscale = in.F32();
        t.reserved = in.F32();
        t.blend = int32_t(in.U32());
        t.alpha = in.F32();
        t.left = in.S32();
        t.top = in.S32();
        out.push_back(t);
    }
    return in.Whole();
}

bool ReadLayer(BufferRecordReader& in, const IBuffer* buffer, SavedLayer& s) {
    s.id = in.S32();
    s.name = in.String();
    s.depth = in.S32();
    s.x = in.F32();
    s.y = in.F32();
    s.hspeed = in.F32();
    s.vspeed = in.F32();
    s.visible = in.S32() > 0;
    s.dynamic = in.S32() > 0;
    s.beginScript = in.S32();
    s.endScript = in.S32();
    s.effect = in.S32();
    s.shader = in.S32();
    return in.Whole() && ReadBackgrounds(in, s.backgrounds) &&
           ReadTilemaps(in, buffer, s.tilemaps) && ReadSprites(in, s.sprites) &&
           ReadTiles(in, s.tiles);
}

// Appended, so a layer saved and loaded again keeps the saved order within each group (the
// instances join the layer later, in front).
void AddElement(CRoomLayers& layers, CLayer* layer, CLayerElement* element) {
    element->id = Layer_NewElementId();
    Layer_AddElementToLayer(layers, layer, element, true);
}

// Makes the layer and its elements from a checked record.
void Build(CRoomLayers& layers, const SavedLayer& s) {
    CLayer* layer = LayerPool_Take();
    layer->id = s.id;
    layer->name = String_Duplicate(s.name.c_str());
    layer->depth = s.depth;
    layer->x = s.x;
    layer->y = s.y;
    layer->hspeed = s.hspeed;
    layer->vspeed = s.vspeed;
    layer->visible = s.visible;
    layer->dynamic = s.dynamic;
    RValue value{};
    RValue_InitReal(&value, s.beginScript);
    layer->SetBeginScript(&value);
    RValue_InitReal(&value, s.endScript);
    layer->SetEndScript(&value);
    value.v64 = 0;
    value.v32 = s.effect;
    value.flags = 0;
    value.kind = VALUE_INT32;
    Layer_SetEffect(layer, &value);
    layer->shader = s.shader;
    Layer_InsertByDepth(layers, layer);

    for (const LayerBackground& b : s.backgrounds) {
        CLayerBackgroundElement* e = LayerPool_TakeBackground();
        e->background = new LayerBackground(b);
        AddElement(layers, layer, e);
    }
    for (const SavedTilemap& t : s.tilemaps) {
        CLayerTilemapElement* e = LayerPool_TakeTilemap();
        e->tileset = t.tileset;
        // Element names are never owned: a tilemap named after its layer (as rooms name them)
        // points at the layer's name again; any other name is not kept.
        if (!t.name.empty() && t.name == layer->name) e->name = layer->name;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->frame = t.frame;
        if (!t.cells.empty()) {
            e->cells = static_cast<uint32_t*>(MM_ALLOC(t.cells.size() * 4, true));
            std::memcpy(e->cells, t.cells.data(), t.cells.size() * 4);
        }
        e->mask = t.mask;
        AddElement(layers, layer, e);
    }
    for (const SavedSprite& p : s.sprites) {
        CLayerSpriteElement* e = LayerPool_TakeSprite();
        e->sprite = p.sprite;
        e->speed = p.speed;
        e->speedType = p.speedType;
        e->xscale = p.xscale;
        e->yscale = p.yscale;
        e->angle = p.angle;
        e->blend = int32_t(p.blend);
        e->alpha = p.alpha;
        e->x = p.x;
        e->y = p.y;
        AddElement(layers, layer, e);
    }
    for (const CLayerTileElement& t : s.tiles) {
        CLayerTileElement* e = LayerPool_TakeTile();
        e->visible = t.visible;
        e->sprite = t.sprite;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->xscale = t.xscale;
        e->yscale = t.yscale;
        e->reserved = t.reserved;
        e->blend = t.blend;
        e->alpha = t.alpha;
        e->left = t.left;
        e->top = t.top;
        AddElement(layers, layer, e);
    }
}

} // namespace

void CLayer::WriteState(IBuffer* buffer) const {
    BufferRecordWriter out(buffer);
    out.S32(id);
    out.String(name);
    out.S32(depth);
    out.F32(x);
    out.F32(y);
    out.F32(hspeed);
    out.F32(vspeed);
    out.Bool(visible);
    out.Bool(dynamic);
    out.S32(SavedValue(scriptBegin, false));
    out.S32(SavedValue(scriptEnd, false));
    out.S32(SavedValue(effect, true));
    out.S32(shader);
    WriteGroup<CLayerBackgroundElement, WriteBackgroundElement>(out, *this,
                                                                LAYER_ELEMENT_BACKGROUND);
    WriteGroup<CLayerTilemapElement, WriteTilemap>(out, *this, LAYER_ELEMENT_TILEMAP);
    WriteGroup<CLayerSpriteElement, WriteSprite>(out, *this, LAYER_ELEMENT_SPRITE);
    WriteGroup<CLayerTileElement, WriteTile>(out, *this, LAYER_ELEMENT_TILE);
}

bool Layer_LoadSaved(CRoomLayers* layers, IBuffer* buffer) {
    BufferRecordReader in(buffer);
    SavedLayer saved;
    if (!ReadLayer(in, buffer, saved)) return false;
    Build(*layers, saved);
    return true;
}

void Layer_SetupSaved(CRoom* room) {
    bool scripts = false;
    for (CLayer* layer = room->layers->list.first; layer; layer = layer->next) {
        scripts = scripts || layer->HasBeginScript() || layer->HasEndScript();
        for (CLayerElement* e = layer->elements.first; e; e = e->next)
            Layer_SetupElementRuntime(room, layer, e);
    }
    if (scripts) LayerScriptInstance_Ensure();
}
