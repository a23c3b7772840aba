// Room_LoadLayers: a room template's layers and elements from the ROOM layer list. Names, texts
// and encoded tilemap cells stay in the data file; every offset and count is checked against
// the image and malformed data ends the load.
#include <cstring>

#include "runner/layer/fx/layer_effect_params.h"
#include "runner/layer/layers/layer.h"
#include "runner/run/loader/image_view.h"
#include "runner/run/rooms/room.h"

namespace {

// Turns the layer list of a room in the data file into pooled layers and elements. Room_LoadLayers
// checks the table of offsets and hands each entry to ReadLayer, which reads the fixed fields,
// inserts the layer by depth and lets a LayerReader read the part that depends on the kind. A kind
// not handled there gives a layer without elements. Instances and particle systems are stored just
// as ids here and are bound when a live room is set up.
enum LayerKind : int32_t {
    LAYER_KIND_BACKGROUND = 1,
    LAYER_KIND_INSTANCES = 2,
    LAYER_KIND_ASSETS = 3,
    LAYER_KIND_TILEMAP = 4,
    LAYER_KIND_EFFECT = 6,
};

// Each size reaches the end of the last field its reader uses and must grow with it: a sprite
// record's last field is at 40 and takes 4 bytes, which makes 44.
constexpr uint32_t kEffectPropertySize = 12;
constexpr uint32_t kBackgroundRecordSize = 40;
constexpr uint32_t kTileRecordSize = 48;
constexpr uint32_t kSpriteRecordSize = 44;
constexpr uint32_t kSequenceRecordSize = 44;
constexpr uint32_t kParticleRecordSize = 32;
constexpr uint32_t kTextRecordSize = 68;

struct LayerReader {
    const CImageView& r;
    CRoom* room;
    CLayer* layer;
    uint32_t imageSize;

    // The records carry no element ids, so each element gets a new one before it is linked.
    void Add(CLayerElement* element) {
        element->id = Layer_NewElementId();
        room->AddElementToLayer(layer, element, false);
    }

    // Splits a packed colour into its low 24 bits and an alpha from 0 to 1. For 0x80FF0000 the
    // blend is 0xFF0000 and the alpha 128 / 255, about 0.5.
    void Colour(uint32_t colour, int32_t& blend, float& alpha) const {
        blend = static_cast<int32_t>(colour & 0xFFFFFF);
        alpha = static_cast<float>(colour >> 24) / 255.0f;
    }

    // The records of an asset list: count, then offsets, each record `size` bytes.
    template <class Read> void List(uint32_t list, uint32_t size, const char* what, Read read) {
        // An offset of zero means the asset layer has no list of this kind.
        if (list == 0) return;
        const int32_t count = r.I32(list);
        if (count <= 0) return;
        r.NeedTable(list + 4, uint64_t(count), 4, what);
        for (int32_t i = 0; i < count; ++i) {
            // With a list at 100 the count is at 100 and the offsets are at 104, 108 and so on.
            // The record an offset leads to is checked separately, as it can lie elsewhere in the
            // image.
            const uint32_t at = r.U32(list + 4 + 4 * uint64_t(i));
            r.NeedTable(at, 1, size, what);
            read(at);
        }
    }

    void Background(uint32_t at) {
        r.NeedTable(at, 1, kBackgroundRecordSize, "a background layer");
        auto* e = LayerPool_TakeBackground();
        auto* b = new LayerBackground;
        b->visible = r.I32(at) != 0;
        b->foreground = r.I32(at + 4) != 0;
        b->sprite = r.I32(at + 8);
        b->htiled = r.I32(at + 12) != 0;
        b->vtiled = r.I32(at + 16) != 0;
        b->stretch = r.I32(at + 20) != 0;
        Colour(r.U32(at + 24), b->blend, b->alpha);
        b->index = r.F32(at + 28);
        b->speed = r.F32(at + 32);
        b->speedType = r.I32(at + 36);
        e->background = b;
        e->name = layer->name;
        Add(e);
    }

    void Instances(uint32_t at) {
        const int32_t count = r.I32(at);
        if (count <= 0) return;
        r.NeedTable(at + 4, uint64_t(count), 4, "a layer's instance list");
        for (int32_t i = 0; i < count; ++i) {
            auto* e = LayerPool_TakeInstance();
            // The instance may not exist yet, so the element holds just its id.
            e->instanceId = r.I32(at + 4 + 4 * uint64_t(i));
            Add(e);
        }
    }

    void Tile(uint32_t at) {
        auto* e = LayerPool_TakeTile();
        e->visible = true;
        // Positions are stored as integers and scales as floats, so the two need different reads.
        e->x = static_cast<float>(r.I32(at));
        e->y = static_cast<float>(r.I32(at + 4));
        e->sprite = r.I32(at + 8);
        e->left = r.I32(at + 12);
        e->top = r.I32(at + 16);
        e->width = r.I32(at + 20);
        e->height = r.I32(at + 24);
        e->xscale = r.F32(at + 36);
        e->yscale = r.F32(at + 40);
        Colour(r.U32(at + 44), e->blend, e->alpha);
        Add(e);
    }

    void Sprite(uint32_t at) {
        auto* e = LayerPool_TakeSprite();
        e->name = r.Text(r.U32(at), "a sprite element's name");
        e->sprite = r.I32(at + 4);
        e->x = static_cast<float>(r.I32(at + 8));
        e->y = static_cast<float>(r.I32(at + 12));
        e->xscale = r.F32(at + 16);
        e->yscale = r.F32(at + 20);
        Colour(r.U32(at + 24), e->blend, e->alpha);
        e->speed = r.F32(at + 28);
        e->speedType = r.I32(at + 32);
        e->index = r.F32(at + 36);
        // Playback begins at the stored image index.
        e->headPosition = e->index;
        e->angle = r.F32(at + 40);
        Add(e);
    }

    void Sequence(uint32_t at) {
        auto* e = LayerPool_TakeSequence();
        e->name = r.Text(r.U32(at), "a sequence element's name");
        e->sequence = r.I32(at + 4);
        e->x = static_cast<float>(r.I32(at + 8));
        e->y = static_cast<float>(r.I32(at + 12));
        e->xscale = r.F32(at + 16);
        e->yscale = r.F32(at + 20);
        Colour(r.U32(at + 24), e->blend, e->alpha);
        e->speedScale = r.F32(at + 28);
        e->unread = r.U32(at + 32);
        e->headPosition = r.F32(at + 36);
        e->angle = r.F32(at + 40);
        Add(e);
    }

    void Particle(uint32_t at) {
        auto* e = LayerPool_TakeParticle();
        e->name = r.Text(r.U32(at), "a particle system element's name");
        // No particle system is made here; Layer_SetupElementRuntime creates one from this asset.
        e->systemAsset = r.I32(at + 4);
        e->x = static_cast<float>(r.I32(at + 8));
        e->y = static_cast<float>(r.I32(at + 12));
        e->xscale = r.F32(at + 16);
        e->yscale = r.F32(at + 20);
        Colour(r.U32(at + 24), e->blend, e->alpha);
        e->angle = r.F32(at + 28);
        Add(e);
    }

    void Text(uint32_t at) {
        auto* e = LayerPool_TakeText();
        e->name = r.Text(r.U32(at), "a text item's name");
        e->x = static_cast<float>(r.I32(at + 4));
        e->y = static_cast<float>(r.I32(at + 8));
        e->font = r.I32(at + 12);
        e->xscale = r.F32(at + 16);
        e->yscale = r.F32(at + 20);
        e->angle = r.F32(at + 24);
        Colour(r.U32(at + 28), e->blend, e->alpha);
        e->xorigin = r.F32(at + 32);
        e->yorigin = r.F32(at + 36);
        // The pointer leads into the image, so the image must outlive the element.
        e->text = r.Text(r.U32(at + 40), "a text item's text");
        e->alignment = r.I32(at + 44);
        e->charSpacing = r.F32(at + 48);
        e->lineSpacing = r.F32(at + 52);
        e->frameWidth = r.F32(at + 56);
        e->frameHeight = r.F32(at + 60);
        e->wrap = r.I32(at + 64) != 0;
        Add(e);
    }

    void Assets(uint32_t at) {
        // Five offsets of 4 bytes, one for each list, are checked together before the first is
        // read.
        r.NeedTable(at, 5, 4, "an asset layer");
        List(r.U32(at), kTileRecordSize, "a tile record", [&](uint32_t a) { Tile(a); });
        List(r.U32(at + 4), kSpriteRecordSize, "a sprite record", [&](uint32_t a) { Sprite(a); });
        List(r.U32(at + 8), kSequenceRecordSize, "a sequence record",
             [&](uint32_t a) { Sequence(a); });
        List(r.U32(at + 12), kParticleRecordSize, "a particle system record",
             [&](uint32_t a) { Particle(a); });
        List(r.U32(at + 16), kTextRecordSize, "a text item record", [&](uint32_t a) { Text(a); });
    }

    void Tilemap(uint32_t at) {
        r.NeedTable(at, 1, 12, "a tilemap layer");
        const int32_t tileset = r.I32(at);
        // A negative tileset means there is nothing to draw: the layer stays, without an element.
        if (tileset < 0) return;
        const int32_t width = r.I32(at + 4);
        const int32_t height = r.I32(at + 8);
        // The product is tested in 64 bits so that the 32-bit count below cannot overflow. A map
        // of 50000 x 50000 would have 2500000000 cells, above the limit of 2147483647, and ends
        // the load.
        if (width < 0 || height < 0 || int64_t{width} * height > INT32_MAX)
            r.Fail("layer %d has a tilemap of %d x %d cells", layer->id, width, height);
        const int32_t count = width * height;
        auto* e = LayerPool_TakeTilemap();
        e->name = layer->name;
        e->tileset = tileset;
        e->width = width;
        e->height = height;
        if (count > 0) {
            // The encoded length is not stored, so the data is measured against the bytes left
            // after the 12-byte header. A negative result means the image ended before all cells
            // were covered.
            if (TilemapData_MeasureRLE(r.At(at + 12), uint64_t(imageSize) - (at + 12), count) < 0)
                r.Fail("the tilemap of layer %d runs past the image", layer->id);
            // The cells stay encoded and belong to the image: they must not be written, freed or
            // indexed as plain words.
            e->cells = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(r.At(at + 12)));
        }
        Add(e);
    }
};

void ReadLayer(const CImageView& r, CRoom* room, uint32_t imageSize, uint32_t at) {
    // An entry is 48 fixed bytes, then 12 bytes for each effect property, then the data of its
    // kind.
    r.NeedTable(at, 1, 48, "a layer entry");
    const int32_t id = r.I32(at + 4);
    const int32_t kind = r.I32(at + 8);
    const uint32_t effectType = r.U32(at + 40);
    const int32_t properties = r.I32(at + 44);
    // Tested before the cast to an unsigned type, which would turn -1 into a huge count.
    if (properties < 0) r.Fail("layer %d has %d effect properties", id, properties);
    r.NeedTable(at + 48, uint64_t(properties), kEffectPropertySize, "a layer's effect properties");
    // Layers are looked up by id, so a second one with the same id could not be told apart.
    if (Layer_Find(room, id)) r.Fail("two layers have the id %d", id);
    const char* name = r.Text(r.U32(at), "a layer name");

    // The layer joins the room first, so that a failed load frees it with the room.
    CLayer* layer = LayerPool_Take();
    layer->name = name;
    layer->id = id;
    layer->depth = r.I32(at + 12);
    layer->x = r.F32(at + 16);
    layer->y = r.F32(at + 20);
    layer->hspeed = r.F32(at + 24);
    layer->vspeed = r.F32(at + 28);
    layer->visible = r.I32(at + 32) != 0;
    layer->effectEnabled = layer->effectEnabledNext = r.I32(at + 36) != 0;
    // The depth must be set before this call, which uses it to choose the layer's place in the
    // list.
    Layer_InsertByDepth(room, layer);
    // Keeps the highest id seen across the loaded layers.
    if (id > Layer_GetMaxLoadedId()) Layer_SetMaxLoadedId(id);
    if (effectType != 0)
        layer->effectParams = LayerEffectParams_Read(r, effectType, at + 48, properties);

    LayerReader reader{r, room, layer, imageSize};
    // For an entry at 1000 with 2 properties the data starts at 1000 + 48 + 24 = 1072. The earlier
    // table check has already shown that this lies within the image.
    const uint32_t data = at + 48 + uint32_t(properties) * kEffectPropertySize;
    switch (kind) {
    case LAYER_KIND_BACKGROUND:
        reader.Background(data);
        break;
    case LAYER_KIND_INSTANCES:
        // Instances reads the count first, so that word is checked before the call.
        r.NeedTable(data, 1, 4, "a layer's instance list");
        reader.Instances(data);
        break;
    case LAYER_KIND_ASSETS:
        reader.Assets(data);
        break;
    case LAYER_KIND_TILEMAP:
        reader.Tilemap(data);
        break;
    case LAYER_KIND_EFFECT:
        // An effect on a layer of its own is marked as not limited to a single layer; effects on
        // the other kinds keep the value they were read with.
        if (layer->effectParams) layer->effectParams->singleLayer = false;
        break;
    default:
        break;
    }
}

} // namespace

void Room_LoadLayers(CRoom* room, const uint8_t* image, uint32_t imageSize, uint32_t listOffset) {
    // The pools are prepared even for a room without a layer list, ahead of the return below.
    LayerPools_Init();
    if (!room || listOffset == 0) return;
    const CImageView r(image, imageSize, "ROOM");
    const uint32_t count = r.U32(listOffset);
    r.NeedTable(listOffset + 4, count, 4, "the layer list");
    // Entries are read in file order, and the insertion by depth puts each layer in its place.
    for (uint32_t i = 0; i < count; ++i)
        ReadLayer(r, room, imageSize, r.U32(listOffset + 4 + 4 * uint64_t(i)));
}
