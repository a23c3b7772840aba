// Systems as layer elements: making and destroying them, binding them to elements, moving them
// when their depth or layer changes, carrying persistent systems into the next room, and the
// layer pass's drawing of a particle element.
#include <cstring>

#include "runner/gfx/state/matrix.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/layer/layers/layer.h"
#include "runner/particles/particle_state.h"
#include "runner/particles/particles.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/rooms/room.h"

namespace {

// Ties particle systems to the layer elements that draw them, by a link kept on both sides: the
// element stores the system number and the system stores the element id. Changes of depth or layer
// drop the old element and bind a new one in the current room, with depth changes queued first and
// applied later. Particles_RoomEnd detaches persistent systems and saves the names of their
// layers, which Particles_RoomStart uses to attach them again, so the two must run in that order.
// Drawing follows the link from the element back to the system.
void Bind(int32_t system, ParticleSystemInstance* s, CLayerParticleElement* element) {
    element->systemId = system;
    s->element = element->id;
}

// A new element bound to the system on a dynamic layer of that depth in the current room;
// without a room the system stays without an element.
void PlaceAtDepth(int32_t system, int32_t depth) {
    // The lookup is not checked here, so callers must pass a system that exists. They must also
    // have removed its previous element, since Bind simply overwrites the stored id.
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    CLayerParticleElement* element = Layer_NewParticleElement();
    // The layer takes the element only on success. After a negative result it still belongs to
    // this function and goes back to the pool.
    if (Layer_AddElementAtDepth(Run_CurrentRoom, depth, element, true, true) < 0) {
        LayerPool_ReleaseElement(element);
        s->element = -1;
        return;
    }
    Bind(system, s, element);
}

// An element id of -1 means the system has none, which makes a second call do nothing.
void RemoveElement(ParticleSystemInstance* s) {
    if (s->element >= 0) Layer_RemoveElementById(Run_CurrentRoom, s->element, true, false);
    s->element = -1;
}

// Takes a new slot and binds it to the element, if there is one. The depth is copied from the
// layer in the target room; with layerId -1, or a layer that is not found, the slot keeps the
// depth it started with.
int32_t AllocSlot(int32_t layerId, bool persistent, CLayerParticleElement* element) {
    const int32_t system = ParticleSystem_NewSlot();
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (element) Bind(system, s, element);
    s->notPersistent = !persistent;
    if (layerId != -1)
        if (const CLayer* layer = Layer_Find(Layer_GetTargetRoom(), layerId))
            s->depth = float(layer->depth);
    return system;
}

} // namespace

// Returns -1 without using up a slot when the requested layer does not exist or refuses the
// element. With layerId -1 the element goes on a dynamic layer of depth 0 instead.
int32_t ParticleSystem_CreateSlot(int32_t layerId, bool persistent) {
    CRoom* current = Run_CurrentRoom;
    CLayerParticleElement* element = Layer_NewParticleElement();
    int32_t added;
    if (layerId == -1) {
        added = Layer_AddElementAtDepth(current, 0, element, true, true);
    } else {
        CRoom* target = Layer_GetTargetRoom();
        CLayer* layer = target ? Layer_Find(target, layerId) : nullptr;
        if (!layer) {
            LayerPool_ReleaseElement(element);
            return -1;
        }
        if (target == current) {
            if (Layer_AddElement(current, layer, element, true) < 0) {
                LayerPool_ReleaseElement(element);
                return -1;
            }
            // Layer_AddElement's result is used only for its sign, so the id is read from the
            // element itself.
            added = element->id;
        } else {
            // The layer belongs to a room other than the running one, so the element goes to depth
            // 0 of the current room. AllocSlot still reads the depth from the requested layer.
            added = Layer_AddElementAtDepth(current, 0, element, true, true);
        }
    }
    // Failing to place the element by depth, unlike a bad layer, does not stop creation: the
    // system is made without an element.
    if (added < 0) {
        LayerPool_ReleaseElement(element);
        element = nullptr;
    }
    return AllocSlot(layerId, persistent, element);
}

// Makes a live system from an asset by copying its emitters. A caller that already has an element
// passes it in, and layerId is then ignored; otherwise a new element is made. Returns -1 for an
// unknown asset before anything is allocated.
int32_t ParticleSystem_Create(int32_t asset, int32_t layerId, bool persistent,
                              CLayerParticleElement* element) {
    const ParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (!a) return -1;
    const int32_t system = element ? AllocSlot(-1, persistent, element)
                                   : ParticleSystem_CreateSlot(layerId, persistent);
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return -1;
    s->asset = asset;
    s->oldtonew = a->drawOrder == 0;
    s->globalSpace = a->globalSpace;
    // Emitters are created from last to first: an asset listing 4, 5, 6 creates 6, then 5, then 4.
    // Indexes that find no emitter are skipped.
    for (size_t k = a->emitters.size(); k-- > 0;) {
        const ParticleEmitter* from = ParticleEmitterAsset_Get(a->emitters[k]);
        if (!from) continue;
        const int32_t slot = ParticleEmitter_Create(system);
        ParticleEmitter& e = *ParticleEmitter_Get(system, slot);
        // Only the pointer is copied, so the name stays owned by the asset's data and must not be
        // freed with the emitter.
        e.name = from->name;
        e.enabled = from->enabled;
        e.mode = from->mode;
        e.number = from->number;
        e.relative = from->relative;
        e.distribution = from->distribution;
        e.shape = from->shape;
        e.xmin = from->xmin;
        e.xmax = from->xmax;
        e.ymin = from->ymin;
        e.ymax = from->ymax;
        e.type = from->type;
        e.delayMin = float(from->delayMin);
        e.delayMax = float(from->delayMax);
        e.delayUnit = from->delayUnit;
        // The reset has to follow the bounds and unit it works from, and precede the test of
        // delayLeft below.
        ParticleEmitter_ResetDelay(e);
        e.intervalMin = float(from->intervalMin);
        e.intervalMax = float(from->intervalMax);
        e.intervalUnit = from->intervalUnit;
        ParticleEmitter_ResetInterval(e);
        // An enabled emitter with a nonzero mode and no delay left emits during creation, so
        // particles can exist before the first update.
        if (e.enabled && e.mode != 0 && e.delayLeft <= 0)
            ParticleEmitter_Emit(system, slot, e.type, e.number);
    }
    return system;
}

// Restores the default settings; with clear set, it also moves the system to depth 0 in the
// current room.
void ParticleSystem_Reset(int32_t system, bool clear) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    ParticleSystem_SetDefaults(s);
    if (!clear) return;
    CLayer* layer = nullptr;
    Layer_FindElement(Run_CurrentRoom, s->element, &layer);
    // A layer already at depth 0 is kept, which avoids replacing the element for nothing.
    if (layer && layer->depth == 0) return;
    RemoveElement(s);
    PlaceAtDepth(system, 0);
}

void ParticleSystem_Destroy(int32_t system) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    ParticleSystem_SetDefaults(s);
    // The element must go before the slot is freed, because its id is read from the instance.
    RemoveElement(s);
    ParticleSystem_FreeSlot(system);
}

void ParticleSystem_DestroyAll() {
    // Empty slots need no test here, since ParticleSystem_Destroy returns when it finds no system.
    for (size_t i = 0; i < g_Particles.systems.size(); ++i)
        ParticleSystem_Destroy(int32_t(i));
    g_Particles.systems.clear();
    g_Particles.systems.shrink_to_fit();
    // Queued depth changes hold plain system numbers, which would otherwise be applied to later
    // systems that get the same numbers.
    Run_ParticleDepthList().clear();
    Effect_ForgetSystems();
}

// Stores the depth at once but only queues the move to another layer. A system is queued once:
// setting 10 and then 20 leaves one entry, and ParticleSystem_ApplyDepth then reads 20.
void ParticleSystem_SetDepth(int32_t system, float depth) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    s->depth = depth;
    std::vector<int32_t>& pending = Run_ParticleDepthList();
    for (int32_t queued : pending)
        if (queued == system) return;
    pending.push_back(system);
}

void ParticleSystem_ApplyDepth(int32_t system) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    RemoveElement(s);
    // The cast drops the fraction towards zero, so depths 2.9 and -2.9 become 2 and -2.
    PlaceAtDepth(system, int32_t(s->depth));
}

void Particles_ApplyDepthChange(int32_t system) {
    ParticleSystem_ApplyDepth(system);
}

// The old element is removed before the new layer is looked up. If that layer is missing, is in
// another room or refuses the element, the system goes to a dynamic layer at its existing depth.
void ParticleSystem_SetLayer(int32_t system, int32_t layerId) {
    ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s) return;
    RemoveElement(s);
    CRoom* current = Run_CurrentRoom;
    CRoom* target = Layer_GetTargetRoom();
    CLayer* layer = target ? Layer_Find(target, layerId) : nullptr;
    if (layer && target == current) {
        CLayerParticleElement* element = Layer_NewParticleElement();
        if (Layer_AddElement(current, layer, element, true) >= 0) {
            Bind(system, s, element);
            s->depth = float(layer->depth);
            return;
        }
        LayerPool_ReleaseElement(element);
    }
    PlaceAtDepth(system, int32_t(s->depth));
}

// Gives -1 for a missing system, a system without an element, and an element not found in the
// current room.
int32_t ParticleSystem_GetLayer(int32_t system) {
    const ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s || s->element < 0) return -1;
    CLayer* layer = nullptr;
    Layer_FindElement(Run_CurrentRoom, s->element, &layer);
    return layer ? layer->id : -1;
}

void ParticleSystem_SetPosition(int32_t system, float x, float y) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system)) {
        s->x = x;
        s->y = y;
    }
}

void ParticleSystem_SetAngle(int32_t system, float angle) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system)) s->angle = angle;
}

void ParticleSystem_SetColour(int32_t system, int32_t colour, float alpha) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system)) {
        s->colour = colour;
        s->alpha = alpha;
    }
}

void ParticleSystem_SetDrawOrder(int32_t system, bool oldtonew) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system)) s->oldtonew = oldtonew;
}

void ParticleSystem_SetGlobalSpace(int32_t system, bool global) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system)) s->globalSpace = global;
}

void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system)) s->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t system, bool on) {
    if (ParticleSystemInstance* s = ParticleSystem_Get(system)) s->automaticDraw = on;
}

void ParticleSystem_SetMatrix(int32_t system, const float matrix[16]) {
    // The size comes from the member array, 16 floats; the parameter is really a pointer, and its
    // sizeof would be that of a pointer.
    if (ParticleSystemInstance* s = ParticleSystem_Get(system))
        std::memcpy(s->matrix, matrix, sizeof s->matrix);
}

void Particles_RoomEnd() {
    CRoom* room = Run_CurrentRoom;
    // Gives every slot an empty entry, so names saved at an earlier room end cannot carry over.
    g_Particles.savedLayerNames.assign(g_Particles.systems.size(), std::nullopt);
    for (size_t i = 0; i < g_Particles.systems.size(); ++i) {
        ParticleSystemInstance* s = g_Particles.systems[i];
        if (!s) continue;
        CLayer* layer = nullptr;
        CLayerElement* element =
            s->element >= 0 ? Layer_FindElement(room, s->element, &layer) : nullptr;
        if (s->notPersistent) {
            if (layer && !layer->dynamic && element) {
                // The element stays for the room's next start, which makes a new system.
                static_cast<CLayerParticleElement*>(element)->systemId = -1;
                element->setUp = false;
                // Clearing the id first makes ParticleSystem_Destroy skip the removal, which is
                // what leaves the element on its layer.
                s->element = -1;
            }
            ParticleSystem_Destroy(int32_t(i));
            continue;
        }
        // Dynamic and unnamed layers are not recorded; their systems are placed by depth in the
        // next room. The name is copied into a string so that it does not depend on the old layer.
        if (layer && layer->name && !layer->dynamic)
            g_Particles.savedLayerNames[i] = std::string(layer->name);
        RemoveElement(s);
    }
}

void Particles_RoomStart() {
    CRoom* room = Run_CurrentRoom;
    // Systems made since the room end have no entry yet; resizing gives them empty ones so the
    // index below stays in range.
    g_Particles.savedLayerNames.resize(g_Particles.systems.size());
    for (size_t i = 0; i < g_Particles.systems.size(); ++i) {
        ParticleSystemInstance* s = g_Particles.systems[i];
        // Systems that already have an element are left where they are.
        if (!s || s->element >= 0) continue;
        const std::optional<std::string>& name = g_Particles.savedLayerNames[i];
        if (name && room) {
            CLayer* layer = Layer_FindByName(room, name->c_str());
            // If the new room has no layer of that name, one is created at the system's depth.
            if (!layer) layer = Layer_Create(room, int32_t(s->depth), name->c_str());
            CLayerParticleElement* element = Layer_NewParticleElement();
            if (Layer_AddElement(room, layer, element, true) >= 0) {
                Bind(int32_t(i), s, element);
                continue;
            }
            LayerPool_ReleaseElement(element);
        }
        PlaceAtDepth(int32_t(i), int32_t(s->depth));
    }
    g_Particles.savedLayerNames.clear();
}

void Layer_DrawParticleElement(const CLayerParticleElement* element) {
    const int32_t system = element->systemId;
    const ParticleSystemInstance* s = ParticleSystem_Get(system);
    if (!s || !s->automaticDraw) return;
    Matrix saved;
    GR_GetMatrix(MATRIX_WORLD, saved);
    // The matrix moves the system's position to the origin, scales, rotates, then moves back with
    // the element's offset added, so scaling and rotation pivot on that position. With system x
    // 100, element x 10, xscale 2 and no rotation, a point at x 105 becomes 5, then 10, then 120.
    // Translations sit in row 3, so the factors apply from left to right and their order matters.
    Matrix m = Matrix_Identity();
    m.m[3][0] = -s->x;
    m.m[3][1] = -s->y;
    Matrix scale = Matrix_Identity();
    scale.m[0][0] = element->xscale;
    scale.m[1][1] = element->yscale;
    Matrix rotation;
    Matrix_BuildRotationZ(rotation, s->angle + element->angle);
    Matrix move = Matrix_Identity();
    move.m[3][0] = element->x + s->x;
    move.m[3][1] = element->y + s->y;
    Matrix_MultiplyCopy(m, m, scale);
    Matrix_MultiplyCopy(m, m, rotation);
    Matrix_MultiplyCopy(m, m, move);
    GR_SetMatrix(MATRIX_WORLD, m);
    // The system keeps a copy of the matrix, stored before the draw so that both use the same
    // transform.
    ParticleSystem_SetMatrix(system, &m.m[0][0]);
    ParticleSystem_Draw(system, element->blend, element->alpha);
    // Restores the caller's world matrix, which was replaced rather than combined with the new
    // one.
    GR_SetMatrix(MATRIX_WORLD, saved);
}
