// Room_LoadLayers: a room template's layers from the ROOM layer list. Instance layers get one
// instance element per listed id; other kinds are kept as layers without elements.
#include <algorithm>
#include <memory>

#include "runner/layer/layer.h"
#include "runner/layer/layer_ids.h"
#include "runner/run/image_view.h"
#include "runner/run/room.h"

namespace {

// Walks a table of entry offsets, has ReadLayer turn each entry into a layer, and files the result
// in the room's depth-sorted list and id maps. Tables go through NeedTable before their entries
// are read, and element ids are made here because the data lists only instance ids.
constexpr int32_t kLayerKindInstances = 2;
constexpr uint32_t kEffectPropertySize = 12;

std::unique_ptr<CLayer> ReadLayer(const CImageView& r, uint32_t at) {
    r.NeedTable(at, 12, 4, "a layer entry");
    auto layer = std::make_unique<CLayer>();
    const char* name = r.Text(r.U32(at), "a layer name");
    if (name) layer->name = name;
    layer->id = r.I32(at + 4);
    const int32_t kind = r.I32(at + 8);
    layer->depth = r.I32(at + 12);
    layer->xOffset = r.F32(at + 16);
    layer->yOffset = r.F32(at + 20);
    layer->hSpeed = r.F32(at + 24);
    layer->vSpeed = r.F32(at + 28);
    layer->visible = r.I32(at + 32) != 0;
    Layer_NoteIds(layer->id, 0);
    if (kind != kLayerKindInstances) return layer;

    const uint32_t properties = r.U32(at + 44);
    r.NeedTable(at + 48, properties, kEffectPropertySize, "a layer's effect properties");
    // The instance list has no fixed place: it follows the 48-byte header and the 12-byte
    // properties, so 2 properties put its count at at + 72 and its first id at at + 76. The 64-bit
    // sum cannot wrap.
    const uint64_t list = at + 48 + uint64_t(properties) * kEffectPropertySize;
    const int32_t count = r.I32(list);
    // Must precede the cast to uint64_t below, which would turn -1 into a huge count.
    if (count < 0) r.Fail("layer %d lists %d instances", layer->id, count);
    r.NeedTable(list + 4, uint64_t(count), 4, "a layer's instance list");
    for (int32_t i = 0; i < count; ++i) {
        auto* element = new CLayerElement;
        element->id = Layer_NewElementId();
        element->layer = layer.get();
        element->instanceId = r.I32(list + 4 + 4 * uint64_t(i));
        layer->elements.push_back(element);
    }
    return layer;
}

} // namespace

void Room_LoadLayers(CRoom* room, const uint8_t* image, uint32_t imageSize, uint32_t listOffset) {
    if (listOffset == 0) return;
    const CImageView r(image, imageSize, "ROOM");
    const uint32_t count = r.U32(listOffset);
    r.NeedTable(listOffset + 4, count, 4, "the layer list");
    CRoomLayers& layers = *room->layers;
    for (uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CLayer> read = ReadLayer(r, r.U32(listOffset + 4 + 4 * uint64_t(i)));
        // The id is checked while the unique_ptr still owns the layer; after release the room's
        // list holds it.
        if (layers.byId.count(read->id)) r.Fail("two layers have the id %d", read->id);
        CLayer* layer = read.release();
        // upper_bound places a layer behind those of equal depth, so they keep their order in the
        // data.
        auto at = std::upper_bound(layers.layers.begin(), layers.layers.end(), layer->depth,
                                   [](int32_t depth, const CLayer* l) { return depth < l->depth; });
        layers.layers.insert(at, layer);
        layers.byId[layer->id] = layer;
        for (CLayerElement* e : layer->elements) {
            layers.elementsById[e->id] = e;
            // An instance listed twice gets two elements, and this map keeps the later one.
            layers.instanceElements[e->instanceId] = e;
        }
    }
}
