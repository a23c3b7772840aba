// The curve table: slots of curves, filled first-free, doubled when full.
#include "runner/sequence/anim_curve_manager.h"

#include "runner/core/objects/object_container.h"
#include "runner/sequence/anim_curve.h"

namespace {

// Keeps registered curves in an array whose positions serve as script handles, and enters each one
// in the global object container so that it stays alive. Adding takes the first empty slot, so an
// index freed by a removal is handed out again. Lookups have to allow for empty slots, and removal
// undoes both registrations without deleting the curve.
struct CurveTable {
    int32_t count = 0;
    std::vector<CAnimCurve*> slots;
};

CurveTable g_curves;

void Grow() {
    g_curves.slots.resize(g_curves.slots.empty() ? 1 : 2 * g_curves.slots.size(), nullptr);
}

} // namespace

CAnimCurve* AnimCurveManager_AddAt(int32_t slot) {
    // From an empty table, slot 5 takes the size through 1, 2, 4 and 8.
    while (size_t(slot) >= g_curves.slots.size())
        Grow();
    auto* curve = new CAnimCurve();
    g_curves.slots[size_t(slot)] = curve;
    curve->index = slot;
    ++g_curves.count;
    ObjectContainer_Add(curve);
    return curve;
}

CAnimCurve* AnimCurveManager_Add() {
    size_t slot = 0;
    while (slot < g_curves.slots.size() && g_curves.slots[slot])
        ++slot;
    // When no slot is empty, slot equals the size here, and AddAt grows the table to reach it.
    return AnimCurveManager_AddAt(int32_t(slot));
}

CAnimCurve* AnimCurveManager_Get(int32_t index) {
    if (index < 0 || size_t(index) >= g_curves.slots.size()) return nullptr;
    return g_curves.slots[size_t(index)];
}

void AnimCurveManager_Remove(CAnimCurve* curve) {
    // The search goes by pointer, and the container is touched only on a match, so PreFree can
    // call this for a curve that was removed earlier.
    for (CAnimCurve*& slot : g_curves.slots) {
        if (slot != curve) continue;
        slot = nullptr;
        --g_curves.count;
        ObjectContainer_Remove(curve);
        return;
    }
}

bool AnimCurveManager_Contains(const CAnimCurve* curve) {
    for (const CAnimCurve* slot : g_curves.slots)
        if (slot == curve) return true;
    return false;
}

int32_t AnimCurveManager_Capacity() {
    return int32_t(g_curves.slots.size());
}

void AnimCurveManager_Clear() {
    for (CAnimCurve* curve : g_curves.slots)
        if (curve) ObjectContainer_Remove(curve);
    g_curves = CurveTable();
}

bool AnimCurve_Exists(int32_t index) {
    return AnimCurveManager_Get(index) != nullptr;
}

int32_t AnimCurve_Find(const char* name) {
    if (!name) return -1;
    for (const CAnimCurve* curve : g_curves.slots)
        if (curve && curve->name && *curve->name == name) return curve->index;
    return -1;
}

// The returned text belongs to the curve's name, so it must not be kept past a rename or the end
// of the curve.
const char* AnimCurve_GetName(int32_t index) {
    const CAnimCurve* curve = AnimCurveManager_Get(index);
    return curve && curve->name ? curve->name->c_str() : nullptr;
}

void AnimCurve_GetAllIds(std::vector<int32_t>* ids) {
    for (size_t i = 0; i < g_curves.slots.size(); ++i)
        if (g_curves.slots[i]) ids->push_back(int32_t(i));
}
